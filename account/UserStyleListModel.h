#pragma once

#include <cstdint>

#include "ui/TNListModel.h"

// The style list: one page of StyleModelItem from the reply's "data" array, numbered from 1,
// with the signed-in user's styles ("kid") marked as picked. Never more pages.
class UserStyleListModel : public TNListModel {
public:
    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;
    bool hasMoreData() const override { return false; }
};
