#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "goods/detail/GoodsSelectView.h"
#include "goods/detail/GoodsShoppingCartDelegate.h"
#include "goods/detail/GoodsSimilarVCDelegate.h"
#include "platform/uikit/Image.h"
#include "ui/TNBaseViewController.h"

namespace sys {
class Button;
class GestureRecognizer;
class ImageView;
class Label;
}  // namespace sys
class GoodsDetailRequestManager;
class GoodsItem;
class GoodsShoppingCart;
class RecordPlayView;
class SceneLinkCustomModelItem;
class ShareView;
class TaokeManager;
class UserInfo;

// The men's goods detail: one recommended goods at a time (picture, price, title, size advice,
// the goddess's avatar and comment), swiped through (left next, right previous), liked into a
// basket whose count in the navigation bar opens the liked-goods panel, from which the man asks
// for advice. Never shown as such: its subclasses choose the request manager and say where the
// goods were reached.
class GoodsDetailForMensVC : public TNBaseViewController,
                             public GoodsShoppingCartDelegate,
                             public GoodsSimilarVCDelegate,
                             public GoodsSelectViewDelegate {
public:
    static constexpr const char* kNibName = "GoodsDetailForMensVC";
    static constexpr const char* kLastOne = "到最后咯！";
    static constexpr const char* kRequestFailed = "请求失败，请重试";
    static constexpr const char* kLikeOneFirst = "至少喜欢一件哦";
    static constexpr const char* kNothingLiked = "至少喜欢一件衣服才能求建议哦";
    static constexpr const char* kAdviceTitle = "这个我应该能穿吧？向女神求建议";
    static constexpr const char* kAdvicePath = "/api/tools/call_advice";
    static constexpr const char* kPictureEvent = "sp_7";
    static constexpr double kSlideSeconds = 0.6;
    static constexpr double kFlightSeconds = 0.5;
    static constexpr double kBackDelay = 0.5;
    static constexpr double kMessageDelay = 1;
    // Advice kinds.
    static constexpr std::int64_t kAskAuthor = 1;
    static constexpr std::int64_t kAskMyGoddess = 2;
    static constexpr std::int64_t kAskExpert = 3;

    GoodsDetailForMensVC();
    // The liked-goods panel lives on the key window; it goes with its screen.
    ~GoodsDetailForMensVC() override;

    // The liked basket; made while loading when nobody handed one in.
    const std::shared_ptr<GoodsShoppingCart>& cart() const { return cart_; }
    void setCart(std::shared_ptr<GoodsShoppingCart> cart) { cart_ = std::move(cart); }
    bool isHiddenUserinfoView() const { return isHiddenUserinfoView_; }
    void setIsHiddenUserinfoView(bool hidden) { isHiddenUserinfoView_ = hidden; }

    const std::shared_ptr<GoodsDetailRequestManager>& requestManager() const {
        return requestManager_;
    }
    const std::vector<std::shared_ptr<SceneLinkCustomModelItem>>& displayArray() const {
        return displayArray_;
    }
    std::int64_t currentIndex() const { return currentIndex_; }
    const std::shared_ptr<SceneLinkCustomModelItem>& currentItem() const { return currentItem_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void initializeView() override;
    // The basket, unless one was handed in.
    void initializeData() override;

    // ---- Hooks of the subclasses.
    // Starts the one list request.
    virtual void setupData() {}
    virtual std::string goodsSource() const { return {}; }
    virtual std::string goodsSourceID() const { return {}; }
    // The goddess who recommended the shown goods; none before the list arrives.
    virtual std::shared_ptr<UserInfo> adviceGoddess() const;
    // The panel's goddess button: submits the basket.
    virtual void onClickGoddessAdvice();
    // The submitted basket: the advice sheet.
    void GoodsShoppingCartSubmit(const std::vector<std::shared_ptr<GoodsItem>>& goods) override;

    // ---- Loading and showing.
    void requestDataWithRequestManager(std::shared_ptr<GoodsDetailRequestManager> manager);
    void refreshViewOfRequestSuccess();
    void refreshGoodsInfoView();
    void refreshHeaderView();
    void refreshFavButton();
    void refreshFavCountLabel();
    void showIntrolPanView();

    // ---- Actions.
    void swipeLeft(sys::GestureRecognizer& recognizer);
    void swipeRight(sys::GestureRecognizer& recognizer);
    void imageviewTap(sys::GestureRecognizer& recognizer);
    void headerTap(sys::GestureRecognizer& recognizer);
    void onClickFav();
    void onClickBuy();
    void onClickedShare();
    void onClickSimilar();
    void onClickFavCount();
    // A right swipe never leaves this screen.
    void onRightSwipe() override {}

    // ---- Likes and browsing.
    // The like and unlike requests: a refusal shows "请求失败，请重试"; the block hears the
    // outcome either way.
    using LikeBlock = std::function<void(bool success)>;
    void addGoodsToFav(const std::shared_ptr<GoodsItem>& goods, const std::string& goddessID,
                       LikeBlock successBlock);
    void removeGoodsFromFav(const std::shared_ptr<GoodsItem>& goods, LikeBlock successBlock);
    virtual void addGoodsToFavSuccess(const std::shared_ptr<GoodsItem>& goods);
    virtual void removeGoodsFromFavSuccess(const std::shared_ptr<GoodsItem>& goods);
    // Likes and unlikes sent through this screen's request manager (from this screen, its
    // liked-goods panel or its similar goods) that the service has not answered yet.
    int likesOnTheirWay() const;
    void pushToNextItemAnimation(bool animated);
    void backToPrevItem();
    void animationWithImage(sys::ImagePtr image, std::int64_t direction, std::int64_t subDirection);
    void animatonOfFavWithImage(sys::ImagePtr image, std::function<void()> completion);

    // ---- Advice on the liked goods.
    void hideFavGoodsView();
    void goodsSelected(const std::shared_ptr<GoodsItem>& goods) override;
    void goddessAdviceSelected() override { onClickGoddessAdvice(); }
    void goodsSimilarVCShowFavGoodsView() override { onClickFavCount(); }
    void requestChatWithGoddessOfType(std::int64_t kind);
    static void chatWithUser(const std::shared_ptr<UserInfo>& goddess, const std::string& gids,
                             std::size_t count);

    // ---- Views.
    const std::shared_ptr<sys::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<sys::Label>& priceLabel() const { return priceLabel_; }
    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<sys::Label>& sizeLabel() const { return sizeLabel_; }
    const std::shared_ptr<sys::Button>& buyButton() const { return buyButton_; }
    const std::shared_ptr<sys::ImageView>& soldOutIV() const { return soldOutIV_; }
    const std::shared_ptr<sys::Button>& favButton() const { return favButton_; }
    const sys::ViewPtr& userInfoView() const { return userInfoView_; }
    const std::shared_ptr<sys::ImageView>& headerIV() const { return headerIV_; }
    const std::shared_ptr<sys::Label>& detailLabel() const { return detailLabel_; }
    const std::shared_ptr<RecordPlayView>& playView() const { return playView_; }
    const std::shared_ptr<sys::Label>& favCountLabel() const { return favCountLabel_; }
    const std::shared_ptr<sys::ImageView>& navRedIV() const { return navRedIV_; }
    const std::shared_ptr<GoodsSelectView>& favGoodsView() const { return favGoodsView_; }
    // The share panel every men's goods detail shares.
    static std::shared_ptr<ShareView>& sharePanel();
    // Whether a man's picture tap was reported in this run.
    static int& pictureTapCount();

protected:
    // Runs once a like or unlike sent through this screen's request manager has been answered
    // and its block has run.
    virtual void likeAnswered() {}
    // What each source's screen does when its view loads: the screen, its list from `manager`
    // (told where the goods were reached), then the analytics event "sp_1" with `label`.
    void loadFromSource(std::shared_ptr<GoodsDetailRequestManager> manager,
                        const std::string& label);

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);
    void createRightnavigationBar();
    // Changes what the screen shows of the goods' like: every entry of the goods and the button.
    void showLiked(const std::shared_ptr<GoodsItem>& goods, bool liked);
    void sendAdviceRequest(std::int64_t kind, const std::string& gids, std::size_t count);
    static void openOwnProfile();
    // Sends a like (or an unlike) through the request manager and hands the answer on.
    void sendLike(const std::shared_ptr<GoodsItem>& goods, const std::string& goddessID, bool like,
                  LikeBlock successBlock);

    std::shared_ptr<GoodsShoppingCart> cart_;
    bool isHiddenUserinfoView_ = false;
    std::shared_ptr<GoodsDetailRequestManager> requestManager_;
    std::vector<std::shared_ptr<SceneLinkCustomModelItem>> displayArray_;
    std::int64_t currentIndex_ = 0;
    std::shared_ptr<SceneLinkCustomModelItem> currentItem_;
    std::shared_ptr<RecordPlayView> playView_;
    std::shared_ptr<GoodsSelectView> favGoodsView_;
    std::shared_ptr<TaokeManager> tkmanager_;

    std::shared_ptr<sys::ImageView> imageView_;
    std::shared_ptr<sys::Label> priceLabel_;
    std::shared_ptr<sys::Label> titleLabel_;
    std::shared_ptr<sys::Label> sizeLabel_;
    std::shared_ptr<sys::Button> buyButton_;
    std::shared_ptr<sys::ImageView> soldOutIV_;
    std::shared_ptr<sys::Button> favButton_;
    sys::ViewPtr userInfoView_;
    sys::ViewPtr goodsView_;
    std::shared_ptr<sys::ImageView> headerIV_;
    std::shared_ptr<sys::Label> detailLabel_;
    std::shared_ptr<sys::Label> favCountLabel_;
    std::shared_ptr<sys::ImageView> navRedIV_;
};
