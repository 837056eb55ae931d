#pragma once

#include "ui/TNListModel.h"

// A page of nine-cell posts.
class NineCellListModel : public TNListModel {
public:
    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;
};
