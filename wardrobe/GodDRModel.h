#pragma once

#include <string>

#include "ui/TNListModel.h"

// The picking hub's list: on a first page the pools (nine-cell posts, omnibus collections, her
// shop, her collection, each when the reply holds it), then her fitting rooms page by page.
class GodDRModel : public TNListModel {
public:
    // "data"."goods_num" of the last reply.
    const std::string& totalGoodsNum() const { return totalGoodsNum_; }

    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;

private:
    std::string totalGoodsNum_;
};
