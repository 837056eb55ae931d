#pragma once

#include <memory>

#include "goods/catalogue/GoodsListModel.h"

class GoodsShoppingCart;

// The picking screen's goods list: a goods list reply whose goods are marked from the cart
// they are picked into, so a page shows the picks the cart already holds.
class GoodsChooseListModel : public GoodsListModel {
public:
    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;

    const std::shared_ptr<GoodsShoppingCart>& cart() const { return cart_; }
    void setCart(std::shared_ptr<GoodsShoppingCart> cart) { cart_ = std::move(cart); }

private:
    std::shared_ptr<GoodsShoppingCart> cart_;
};
