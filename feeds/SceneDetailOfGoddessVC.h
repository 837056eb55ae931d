#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/Image.h"
#include "ui/TNBaseViewController.h"

namespace sys {
class Button;
class ImageView;
class Label;
class View;
}  // namespace sys
class RecordPlayView;
class SceneLinkCustomModelItem;
class ShareView;
class TaokeManager;
class UserFavVerticalView;

// The goods of scenes as a goddess sees them, entry by entry: the picture, title, price and
// points, the buy button, the like button with the likers, and the posting goddess with her
// voice or text comment. Swipes browse the entries; her own scene can be deleted here.
// Opened by a scene id, by a goods of a nine-cell post (fid, gid) or of an omnibus (gid, jid).
class SceneDetailOfGoddessVC : public TNBaseViewController {
public:
    using Entries = std::vector<std::shared_ptr<SceneLinkCustomModelItem>>;

    static constexpr const char* kPath = "/api/goods/get_goods";
    static constexpr const char* kDeletePath = "/api/product/del";
    // Raised by a man's first picture tap of the run.
    static constexpr const char* kPictureTapEvent = "sp_7";
    static constexpr double kSlideDuration = 0.6;
    static constexpr double kBackDelay = 0.5;

    const std::string& sid() const { return sid_; }
    void setSid(std::string sid) { sid_ = std::move(sid); }
    const std::string& fid() const { return fid_; }
    void setFid(std::string fid) { fid_ = std::move(fid); }
    const std::string& jid() const { return jid_; }
    void setJid(std::string jid) { jid_ = std::move(jid); }
    const std::string& gid() const { return gid_; }
    void setGid(std::string gid) { gid_ = std::move(gid); }
    bool isHiddenUserinfoView() const { return isHiddenUserinfoView_; }
    void setIsHiddenUserinfoView(bool hidden) { isHiddenUserinfoView_ = hidden; }
    bool popToRoot() const { return popToRoot_; }
    void setPopToRoot(bool toRoot) { popToRoot_ = toRoot; }

    void viewDidLoad() override;
    void navback() override;

    void requestData();
    // Next entry (a left swipe) and the previous one (a right swipe).
    void pushToNextItemAnimation(bool animated);
    void backToPrevItem();
    // The goods' picture-and-text page over the whole navigation controller.
    void imageviewTap();
    void headerTap();

    // The actions on the entry shown.
    void onClickFav();
    // Everyone who likes the goods.
    void onClickMore();
    void onClickDelete();
    // The mall's trade kit for goods with an open id, else the purchase web page.
    void onClickBuy();
    void onClickShare();
    // What a tap on a share panel's button does: share to the platform, or save the picture.
    void shareWithTag(std::int64_t tag);
    void savePicture();

    const Entries& displayArray() const { return displayArray_; }
    std::int64_t currentIndex() const { return currentIndex_; }
    const std::shared_ptr<SceneLinkCustomModelItem>& currentItem() const { return currentItem_; }

    const std::shared_ptr<sys::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<sys::Label>& priceLabel() const { return priceLabel_; }
    const std::shared_ptr<sys::Label>& pointLabel() const { return pointLabel_; }
    const std::shared_ptr<sys::Button>& buyButton() const { return buyButton_; }
    const std::shared_ptr<sys::ImageView>& soldOutIV() const { return soldOutIV_; }
    const std::shared_ptr<sys::View>& userInfoView() const { return userInfoView_; }
    const std::shared_ptr<sys::Label>& detailLabel() const { return detailLabel_; }
    const std::shared_ptr<RecordPlayView>& playView() const { return playView_; }
    const std::shared_ptr<UserFavVerticalView>& favView() const { return favView_; }
    const std::shared_ptr<sys::Button>& favButton() const { return favButton_; }
    const std::shared_ptr<sys::Button>& moreButton() const { return moreButton_; }
    const std::shared_ptr<sys::Button>& delButton() const { return delButton_; }
    const std::shared_ptr<sys::Label>& navTitleLabel() const { return navTitleLabel_; }
    const std::shared_ptr<ShareView>& sharePanel() const { return sharePanel_; }
    const std::shared_ptr<TaokeManager>& tkmanager() const { return tkmanager_; }

private:
    void createRightNavigationBar();
    void setupHeaderView();
    void setupFavView();
    void showEntry(std::int64_t index);
    void refreshGoodsInfoView();
    void refreshFavButton();
    void refreshFavView();
    void refreshHeaderView();
    void slideImage(const sys::ImagePtr& image, bool fromLeft);
    // Where a like of the entry came from: a nine-cell post, an omnibus or the scene.
    std::pair<std::string, std::string> likeSource() const;

    std::string sid_;
    std::string fid_;
    std::string jid_;
    std::string gid_;
    bool isHiddenUserinfoView_ = false;
    bool popToRoot_ = false;

    Entries displayArray_;
    std::int64_t currentIndex_ = 0;
    std::shared_ptr<SceneLinkCustomModelItem> currentItem_;

    std::shared_ptr<sys::ImageView> imageView_;
    std::shared_ptr<sys::Label> titleLabel_;
    std::shared_ptr<sys::Label> priceLabel_;
    std::shared_ptr<sys::Label> pointLabel_;
    std::shared_ptr<sys::Button> buyButton_;
    std::shared_ptr<sys::ImageView> soldOutIV_;
    std::shared_ptr<sys::View> favDisplayView_;
    std::shared_ptr<sys::View> userInfoView_;
    std::shared_ptr<sys::ImageView> headerIV_;
    std::shared_ptr<sys::Label> detailLabel_;
    std::shared_ptr<RecordPlayView> playView_;
    std::shared_ptr<UserFavVerticalView> favView_;
    std::shared_ptr<sys::Button> favButton_;
    std::shared_ptr<sys::Button> moreButton_;
    std::shared_ptr<sys::Button> delButton_;
    std::shared_ptr<sys::Label> navTitleLabel_;
    std::shared_ptr<ShareView> sharePanel_;
    std::shared_ptr<TaokeManager> tkmanager_;
};
