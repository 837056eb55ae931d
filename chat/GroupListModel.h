#pragma once

#include "ui/TNListModel.h"

// The pages of a goddess's fan groups; items are GroupModel.
class GroupListModel : public TNListModel {
public:
    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;
};
