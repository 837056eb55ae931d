#pragma once

#include <cstdint>
#include <memory>

#include "goods/catalogue/GoodsDisplayListVC.h"
#include "goods/detail/GoodsPickingBar.h"
#include "goods/detail/GoodsSelectCell.h"

namespace sys {
class Button;
class Label;
}  // namespace sys
class DressRoomModelItem;
class GoodsShoppingCart;

// The picking list over one of a goddess's own pools, whose picks go into `cart`: one fitting
// room (`model`), her shop (`type` 1) or, with neither, her collection. A multi-pick cart gets
// a bottom bar that counts, reviews and confirms; with a single-pick cart one tap picks the
// goods and submits.
class GoodsAddCartVC : public GoodsDisplayListVC, public GoodsSelectCellDelegate {
public:
    static constexpr const char* kShopPath = "/api/goods/scene_goods_list";
    static constexpr const char* kRoomPath = "/api/fitting_room/get_one_fitting_room";
    static constexpr std::int64_t kShopType = 1;

    GoodsAddCartVC();
    ~GoodsAddCartVC() override;

    const std::shared_ptr<GoodsShoppingCart>& cart() const { return cart_; }
    void setCart(std::shared_ptr<GoodsShoppingCart> cart) { cart_ = std::move(cart); }
    const std::shared_ptr<DressRoomModelItem>& model() const { return model_; }
    void setModel(std::shared_ptr<DressRoomModelItem> model) { model_ = std::move(model); }
    std::int64_t type() const { return type_; }
    void setType(std::int64_t type) { type_ = type; }

    void viewDidLoad() override;
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    void TNBaseCollectionViewControllerModifyLayout(sys::CollectionViewFlowLayout& layout) override;
    void collectionViewInitWithCell(TNCollectionViewCell& cell,
                                    const sys::IndexPath& indexPath) override;

    void createView();
    void refreshBottomView();
    // The bar follows the cart and every cell shows the cart's state again.
    void refreshView();
    void onClickConfirm();
    void onClickShoppingCart();
    void goodsCellSelectedItem(const std::shared_ptr<GoodsItem>& goods) override;

    const std::shared_ptr<sys::Button>& confirmButton() const { return bar_.confirmButton; }
    const std::shared_ptr<sys::Button>& lookButton() const { return bar_.lookButton; }
    const std::shared_ptr<sys::Label>& numLabel() const { return bar_.numLabel; }

private:
    std::shared_ptr<GoodsShoppingCart> cart_;
    std::shared_ptr<DressRoomModelItem> model_;
    std::int64_t type_ = 0;
    GoodsPickingBar bar_;
};
