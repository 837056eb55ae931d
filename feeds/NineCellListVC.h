#pragma once

#include <memory>

#include "ui/TNBaseViewController.h"

class GoodsShoppingCart;

// The nine-cell picking list: a goddess recommends the nine goods of a post through `cart`. Least
// form: the screen the picking hub opens, holding the cart; its list comes with the feeds work.
class NineCellListVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "九宫格";

    const std::shared_ptr<GoodsShoppingCart>& cart() const { return cart_; }
    void setCart(std::shared_ptr<GoodsShoppingCart> cart) { cart_ = std::move(cart); }

    void viewDidLoad() override;

private:
    std::shared_ptr<GoodsShoppingCart> cart_;
};
