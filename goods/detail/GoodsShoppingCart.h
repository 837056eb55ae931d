#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "goods/detail/GoodsShoppingCartDelegate.h"

class GoodsItem;
class OmnibusModel;

// Posted, without object or user information, after every add and delete of any cart; never
// when a cart is emptied.
inline constexpr const char* NOTI_GOODSSHOPINGCHANGED = "NOTI_GOODSSHOPINGCHANGED";

// The hand-over point of every goods picking: a screen that wants goods from the user makes a
// cart, becomes its delegate and opens a picking screen with it; the picking screens only
// change the cart; a confirmation hands the goods to the delegate. The cart keeps its own
// copies of the goods (at most one per gid, marked selected), never the records on screen.
class GoodsShoppingCart {
public:
    GoodsShoppingCart() = default;
    virtual ~GoodsShoppingCart() = default;
    GoodsShoppingCart(const GoodsShoppingCart&) = delete;
    GoodsShoppingCart& operator=(const GoodsShoppingCart&) = delete;

    // A tap on a goods: removes the goods when the cart holds it, else adds it.
    void changedGoods(const std::shared_ptr<GoodsItem>& goods);
    // Adds the goods unless the cart holds it already.
    void saveGoods(const std::shared_ptr<GoodsItem>& goods);
    // Removes the goods when the cart holds it.
    void removeGoods(const std::shared_ptr<GoodsItem>& goods);

    // A snapshot of the picks in the order they were added.
    std::vector<std::shared_ptr<GoodsItem>> shoppingCartList() const { return shoppingCart_; }
    std::size_t goodsCountOfShoppingCart() const { return shoppingCart_.size(); }
    bool isGoodsInShoppingCart(const std::shared_ptr<GoodsItem>& goods) const;
    // Empties the cart without a notification.
    void cleanShoppingCart() { shoppingCart_.clear(); }

    // Hands a snapshot of the picks to the delegate (an empty cart too), then empties the
    // cart when isCleanCartWhenSubmit is on.
    void submitShoppingCart();
    // Hands the omnibus to the delegate when it takes omnibuses; the cart always empties.
    void submitOmnibus(const std::shared_ptr<OmnibusModel>& omnibus);

    std::shared_ptr<GoodsShoppingCartDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GoodsShoppingCartDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    // The caption of the picking screens' confirm button; unset shows as empty.
    const std::optional<std::string>& addButtonTitle() const { return addButtonTitle_; }
    void setAddButtonTitle(std::optional<std::string> title) { addButtonTitle_ = std::move(title); }
    // On: the picking screens pick several goods and show their bottom bar. Off: one tap
    // picks a goods and submits at once.
    bool showBottomList() const { return showBottomList_; }
    void setShowBottomList(bool show) { showBottomList_ = show; }
    bool isCleanCartWhenSubmit() const { return isCleanCartWhenSubmit_; }
    void setIsCleanCartWhenSubmit(bool clean) { isCleanCartWhenSubmit_ = clean; }

protected:
    // Back to a new cart's state.
    void reset();

private:
    // A selected copy of the goods is appended, then the change is posted.
    void addGoods(const GoodsItem& goods);
    // Every stored record equal to the goods goes, then the change is posted.
    void deleteGoods(const GoodsItem& goods);

    std::vector<std::shared_ptr<GoodsItem>> shoppingCart_;
    std::weak_ptr<GoodsShoppingCartDelegate> delegate_;
    std::optional<std::string> addButtonTitle_;
    bool showBottomList_ = false;
    bool isCleanCartWhenSubmit_ = true;
};
