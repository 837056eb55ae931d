#pragma once

#include <cstdint>
#include <memory>

#include "ui/TNBaseViewController.h"

class DressRoomModelItem;
class GoodsShoppingCart;

// The goods picking list over one source, whose picks go into `cart`: one fitting room
// (`model`), her own shop (`type` 1) or, with neither, her collection. Least form: the screen
// the picking hub opens, holding its source and cart; its goods grid comes with the goods
// picking work.
class GoodsAddCartVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "选择商品";

    const std::shared_ptr<GoodsShoppingCart>& cart() const { return cart_; }
    void setCart(std::shared_ptr<GoodsShoppingCart> cart) { cart_ = std::move(cart); }
    const std::shared_ptr<DressRoomModelItem>& model() const { return model_; }
    void setModel(std::shared_ptr<DressRoomModelItem> model) { model_ = std::move(model); }
    std::int64_t type() const { return type_; }
    void setType(std::int64_t type) { type_ = type; }

    void viewDidLoad() override;

private:
    std::shared_ptr<GoodsShoppingCart> cart_;
    std::shared_ptr<DressRoomModelItem> model_;
    std::int64_t type_ = 0;
};
