/*
 * Runs the screen of one omnibus: a page request carries the jid, the parsed list model hands over
 * the omnibus, and header, like button and share data are then drawn from that one shared object.
 * The model and the header view may arrive in either order, so both the request-success hook and
 * the header supplier can fill the header. The jid must be set before the view loads, because
 * loading sends the first request. A tap on goods branches on the user's gender and on a chat
 * partner's user id; the chat branch comes back through GoodsShoppingCartSubmit().
 */
#include "feeds/OmnibusDetailVC.h"

#include <algorithm>

#include "account/ReplyScope.h"
#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/ChatNotifications.h"
#include "chat/ChatToolCode.h"
#include "feeds/OmnibusDetailHeaderView.h"
#include "feeds/OmnibusDetailListModel.h"
#include "feeds/OmnibusModel.h"
#include "feeds/SceneDetailOfGoddessVC.h"
#include "goods/catalogue/GoodsCell_second.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsDetailOfChatVC.h"
#include "goods/detail/GoodsDetailOfOmnibusVC.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/CollectionViewFlowLayout.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/PhotoLibrary.h"
#include "rewards/SVShare.h"
#include "rewards/ShareView.h"
#include "shell/AppDelegate.h"
#include "shell/QYStatisticManager.h"
#include "ui/GlobalConfig.h"
#include "ui/LoadingHud_Add.h"
#include "ui/UIViewController_BarButtonItem.h"
#include "ui/WhileAlive.h"

SYS_REGISTER_CLASS(OmnibusDetailVC, TNBaseCollectionViewController);

namespace {

constexpr const char* kFavImage = "fav_black";
constexpr const char* kFavedImage = "fav_black_h";
constexpr const char* kShareImage = "share_black";

}  // namespace

// The cell and the list model are given as strings, so a renamed class needs its string changed
// here too; the compiler won't notice a mismatch.
OmnibusDetailVC::OmnibusDetailVC() {
    setCellName("GoodsCell_second");
    setModelName("OmnibusDetailListModel");
}

void OmnibusDetailVC::viewDidLoad() {
    TNBaseCollectionViewController::viewDidLoad();
    initializeView();
    initializeData();
}

void OmnibusDetailVC::initializeView() {
    setSupportPullUp(true);
    setSupportPullDown(true);
    // The handler is built on a weak reference, so the bar button that holds it doesn't keep the
    // screen alive.
    setBarBackButton(
        *this, whileAlive<OmnibusDetailVC>(
                   weak_from_this(), [](OmnibusDetailVC& self, sys::Control&) { self.navback(); }));
    createRightNavBar();
    collectionView()->registerClassForSupplementaryViewOfKind<OmnibusDetailHeaderView>(
        sys::CollectionElementKindSectionHeader, kHeaderIdentifier);
}

void OmnibusDetailVC::createRightNavBar() {
    auto fav = std::make_shared<sys::Button>(sys::Rect{});
    fav->setImage(sys::Image::named(kFavImage), sys::ControlState::Normal);
    fav->setImage(sys::Image::named(kFavImage), sys::ControlState::Highlighted);
    fav->sizeToFit();
    fav->addTarget(
        weak_from_this(), sys::ControlEvent::TouchUpInside,
        whileAlive<OmnibusDetailVC>(
            weak_from_this(), [](OmnibusDetailVC& self, sys::Control&) { self.onClickFav(); }));
    // favButton_ is weak: the button lives on only if the bar it is handed to below keeps it,
    // which is why refreshFavButton() checks for null.
    favButton_ = fav;
    setRightBarButtonWithNormalImg(
        *this, kShareImage, kShareImage,
        whileAlive<OmnibusDetailVC>(
            weak_from_this(), [](OmnibusDetailVC& self, sys::Control&) { self.onClickShare(); }),
        fav);
}

void OmnibusDetailVC::initializeData() {
    requestData(0);
}

