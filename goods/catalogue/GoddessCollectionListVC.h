#pragma once

#include <memory>
#include <vector>

#include "goods/catalogue/GoodsDisplayListEditVC.h"
#include "goods/detail/GoodsShoppingCartDelegate.h"

namespace sys {
class Button;
}
class GoodsShoppingCart;

// The goddess's own goods collection, made by class name with no further set-up: an edit grid
// from which she deletes goods, and an add button that opens her picking hub with a cart whose
// confirmed picks are collected.
class GoddessCollectionListVC : public GoodsDisplayListEditVC, public GoodsShoppingCartDelegate {
public:
    static constexpr const char* kTitle = "我の收藏";
    static constexpr const char* kPath = "api/goods/ns_collection_list";

    ~GoddessCollectionListVC() override;

    const std::shared_ptr<GoodsShoppingCart>& cart() const { return cart_; }
    const std::shared_ptr<sys::Button>& addButton() const { return addButton_; }

    void viewDidLoad() override;
    void initializeView() override;
    void initializeData() override;
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    // Reloads the first page unless this screen is on top (its own deletes change it there).
    void refreshView();
    void onClickAdd();
    // Collects the picks; the cart empties only once the service took them.
    void GoodsShoppingCartSubmit(const std::vector<std::shared_ptr<GoodsItem>>& goods) override;

private:
    std::shared_ptr<GoodsShoppingCart> cart_;
    // The cart's add is on its way to the service.
    bool adding_ = false;
    std::shared_ptr<sys::Button> addButton_;
};
