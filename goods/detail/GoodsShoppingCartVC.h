#pragma once

#include <memory>

#include "goods/catalogue/GoodsDisplayListVC.h"
#include "goods/detail/GoodsSelectCell.h"

namespace sys {
class Button;
class Label;
}  // namespace sys
class GoodsShoppingCart;

// The review of a multi-pick cart: the goods the cart held when the screen opened, each of
// which can be taken out of the cart and put back; a bottom bar counts the picks and confirms.
class GoodsShoppingCartVC : public GoodsDisplayListVC, public GoodsSelectCellDelegate {
public:
    static constexpr double kBarHeight = 60;

    GoodsShoppingCartVC();
    ~GoodsShoppingCartVC() override;

    const std::shared_ptr<GoodsShoppingCart>& cart() const { return cart_; }
    void setCart(std::shared_ptr<GoodsShoppingCart> cart) { cart_ = std::move(cart); }
    const std::shared_ptr<sys::Button>& bottomButton() const { return bottomButton_; }
    const std::shared_ptr<sys::Label>& numLabel() const { return numLabel_; }

    void viewDidLoad() override;
    // The cart's goods become the list.
    void initializeData() override;
    void createView();
    void refreshBottomView();
    void onClickConfirm();

    void TNBaseCollectionViewControllerModifyLayout(sys::CollectionViewFlowLayout& layout) override;
    void collectionViewInitWithCell(TNCollectionViewCell& cell,
                                    const sys::IndexPath& indexPath) override;
    void goodsCellSelectedItem(const std::shared_ptr<GoodsItem>& goods) override;

private:
    // Every goods of the grid is marked by whether the cart holds it.
    void markPicksOfCart();

    std::shared_ptr<GoodsShoppingCart> cart_;
    std::shared_ptr<sys::Button> bottomButton_;
    std::shared_ptr<sys::Label> numLabel_;
};
