#include "goods/detail/GoodsShoppingCartOfChat.h"

#include "goods/catalogue/GoodsItem.h"
#include "platform/foundation/TestReset.h"

GoodsShoppingCartOfChat& GoodsShoppingCartOfChat::sharedInstance() {
    static sys::NoDestructor<GoodsShoppingCartOfChat> cart;
    [[maybe_unused]] static const bool registered =
        (sys::TestReset::add([] { cart->resetForTesting(); }), true);
    return *cart;
}

void GoodsShoppingCartOfChat::addGoods(std::shared_ptr<GoodsItem> item) {
    if (item) goods_.push_back(std::move(item));
}

void GoodsShoppingCartOfChat::submitShoppingCart() {
    const auto goods = goods_;
    if (const auto delegate = delegate_.lock()) delegate->GoodsShoppingCartSubmit(goods);
    if (cleanCartWhenSubmit_) goods_.clear();
}

void GoodsShoppingCartOfChat::submitOmnibus(const std::shared_ptr<OmnibusModel>& omnibus) {
    const auto delegate = delegate_.lock();
    if (delegate && delegate->implementsSubmitOmnibus()) {
        delegate->GoodsShoppingCartSubmitOmnibus(omnibus);
    }
    goods_.clear();
}

void GoodsShoppingCartOfChat::resetForTesting() {
    delegate_.reset();
    goods_.clear();
    cleanCartWhenSubmit_ = true;
}
