/*
 * Declares the list model whose override fixes the item type of its pages.
 */
#pragma once

#include "ui/CommonModelItem.h"
#include "ui/TNListModel.h"

// Pages of CommonModelItem.
class CommonListModel : public TNListModel {
public:
    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;
};