std::optional<HttpRequestTask> OmnibusDetailVC::makeRequestTaskWithType(std::int64_t type) {
    return pageTask(kPath, type, sys::Dictionary{{"jid", GlobalConfig::convertToString(jid_)}});
}

void OmnibusDetailVC::TNBaseTableViewControllerRequestSuccess() {
    // Only the first omnibus gets past this line. Later pages and refreshes neither rebind model_
    // nor refill the header, while a success that brought no omnibus leaves model_ null, so the
    // next one tries again.
    if (model_) return;
    const auto list = std::dynamic_pointer_cast<OmnibusDetailListModel>(collectionViewModel());
    if (!list || !list->omnibusModel()) return;
    model_ = list->omnibusModel();
    refreshCollectionHeaderView();
    collectionView()->reloadData();
}

// The header takes its new height while it is filled, so the layout is invalidated after that:
// referenceSizeForHeaderInSection() reads the header's frame and must be asked again.
void OmnibusDetailVC::refreshCollectionHeaderView() {
    refreshFavButton();
    if (headerView_ && model_) headerView_->refreshViewWithOmnibusModel(*model_);
    collectionView()->collectionViewLayout()->invalidateLayout();
}

void OmnibusDetailVC::refreshFavButton() {
    const auto button = favButton();
    if (!button) return;
    // Without a model the omnibus counts as not liked. Both control states get the same image
    // below, so pressing the button doesn't flash the other icon.
    const auto image = sys::Image::named(model_ && model_->isFav() ? kFavedImage : kFavImage);
    button->setImage(image, sys::ControlState::Normal);
    button->setImage(image, sys::ControlState::Highlighted);
}

// Asks the server first and changes the like state only on success. The direction is fixed at the
// tap: if isFav() is false, unlike is false, the add request goes out, and success stores !false,
// which is true.
void OmnibusDetailVC::onClickFav() {
    if (!model_) return;
    startloading();
    // The reply handler shares ownership of this object, so it updates the same omnibus whose jid
    // was sent.
    const auto omnibus = model_;
    const bool unlike = omnibus->isFav();
    auto done = ReplyScope<OmnibusDetailVC>(this).whileOwned(
        [omnibus, unlike](OmnibusDetailVC& self, bool success, std::optional<sys::Error> error) {
            // Ends the loading state before looking at the outcome, so a failed reply clears it
            // too.
            self.endLoading();
            if (!success) {
                GlobalConfig::showAlertViewWithMessage(error ? error->domain : std::string(), 0);
                return;
            }
            omnibus->setIsFav(!unlike);
            self.refreshFavButton();
            LoadingHud::showSuccess(unlike ? "取消收藏成功" : "成功收藏精选集", nullptr);
        });
    if (unlike) {
        RequestManagerOfCollection::requestForDeleteGoodsOfOmnibusWithOmnibusID(omnibus->jid(),
                                                                                std::move(done));
    } else {
        RequestManagerOfCollection::requestForAddOmnibus(omnibus->jid(), std::move(done));
    }
}

void OmnibusDetailVC::onClickShare() {
    // A panel still in a view blocks a second one and its click statistic; a panel that has left
    // its superview is replaced by a new one.
    if (shareView_ && shareView_->superview()) return;
    QYStatisticManager::requestToSubmitStatisticDataWithPath(
        "select_share_click", sys::Value::dictionary({{"jid", jid_}}));
    shareView_ = ShareView::create(
        view()->bounds(), view(),
        whileAlive<OmnibusDetailVC>(weak_from_this(), [](OmnibusDetailVC& self, std::int64_t tag) {
            self.shareWithTag(tag);
        }));
    shareView_->shareViewShow(true, true);
}

