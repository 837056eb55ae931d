#pragma once

#include "feeds/TimeCursorListModel.h"

// A page of the newest feed: entries of every type, kept in reply order.
class EssenceListModel : public TimeCursorListModel {
public:
    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;
};
