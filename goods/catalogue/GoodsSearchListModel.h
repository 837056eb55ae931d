#pragma once

#include "ui/TNListModel.h"

// The search suggestions: "data" is an array of words; there is never a next page.
class GoodsSearchListModel : public TNListModel {
public:
    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;
    bool hasMoreData() const override { return false; }
};