void OmnibusDetailVC::shareWithTag(std::int64_t tag) {
    // Saving comes before the model check because it needs only the header's picture, whereas
    // sharing reads its texts and links from the omnibus.
    if (tag == ShareView::kSavePictureTag) {
        savePicture();
        return;
    }
    if (!model_) return;
    const std::int64_t type = ShareView::shareTypeOfTag(tag);
    const auto text = [](const std::string& value) {
        return GlobalConfig::convertToString(sys::Value(value));
    };
    SVShare::sharedInstance().shareWithType(
        type, text(model_->share_msg()), nullptr, text(model_->share_img()),
        text(model_->share_url()), text(model_->share_title()),
        [jid = jid_](std::int64_t, std::int64_t state, const std::string&) {
            // This callback holds a copy of the jid and no reference to the screen, so it can
            // still report after the screen is gone. State 1 shows success and sends the
            // statistic, 2 shows failure, and other states show nothing.
            if (state == 1) {
                GlobalConfig::showAlertViewWithMessage("分享成功", 0);
                QYStatisticManager::requestToSubmitStatisticDataWithPath(
                    "select_share_success", sys::Value::dictionary({{"jid", jid}}));
            } else if (state == 2) {
                GlobalConfig::showAlertViewWithMessage("分享失败，请重新尝试", 0);
            }
        });
}

// Without a loaded picture there is nothing to save, and the album is not asked.
void OmnibusDetailVC::savePicture() {
    // A header that doesn't exist yet is treated like one without a picture: both end in the
    // failure message.
    const auto image = headerView_ ? headerView_->photoIV()->image() : nullptr;
    if (!image) {
        GlobalConfig::showAlertViewWithMessage("保存图片失败", 0);
        return;
    }
    // If the session ends before the answer comes, the picture is still saved and only the message
    // is dropped.
    sys::PhotoLibrary::shared().saveImage(image, inSession([](std::optional<sys::Error> error) {
                                              GlobalConfig::showAlertViewWithMessage(
                                                  error ? "保存图片失败" : "保存图片成功", 0);
                                          }));
}

void OmnibusDetailVC::TNBaseCollectionViewControllerModifyLayout(
    sys::CollectionViewFlowLayout& layout) {
    layout.setItemSize(GoodsCell_second::cellSize());
    layout.setSectionInset({10, 10, 10, 10});
}

// Chooses the next screen by gender. 0 pushes the goddess's detail on the root navigator; 1 uses
// this screen's own navigator, and a partner with an empty user id counts as no chat. Other gender
// values open nothing.
void OmnibusDetailVC::TNBaseTableViewControllerItemSelected(
    const std::shared_ptr<TNModelItem>& item, const sys::IndexPath&) {
    const auto goods = std::dynamic_pointer_cast<GoodsItem>(item);
    if (!goods) return;
    const std::int64_t gender = UserCenter::currentUserGender();
    if (gender == 0) {
        auto detail = sys::ViewController::make<SceneDetailOfGoddessVC>();
        detail->setGid(goods->gid());
        detail->setJid(jid_);
        detail->setIsHiddenUserinfoView(true);
        AppDelegate::pushOnRootNavigator(detail);
    } else if (gender == 1 && goddessInfo_ && !goddessInfo_->userID().empty()) {
        openChatReview(goods);
    } else if (gender == 1) {
        auto detail = sys::ViewController::make<GoodsDetailOfOmnibusVC>();
        detail->setGid(goods->gid());
        detail->setJid(jid_);
        detail->setIsHiddenUserinfoView(true);
        if (const auto navigator = navigationController())
            navigator->pushViewController(detail, true);
    }
}

