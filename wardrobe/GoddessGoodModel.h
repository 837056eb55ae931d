#pragma once

#include "ui/TNListModel.h"

// The pages of the goddess's shop, in the service's order.
class GoddessGoodModel : public TNListModel {
public:
    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;
};
