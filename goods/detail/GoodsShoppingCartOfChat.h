#pragma once

#include <memory>
#include <vector>

#include "goods/detail/GoodsShoppingCartDelegate.h"
#include "platform/foundation/NoDestructor.h"

class GoodsItem;
class OmnibusModel;

// The cart of a goddess's picks for the man of her chat: she adds goods, then hands them to the
// cart's delegate (the chat screen), which sends them; the cart empties itself on a submit.
class GoodsShoppingCartOfChat {
public:
    static GoodsShoppingCartOfChat& sharedInstance();

    std::shared_ptr<GoodsShoppingCartDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GoodsShoppingCartDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::vector<std::shared_ptr<GoodsItem>>& goods() const { return goods_; }
    void addGoods(std::shared_ptr<GoodsItem> item);
    bool isCleanCartWhenSubmit() const { return cleanCartWhenSubmit_; }
    void setIsCleanCartWhenSubmit(bool clean) { cleanCartWhenSubmit_ = clean; }

    // The goods, in cart order, to the delegate; then the cart empties (when it cleans on
    // submits, the default).
    void submitShoppingCart();
    // The omnibus to the delegate (when it takes omnibuses); the cart always empties.
    void submitOmnibus(const std::shared_ptr<OmnibusModel>& omnibus);

    void resetForTesting();

private:
    friend class sys::NoDestructor<GoodsShoppingCartOfChat>;
    GoodsShoppingCartOfChat() = default;

    std::weak_ptr<GoodsShoppingCartDelegate> delegate_;
    std::vector<std::shared_ptr<GoodsItem>> goods_;
    bool cleanCartWhenSubmit_ = true;
};
