/*
 * Keeps a list of goods copies that picking screens change and a delegate receives on submit. The
 * public changes check membership first and then go through addGoods or deleteGoods, which post
 * the change once the list is already updated, so an observer reads the new count. A submit goes
 * to the delegate before the cart is emptied.
 */
#include "goods/detail/GoodsShoppingCart.h"

#include <algorithm>

#include "goods/catalogue/GoodsItem.h"
#include "platform/foundation/NotificationCenter.h"

void GoodsShoppingCart::changedGoods(const std::shared_ptr<GoodsItem>& goods) {
    if (!goods) return;
    if (isGoodsInShoppingCart(goods)) {
        deleteGoods(*goods);
    } else {
        addGoods(*goods);
    }
}

void GoodsShoppingCart::saveGoods(const std::shared_ptr<GoodsItem>& goods) {
    if (goods && !isGoodsInShoppingCart(goods)) addGoods(*goods);
}

void GoodsShoppingCart::removeGoods(const std::shared_ptr<GoodsItem>& goods) {
    if (goods && isGoodsInShoppingCart(goods)) deleteGoods(*goods);
}

bool GoodsShoppingCart::isGoodsInShoppingCart(const std::shared_ptr<GoodsItem>& goods) const {
    // Membership goes by isEqual, not by pointer, so another record of the same goods counts as
    // held.
    return goods && std::any_of(shoppingCart_.begin(), shoppingCart_.end(),
                                [&](const auto& stored) { return stored->isEqual(*goods); });
}

void GoodsShoppingCart::addGoods(const GoodsItem& goods) {
    // The selected mark is set on the copy, so the caller's record keeps its own mark.
    auto copy = goods.copy();
    copy->setIsSel(true);
    shoppingCart_.push_back(std::move(copy));
    sys::NotificationCenter::defaultCenter().post(NOTI_GOODSSHOPINGCHANGED);
}

void GoodsShoppingCart::deleteGoods(const GoodsItem& goods) {
    std::erase_if(shoppingCart_, [&](const auto& stored) { return stored->isEqual(goods); });
    sys::NotificationCenter::defaultCenter().post(NOTI_GOODSSHOPINGCHANGED);
}

void GoodsShoppingCart::submitShoppingCart() {
    // The delegate gets its own list: emptying the cart afterwards must not empty it.
    const auto picks = shoppingCartList();
    // The locked pointer keeps the delegate alive during the call; when it is gone, the emptying
    // below still happens.
    if (const auto delegate = delegate_.lock()) delegate->GoodsShoppingCartSubmit(picks);
    if (isCleanCartWhenSubmit_) cleanShoppingCart();
}

void GoodsShoppingCart::submitOmnibus(const std::shared_ptr<OmnibusModel>& omnibus) {
    const auto delegate = delegate_.lock();
    if (delegate && delegate->implementsSubmitOmnibus()) {
        delegate->GoodsShoppingCartSubmitOmnibus(omnibus);
    }
    cleanShoppingCart();
}

void GoodsShoppingCart::reset() {
    shoppingCart_.clear();
    delegate_.reset();
    addButtonTitle_.reset();
    showBottomList_ = false;
    isCleanCartWhenSubmit_ = true;
}
