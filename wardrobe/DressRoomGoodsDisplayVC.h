/*
 * Declares the screen for one fitting room's goods, built on the shared goods list and acting as
 * delegate of the cart it hands to the picking hub. The model has to be set before the view loads,
 * because the title and the first request take the room from it. After that the base list calls
 * the overrides for requests, cells and headers, while the cart calls back with the confirmed
 * picks.
 */
#pragma once

#include <memory>

#include "goods/catalogue/GoodsDisplayListVC.h"
#include "goods/detail/GoodsShoppingCartDelegate.h"

namespace sys {
class Button;
}
class DressRoomModelItem;
class GoodsShoppingCart;
class ShareView;

// The goods of one of the goddess's fitting rooms, under the strip of the man who owns it.
// She deletes goods in edit mode, adds goods through her picking hub and shares the room.
class DressRoomGoodsDisplayVC : public GoodsDisplayListVC, public GoodsShoppingCartDelegate {
public:
    static constexpr const char* kPath = "/api/fitting_room/get_one_fitting_room";
    // Used both to register the header class and to dequeue it, so the two must stay the same.
    static constexpr const char* kHeaderIdentifier = "FansInfoView";
    static constexpr const char* kEmptyShareMessage = "还没有收藏衣服，收藏以后才可以分享哦";
    static constexpr const char* kAddIntroText = "快来为他添件衣服吧";

    const std::shared_ptr<DressRoomModelItem>& model() const { return model_; }
    // Changing the model later does not renew the title, which is set once when the view loads,
    // though later requests do use the new id.
    void setModel(std::shared_ptr<DressRoomModelItem> model) { model_ = std::move(model); }
    bool isEdit() const { return isEdit_; }
    const std::shared_ptr<sys::Button>& editButton() const { return editButton_; }
    const std::shared_ptr<sys::Button>& addButton() const { return addButton_; }
    const std::shared_ptr<GoodsShoppingCart>& cart() const { return cart_; }
    // The share panel last made, kept until the next is made.
    const std::shared_ptr<ShareView>& shareView() const { return shareView_; }

    void viewDidLoad() override;
    void initializeView() override;
    void initializeData() override;
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    void TNBaseTableViewControllerRequestSuccess() override;
    void collectionViewInitWithCell(TNCollectionViewCell& cell,
                                    const sys::IndexPath& indexPath) override;
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;
    sys::Size referenceSizeForHeaderInSection(sys::CollectionView& collectionView,
                                              sys::CollectionViewFlowLayout& layout,
                                              std::int64_t section) override;
    std::shared_ptr<sys::CollectionReusableView> viewForSupplementaryElementOfKind(
        sys::CollectionView& collectionView, const std::string& kind,
        const sys::IndexPath& indexPath) override;

    void goodsCellDelete(GoodsCell& cell) override;
    void GoodsShoppingCartSubmit(const std::vector<std::shared_ptr<GoodsItem>>& goods) override;

    // Does nothing while this screen is the navigator's top one.
    void refreshView();
    void onClickEdit();
    void onClickAdd();
    void onClickShare();
    void showIntroAddView();
    void showIntroShareView();

private:
    std::string roomID() const;
    // Removes the goods from the list and the view after the service confirmed the delete.
    void goodsDeleted(const std::string& gid);

    std::shared_ptr<DressRoomModelItem> model_;
    std::shared_ptr<sys::Button> editButton_;
    std::shared_ptr<sys::Button> addButton_;
    // Read as cells are configured, so a change shows after a reload.
    bool isEdit_ = false;
    // Null until the add button is first pressed, then replaced at each press.
    std::shared_ptr<GoodsShoppingCart> cart_;
    // The cart's add is on its way to the service.
    bool adding_ = false;
    std::shared_ptr<ShareView> shareView_;
};
