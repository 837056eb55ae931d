#pragma once

#include <memory>

#include "ui/TNBaseViewController.h"

class GoodsShoppingCart;

// The omnibus list, from which a goddess hands a chosen omnibus to `cart`. Least form: the screen
// the picking hub opens, holding the cart; its list comes with the feeds work.
class OmnibusListVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "精选集";

    const std::shared_ptr<GoodsShoppingCart>& cart() const { return cart_; }
    void setCart(std::shared_ptr<GoodsShoppingCart> cart) { cart_ = std::move(cart); }

    void viewDidLoad() override;

private:
    std::shared_ptr<GoodsShoppingCart> cart_;
};
