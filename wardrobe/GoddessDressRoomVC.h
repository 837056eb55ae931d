#pragma once

#include <memory>

#include "ui/TNBaseCollectionViewController.h"
#include "wardrobe/DressRoomCellDelegate.h"

namespace sys {
class Label;
}
class DressRoomModelItem;
class GoodsShoppingCart;
class UserInfo;

// The goddess's picking hub: the whole catalogue, then her pools and fitting rooms; each opens
// its picking screen with the hub's cart, whose delegate (the screen that opened the hub) gets
// the picks. The hub never changes the cart itself.
class GoddessDressRoomVC : public TNBaseCollectionViewController, public DressRoomCellDelegate {
public:
    static constexpr const char* kTitle = "drapolix";
    static constexpr const char* kPath = "/api/fitting_room/index";
    static constexpr const char* kCatalogueTitle = "从drapolix中选择：";
    static constexpr const char* kRoomsTitle = "从试衣间选择：";
    static constexpr const char* kSelectImage = "btn_dr_sel";
    static constexpr const char* kExtendCell = "DressRoomExtendCell";
    static constexpr double kHeaderHeight = 100;

    GoddessDressRoomVC();

    const std::shared_ptr<GoodsShoppingCart>& cart() const { return cart_; }
    void setCart(std::shared_ptr<GoodsShoppingCart> cart) { cart_ = std::move(cart); }
    const std::shared_ptr<UserInfo>& boyInfo() const { return boyInfo_; }
    void setBoyInfo(std::shared_ptr<UserInfo> boyInfo) { boyInfo_ = std::move(boyInfo); }
    // Ask the service for the extended set of pools (from a chat).
    bool isShowExtend() const { return isShowExtend_; }
    void setIsShowExtend(bool show) { isShowExtend_ = show; }

    const std::shared_ptr<sys::Label>& goodsNumLabel() const { return goodsNumLabel_; }
    const std::shared_ptr<sys::Button>& selButton() const { return selButton_; }

    void viewDidLoad() override;
    void initializeView() override;
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    void TNBaseTableViewControllerRequestSuccess() override;
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;
    void TNBaseCollectionViewControllerModifyLayout(sys::CollectionViewFlowLayout& layout) override;
    std::shared_ptr<sys::CollectionViewCell> cellForItemAtIndexPath(
        sys::CollectionView& collectionView, const sys::IndexPath& indexPath) override;

    // A tap on a room's picture opens the room as a tap on the cell does.
    void dressRoomCellEditPhoto(DressRoomCell& cell) override;
    // The catalogue row's button.
    void onClickedSelButton();

private:
    void setupHeaderView();
    void open(const std::shared_ptr<DressRoomModelItem>& entry);

    std::shared_ptr<GoodsShoppingCart> cart_;
    std::shared_ptr<UserInfo> boyInfo_;
    bool isShowExtend_ = false;
    std::shared_ptr<sys::Label> goodsNumLabel_;
    std::shared_ptr<sys::Button> selButton_;
};
