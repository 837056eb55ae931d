#pragma once

#include <memory>
#include <string>

#include "goods/detail/GoodsShoppingCartDelegate.h"
#include "ui/TNBaseCollectionViewController.h"

namespace sys {
class Button;
}
class GoodsShoppingCart;
class OmnibusDetailHeaderView;
class OmnibusModel;
class ShareView;
class UserInfo;

// One omnibus: its header (picture, title, goddess, text, tags) over a grid of its goods, with
// like and share buttons. A goddess's tap opens the goods as goddesses see it; a man who came
// from a chat reviews the goods and answers the goddess of the chat with those he likes; any
// other man opens the goods of the omnibus.
class OmnibusDetailVC : public TNBaseCollectionViewController, public GoodsShoppingCartDelegate {
public:
    static constexpr const char* kPath = "/api/home/get_one_chosen";
    static constexpr const char* kHeaderIdentifier = "OmnibusDetailHeaderView";
    static constexpr const char* kNothingLiked = "至少喜欢一件衣服才能求建议哦";

    OmnibusDetailVC();

    const std::string& jid() const { return jid_; }
    void setJid(std::string jid) { jid_ = std::move(jid); }
    // The other user of the chat the omnibus was recommended in; a user id marks the chat case.
    const std::shared_ptr<UserInfo>& goddessInfo() const { return goddessInfo_; }
    void setGoddessInfo(std::shared_ptr<UserInfo> info) { goddessInfo_ = std::move(info); }
    // The omnibus shown, from the first page; none before it.
    const std::shared_ptr<OmnibusModel>& model() const { return model_; }
    std::shared_ptr<sys::Button> favButton() const { return favButton_.lock(); }
    const std::shared_ptr<OmnibusDetailHeaderView>& headerView() const { return headerView_; }
    const std::shared_ptr<GoodsShoppingCart>& reviewCart() const { return reviewCart_; }
    const std::shared_ptr<ShareView>& shareView() const { return shareView_; }

    void viewDidLoad() override;
    void initializeView() override;
    void initializeData() override;
    void createRightNavBar();
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    void TNBaseTableViewControllerRequestSuccess() override;
    void refreshCollectionHeaderView();
    void refreshFavButton();
    void onClickFav();
    void onClickShare();
    // The share panel's button: a platform, or 106 to save the header's picture.
    void shareWithTag(std::int64_t tag);
    void TNBaseCollectionViewControllerModifyLayout(sys::CollectionViewFlowLayout& layout) override;
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;
    sys::Size referenceSizeForHeaderInSection(sys::CollectionView& collectionView,
                                              sys::CollectionViewFlowLayout& layout,
                                              std::int64_t section) override;
    std::shared_ptr<sys::CollectionReusableView> viewForSupplementaryElementOfKind(
        sys::CollectionView& collectionView, const std::string& kind,
        const sys::IndexPath& indexPath) override;
    // The man's answer from the review: the goods he liked.
    void GoodsShoppingCartSubmit(const std::vector<std::shared_ptr<GoodsItem>>& goods) override;

private:
    void savePicture();
    void openChatReview(const std::shared_ptr<GoodsItem>& tapped);

    std::string jid_;
    std::shared_ptr<UserInfo> goddessInfo_;
    std::shared_ptr<OmnibusModel> model_;
    std::weak_ptr<sys::Button> favButton_;
    std::shared_ptr<OmnibusDetailHeaderView> headerView_;
    std::shared_ptr<GoodsShoppingCart> reviewCart_;
    std::shared_ptr<ShareView> shareView_;
};
