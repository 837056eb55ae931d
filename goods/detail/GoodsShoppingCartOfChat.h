#pragma once

#include <memory>

#include "goods/detail/GoodsShoppingCart.h"
#include "platform/foundation/NoDestructor.h"

class UserInfo;

// The one cart of a goddess's picks for the man of her current chat. It lives for the whole
// process and remembers that man, so picks for him survive leaving and reopening the picking
// screens, and picks for another man never reach his chat.
class GoodsShoppingCartOfChat : public GoodsShoppingCart {
public:
    static constexpr const char* kAddButtonTitle = "推荐给他";

    static GoodsShoppingCartOfChat& sharedInstance();

    // The man she picks for (a plain setter).
    const std::shared_ptr<UserInfo>& customer() const { return customer_; }
    void setCustomer(std::shared_ptr<UserInfo> customer) { customer_ = std::move(customer); }

    // Readies the cart for picking for `man` in the chat of `chat`: the chat hears the submit,
    // the picking screens pick several goods under "推荐给他", and the picks of another man
    // (or of nobody known) are dropped before he becomes the customer.
    void preparePickingFor(const std::shared_ptr<UserInfo>& man,
                           std::weak_ptr<GoodsShoppingCartDelegate> chat);

    // Drops the picks, the man and the chat: at a logout, so that nobody who signs in next
    // finds the picks of the one before.
    void clear();
    void resetForTesting();

private:
    friend class sys::NoDestructor<GoodsShoppingCartOfChat>;
    GoodsShoppingCartOfChat() = default;

    std::shared_ptr<UserInfo> customer_;
};