// Starts a review with the tapped goods first and the rest in list order: a tap on 3 among
// 1,2,3,4,5 gives 3,1,2,4,5. Each review gets a new cart, so likes from an earlier one aren't
// carried over.
void OmnibusDetailVC::openChatReview(const std::shared_ptr<GoodsItem>& tapped) {
    reviewCart_ = std::make_shared<GoodsShoppingCart>();
    // The cart reports to the delegate interface, a second base of this class, hence the cast from
    // the shared pointer.
    reviewCart_->setDelegate(
        std::dynamic_pointer_cast<GoodsShoppingCartDelegate>(shared_from_this()));
    reviewCart_->setShowBottomList(false);
    reviewCart_->setIsCleanCartWhenSubmit(true);

    std::vector<std::shared_ptr<GoodsItem>> order;
    for (const auto& item : collectionViewModel()->modelItemArray()) {
        if (auto goods = std::dynamic_pointer_cast<GoodsItem>(item)) order.push_back(goods);
    }
    const auto same = std::find_if(order.begin(), order.end(), [&](const auto& goods) {
        return goods->gid() == tapped->gid();
    });
    // Matched by gid and removed before the insert, so the tapped goods don't appear twice.
    if (same != order.end()) order.erase(same);
    order.insert(order.begin(), tapped);

    auto review = sys::ViewController::make<GoodsDetailOfChatVC>();
    review->setGids(GoodsItem::gidListOfGoodsArray(order));
    review->setGoddess(goddessInfo_);
    // The review and this screen hold the same cart, so what is liked there comes back here on
    // submit.
    review->setCart(reviewCart_);
    review->setSourceType("7");
    review->setSourceID(jid_);
    if (const auto navigator = navigationController()) navigator->pushViewController(review, true);
}

// Sends the man's choice to the chat, then leaves the review. Likes 3 and 5 give a count of 2 in
// the message and "3,5" as goods.
void OmnibusDetailVC::GoodsShoppingCartSubmit(
    const std::vector<std::shared_ptr<GoodsItem>>& goods) {
    // Returning before the post and the pop leaves the review open, so he can still pick
    // something.
    if (goods.empty()) {
        GlobalConfig::showAlertViewWithMessage(kNothingLiked, 0);
        return;
    }
    sys::NotificationCenter::defaultCenter().post(
        NOTI_TOOLS_WRITE_FINISH, nullptr,
        sys::Value::dictionary(
            {{"tool", toString(ChatToolCode::LikedGoods)},
             {"message", "我选完了，喜欢其中的" + std::to_string(goods.size()) + "件"},
             {"goods",
              GlobalConfig::convertToString(sys::Value(GoodsItem::gidListOfGoodsArray(goods)))},
             {"uid", goddessInfo_ ? goddessInfo_->userID() : std::string()}}));
    const auto navigator = navigationController();
    if (!navigator) return;
    const auto stack = navigator->viewControllers();
    const auto self = std::find(stack.begin(), stack.end(), shared_from_this());
    // Popping to the controller just below this screen removes the review and this screen
    // together: in [chat, detail, review] the target is chat. If this screen is the root or no
    // longer in the stack, nothing is popped.
    if (self != stack.end() && self != stack.begin())
        navigator->popToViewController(*(self - 1), true);
}

sys::Size OmnibusDetailVC::referenceSizeForHeaderInSection(sys::CollectionView&,
                                                           sys::CollectionViewFlowLayout&,
                                                           std::int64_t) {
    // Until the header exists a height of 1 stands in. Flow layouts in the manner of UIKit don't
    // ask for a header of zero height, so with 0 the header would not get created.
    return {view()->bounds().width(), headerView_ ? headerView_->frame().maxY() : 1};
}

std::shared_ptr<sys::CollectionReusableView> OmnibusDetailVC::viewForSupplementaryElementOfKind(
    sys::CollectionView& collectionView, const std::string& kind, const sys::IndexPath& indexPath) {
    if (kind != sys::CollectionElementKindSectionHeader) return nullptr;
    // The header is dequeued once and then returned again on later calls, so headerView_ stays the
    // view on screen.
    if (!headerView_) {
        headerView_ = std::dynamic_pointer_cast<OmnibusDetailHeaderView>(
            collectionView.dequeueReusableSupplementaryViewOfKind(kind, kHeaderIdentifier,
                                                                  indexPath));
        // Fills the header here when the model came first; a model that comes later fills it
        // through refreshCollectionHeaderView().
        if (headerView_ && model_) headerView_->refreshViewWithOmnibusModel(*model_);
    }
    return headerView_;
}
