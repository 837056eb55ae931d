#pragma once

#include <memory>

#include "ui/TNBaseViewController.h"

class GoodsShoppingCart;
class UserInfo;

// The catalogue picking screen, whose picks go into `cart`. Least form: the screen the picking
// hub opens, holding the cart and the man picked for; its goods lists come with the goods
// picking work.
class GoodsChooseVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "选择商品";

    const std::shared_ptr<GoodsShoppingCart>& cart() const { return cart_; }
    void setCart(std::shared_ptr<GoodsShoppingCart> cart) { cart_ = std::move(cart); }
    const std::shared_ptr<UserInfo>& boyInfo() const { return boyInfo_; }
    void setBoyInfo(std::shared_ptr<UserInfo> boyInfo) { boyInfo_ = std::move(boyInfo); }

    void viewDidLoad() override;

private:
    std::shared_ptr<GoodsShoppingCart> cart_;
    std::shared_ptr<UserInfo> boyInfo_;
};
