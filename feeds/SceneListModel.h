#pragma once

#include "feeds/TimeCursorListModel.h"

// One page of the scene feed.
class SceneListModel : public TimeCursorListModel {
public:
    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;
};
