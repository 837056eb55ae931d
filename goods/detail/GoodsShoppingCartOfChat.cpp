/*
 * Ties the process-wide cart to one customer, whose user ID decides whether earlier picks survive
 * when picking starts again.
 */
#include "goods/detail/GoodsShoppingCartOfChat.h"

#include "account/UserInfo.h"
#include "platform/foundation/TestReset.h"

GoodsShoppingCartOfChat& GoodsShoppingCartOfChat::sharedInstance() {
    static sys::NoDestructor<GoodsShoppingCartOfChat> cart;
    [[maybe_unused]] static const bool registered =
        (sys::TestReset::add([] { cart->resetForTesting(); }), true);
    return *cart;
}

void GoodsShoppingCartOfChat::preparePickingFor(const std::shared_ptr<UserInfo>& man,
                                                std::weak_ptr<GoodsShoppingCartDelegate> chat) {
    setDelegate(std::move(chat));
    setAddButtonTitle(kAddButtonTitle);
    setShowBottomList(true);
    const std::string manID = man ? man->userID() : std::string();
    // With customer 1001, preparing for 1001 keeps the picks, while 1002 or a null man drops them.
    // An empty ID never counts as a match, even with another empty one.
    if (!customer_ || customer_->userID().empty() || customer_->userID() != manID) {
        cleanShoppingCart();
        customer_ = man;
    }
}

void GoodsShoppingCartOfChat::clear() {
    reset();
    customer_.reset();
}

void GoodsShoppingCartOfChat::resetForTesting() {
    clear();
}
