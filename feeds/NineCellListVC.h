#pragma once

#include <memory>

#include "feeds/NineCell.h"
#include "ui/TNBaseTableViewController.h"

class GoodsShoppingCart;

// The nine-cell picking list: a goddess recommends all goods of a post to a man through
// `cart`, whose delegate receives them as its picks.
class NineCellListVC : public TNBaseTableViewController, public NineCellDelgate {
public:
    static constexpr const char* kTitle = "九宫格列表";
    static constexpr const char* kPath = "/api/goods/get_feed";

    const std::shared_ptr<GoodsShoppingCart>& cart() const { return cart_; }
    void setCart(std::shared_ptr<GoodsShoppingCart> cart) { cart_ = std::move(cart); }

    void viewDidLoad() override;
    void initializeView() override;
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    void tableViewInitWithCell(TNTableViewCell& cell, const sys::IndexPath& indexPath) override;
    // Empties the cart, puts the post's goods in it in grid order and submits it.
    void NineCellSelectAdvice(NineCell& cell) override;

private:
    std::shared_ptr<GoodsShoppingCart> cart_;
};
