/*
 * Shows one scene or goods entry at a time out of a list, with its picture, price, likers and
 * owner, and lets the user swipe between entries, like, buy, share and delete. Loading builds the
 * views first and then requests the list; showEntry is the step that makes an entry current and
 * refreshes the views from it. Until a list with entries has arrived there is no current entry, so
 * the handlers for taps check for one. Replies and delayed steps hold the screen weakly or through
 * a reply scope, since it may close or the session may end before they run.
 */
#include "feeds/SceneDetailOfGoddessVC.h"

#include <utility>

#include "account/ReplyScope.h"
#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "feeds/FeedsNotifications.h"
#include "feeds/SceneLinkCustomModelItem.h"
#include "goods/catalogue/GoodsFavUserListVC.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/TJGoodsItem.h"
#include "goods/detail/QYImageTextView.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "goods/detail/TaokeManager.h"
#include "homes/GoddessProfileVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/net/ImageCache.h"
#include "platform/net/ImageDownloader.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/PhotoLibrary.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "rewards/SVShare.h"
#include "rewards/ShareView.h"
#include "shell/HttpRequestEngine.h"
#include "shell/QYStatisticManager.h"
#include "shell/TavikManager.h"
#include "summon/voice/RecordPlayView.h"
#include "ui/GlobalConfig.h"
#include "ui/LoadingHud_Add.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/UIViewController_BarButtonItem.h"
#include "ui/UserFavVerticalView.h"

SYS_REGISTER_CLASS(SceneDetailOfGoddessVC, TNBaseViewController);

namespace {

constexpr double kDetailHeaderHeight = 60;
constexpr double kDetailMargin = 12;
constexpr std::size_t kDetailLikersShown = 4;
// Compared with the like count: a count of 4 shows the more button and 3 hides it.
constexpr std::int64_t kDetailMoreLikersFrom = 4;
const sys::Color kDetailAccent = sys::Color::rgb255(255, 100, 165);
const sys::Color kDetailUnavailable = sys::Color::rgb255(197, 197, 197);

std::shared_ptr<sys::Label> detailLabelWith(sys::Rect frame, double fontSize, sys::Color colour) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setFont(sys::Font::system(fontSize));
    label->setTextColor(colour);
    return label;
}

// A man's first tap on a goods picture of these screens is counted once per run of the
// program, whichever screen he taps on.
bool takeFirstPictureTapOfRun() {
    // The initializer runs once and registers a hook that clears the flag between tests. The flag
    // has static storage, so the hook can change it without capturing it.
    static bool taken = [] {
        sys::TestReset::add([] { taken = false; });
        return false;
    }();
    // exchange hands back the old value while setting the flag, so the first call gives true and
    // later ones false.
    return !std::exchange(taken, true);
}

// Wraps a method as a gesture handler that runs once the gesture has ended. The screen is held
// weakly, because it owns the view that owns the recognizer and a strong reference would close a
// cycle.
template <class Screen>
std::function<void(sys::GestureRecognizer&)> whenEnded(const std::weak_ptr<Screen>& weak,
                                                       void (Screen::*action)()) {
    return [weak, action](sys::GestureRecognizer& recognizer) {
        const auto self = weak.lock();
        if (self && recognizer.state() == sys::GestureRecognizerState::Ended) ((*self).*action)();
    };
}

}  // namespace

void SceneDetailOfGoddessVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    view()->setBackgroundColor(sys::Color::white(1));
    // The bar's back goes through navback, which may return to the root.
    const std::weak_ptr<SceneDetailOfGoddessVC> weakSelf =
        std::static_pointer_cast<SceneDetailOfGoddessVC>(shared_from_this());
    setBarBackButton(*this, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->navback();
    });
    createRightNavigationBar();
    // The order matters: setupFavView places itself by the frame of the picture made in
    // setupHeaderView, and the request goes last so that its reply finds the views it fills.
    setupHeaderView();
    setupFavView();
    requestData();
}

void SceneDetailOfGoddessVC::navback() {
    const auto navigation = navigationController();
    // A screen told to return to the root does so when it has a navigator; otherwise the usual way
    // back applies.
    if (popToRoot_ && navigation) {
        navigation->popToRootViewControllerAnimated(true);
        return;
    }
    TNBaseViewController::navback();
}

// The title bar: the entry's number, the delete button of one's own scene and the share button.
void SceneDetailOfGoddessVC::createRightNavigationBar() {
    // Room for the back button on the left; the bar centres the title view.
    const double width = view()->bounds().size.width - 140;
    const double side = 44;
    auto bar = std::make_shared<sys::View>(sys::Rect{0, 0, width, side});
    const std::weak_ptr<SceneDetailOfGoddessVC> weakSelf =
        std::static_pointer_cast<SceneDetailOfGoddessVC>(shared_from_this());

    delButton_ = std::make_shared<sys::Button>(sys::Rect{width - 2 * side, 0, side, side});
    // Hidden until refreshGoodsInfoView finds that the entry shown belongs to the signed-in user.
    delButton_->setHidden(true);
    delButton_->setTitle("删除");
    delButton_->setTitleColor(sys::Color::black());
    delButton_->titleLabel()->setFont(sys::Font::system(15));
    delButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickDelete();
    });
    bar->addSubview(delButton_);

    auto share = std::make_shared<sys::Button>(sys::Rect{width - side, 0, side, side});
    share->setImage(sys::Image::named("share_black"), sys::ControlState::Normal);
    share->setImage(sys::Image::named("share_black"), sys::ControlState::Highlighted);
    share->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickShare();
    });
    bar->addSubview(share);

    navTitleLabel_ = detailLabelWith({0, 0, width - 2 * side, side}, 14, sys::Color::black());
    navTitleLabel_->setTextAlignment(sys::TextAlignment::Center);
    bar->addSubview(navTitleLabel_);
    navigationItem()->setTitleView(bar);
}

void SceneDetailOfGoddessVC::setupHeaderView() {
    const double width = view()->bounds().size.width;
    // Everything below is placed from this height, so hiding the user's header moves the picture
    // and the goods details up by 60. On a screen 375 wide the details start at 60 + 375 + 8 = 443
    // with the header and at 383 without it.
    const double header = isHiddenUserinfoView_ ? 0 : kDetailHeaderHeight;
    const std::weak_ptr<SceneDetailOfGoddessVC> weakSelf =
        std::static_pointer_cast<SceneDetailOfGoddessVC>(shared_from_this());

    userInfoView_ = std::make_shared<sys::View>(sys::Rect{0, 0, width, header});
    // With the header hidden the view is 0 high, and clipping is what keeps the avatar and the
    // text inside it from showing over the picture.
    userInfoView_->setClipsToBounds(true);
    view()->addSubview(userInfoView_);
    headerIV_ = std::make_shared<sys::ImageView>(sys::Rect{kDetailMargin, 8, 44, 44});
    headerIV_->layer().cornerRadius = 22;
    headerIV_->setClipsToBounds(true);
    userInfoView_->addSubview(headerIV_);
    detailLabel_ = detailLabelWith({64, 8, width - 76, 44}, 13, sys::Color::white(0.3));
    detailLabel_->setNumberOfLines(2);
    userInfoView_->addSubview(detailLabel_);

    imageView_ = std::make_shared<sys::ImageView>(sys::Rect{0, header, width, width});
    imageView_->setContentMode(sys::ContentMode::ScaleAspectFill);
    imageView_->setBackgroundColor(sys::Color::white(0.95));
    // In UIKit an image view ignores touches by default, so without this the swipes and the tap
    // below would not arrive.
    imageView_->setUserInteractionEnabled(true);
    imageView_->setClipsToBounds(true);
    view()->addSubview(imageView_);
    // Written out here because pushToNextItemAnimation takes an argument, which whenEnded cannot
    // pass on.
    auto left =
        std::make_shared<sys::SwipeGestureRecognizer>([weakSelf](sys::GestureRecognizer& swipe) {
            const auto self = weakSelf.lock();
            if (self && swipe.state() == sys::GestureRecognizerState::Ended)
                self->pushToNextItemAnimation(true);
        });
    left->setDirection(sys::SwipeDirectionLeft);
    imageView_->addGestureRecognizer(left);
    auto right = std::make_shared<sys::SwipeGestureRecognizer>(
        whenEnded(weakSelf, &SceneDetailOfGoddessVC::backToPrevItem));
    right->setDirection(sys::SwipeDirectionRight);
    imageView_->addGestureRecognizer(right);
    imageView_->addGestureRecognizer(std::make_shared<sys::TapGestureRecognizer>(
        whenEnded(weakSelf, &SceneDetailOfGoddessVC::imageviewTap)));

    // A square of 100 centred on the picture: half the width less 50 from the left, and the same
    // below the picture's top. It is a sibling added after the picture, so it lies above it.
    soldOutIV_ = std::make_shared<sys::ImageView>(
        sys::Rect{width / 2 - 50, header + width / 2 - 50, 100, 100});
    soldOutIV_->setImage(sys::Image::named("goods_sold_out"));
    soldOutIV_->setHidden(true);
    view()->addSubview(soldOutIV_);

    const double infoTop = header + width + 8;
    titleLabel_ = detailLabelWith({kDetailMargin, infoTop, width - 2 * kDetailMargin, 20}, 15,
                                  sys::Color::black());
    view()->addSubview(titleLabel_);
    priceLabel_ = detailLabelWith({kDetailMargin, infoTop + 28, 100, 22}, 17, kDetailAccent);
    view()->addSubview(priceLabel_);
    pointLabel_ =
        detailLabelWith({kDetailMargin + 104, infoTop + 30, 90, 20}, 12, sys::Color::white(0.45));
    view()->addSubview(pointLabel_);
    buyButton_ = std::make_shared<sys::Button>(sys::Rect{width - 112, infoTop + 24, 100, 32});
    buyButton_->setTitle("立即购买");
    buyButton_->setTitleColor(sys::Color::white(1));
    buyButton_->setBackgroundColor(kDetailAccent);
    buyButton_->layer().cornerRadius = 4;
    buyButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickBuy();
    });
    view()->addSubview(buyButton_);

    // From here on the parts belong to the header alone. When it is hidden playView_ stays null,
    // so refreshHeaderView must not run; refreshGoodsInfoView checks the same flag. The flag
    // therefore has to be set before the view loads and left alone afterwards.
    if (isHiddenUserinfoView_) return;
    playView_ = std::make_shared<RecordPlayView>(sys::Rect{64, 0, width - 64, kDetailHeaderHeight});
    playView_->setHidden(true);
    userInfoView_->addSubview(playView_);
    headerIV_->setUserInteractionEnabled(true);
    headerIV_->addGestureRecognizer(std::make_shared<sys::TapGestureRecognizer>(
        whenEnded(weakSelf, &SceneDetailOfGoddessVC::headerTap)));
}

// The like area over the picture's lower right corner: the likers' column, the more button at
// its top and the like button at its bottom.
void SceneDetailOfGoddessVC::setupFavView() {
    const sys::Rect picture = imageView_->frame();
    const double width = 40;
    const double height = 220;
    // Keeps 8 points from the picture's right and bottom edges. With a picture 375 wide that
    // starts at y 60, the area begins at x 375 - 40 - 8 = 327 and y 435 - 220 - 8 = 207.
    favDisplayView_ = std::make_shared<sys::View>(
        sys::Rect{picture.origin.x + picture.size.width - width - 8,
                  picture.origin.y + picture.size.height - height - 8, width, height});
    view()->addSubview(favDisplayView_);
    favView_ = std::make_shared<UserFavVerticalView>(favDisplayView_->bounds());
    // Added before the two buttons, so that they lie above the strip and receive their taps.
    favDisplayView_->addSubview(favView_);
    const std::weak_ptr<SceneDetailOfGoddessVC> weakSelf =
        std::static_pointer_cast<SceneDetailOfGoddessVC>(shared_from_this());

    moreButton_ = std::make_shared<sys::Button>(sys::Rect{0, 0, width, width});
    moreButton_->setImage(sys::Image::named("btn_circle_more"), sys::ControlState::Normal);
    moreButton_->setHidden(true);
    moreButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickMore();
    });
    favDisplayView_->addSubview(moreButton_);

    favButton_ = std::make_shared<sys::Button>(sys::Rect{0, height - width, width, width});
    favButton_->setImage(sys::Image::named("btn_circle_unfav"), sys::ControlState::Normal);
    favButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickFav();
    });
    favDisplayView_->addSubview(favButton_);
}

void SceneDetailOfGoddessVC::requestData() {
    sys::Dictionary params;
    // The first identifier that is set decides what is asked for: the scene, then the goods with
    // fid, then the goods with jid. With none of them the request still goes out, without
    // parameters.
    if (!sid_.empty()) {
        params = {{"sid", sid_}};
    } else if (!fid_.empty()) {
        params = {{"gid", GlobalConfig::convertToString(sys::Value(gid_))}, {"fid", fid_}};
    } else if (!jid_.empty()) {
        params = {{"gid", gid_}, {"jid", jid_}};
    }
    startloading();
    // The scope gives the handlers the screen only while it may still be touched; otherwise
    // owner() is empty and the reply is dropped.
    const ReplyScope<SceneDetailOfGoddessVC> scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kPath, HttpRequestEngine::kGet, 0,
        sys::Value(std::make_shared<sys::Dictionary>(std::move(params))), shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            const auto self = scope.owner();
            if (!self) return;
            self->endLoading();
            const TNDataWrapper list = TNDataWrapper::dataWrapperWithObject(reply)
                                           .getDataWrapperForKey("data")
                                           .getDataWrapperForKey("list");
            // The entries are collected aside and moved in together, so the screen does not see a
            // half-built list.
            Entries entries;
            for (std::size_t i = 0; i < list.count(); ++i) {
                auto entry = std::make_shared<SceneLinkCustomModelItem>();
                entry->parseData(list.getDataWrapperForIndex(static_cast<std::int64_t>(i)));
                entries.push_back(std::move(entry));
            }
            self->displayArray_ = std::move(entries);
            // An empty list leaves the screen without a current entry.
            if (!self->displayArray_.empty()) self->showEntry(0);
        },
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            const auto self = scope.owner();
            if (!self) return;
            self->endLoading();
            GlobalConfig::showAlertViewWithMessage("加载失败，请重试", 0);
        });
}

// The index has to lie inside displayArray_, since at() throws otherwise. Index and entry are set
// together before the refresh, which reads both: the entry for its content, the index for the
// number and the picture to preload.
void SceneDetailOfGoddessVC::showEntry(std::int64_t index) {
    currentIndex_ = index;
    currentItem_ = displayArray_.at(static_cast<std::size_t>(index));
    refreshGoodsInfoView();
}

void SceneDetailOfGoddessVC::refreshGoodsInfoView() {
    const SceneLinkCustomModelItem& entry = *currentItem_;
    const GoodsItem& goods = *entry.goods();
    // Clears the old picture first, so that it does not stay under the new entry's title and price
    // while the new one loads. A caller that still needs the old picture has to take it
    // beforehand, as pushToNextItemAnimation does.
    imageView_->setImage(nullptr);
    sys::setShowActivityIndicatorView(imageView_, true);
    sys::setImageWithURL(imageView_, goods.img());
    // Fetches the following picture ahead into the memory cache, so that a swipe finds it ready.
    // The last entry has no successor and skips this.
    if (currentIndex_ + 1 < static_cast<std::int64_t>(displayArray_.size())) {
        const auto& next = displayArray_[static_cast<std::size_t>(currentIndex_ + 1)];
        sys::ImageDownloader::shared().downloadImage(
            next->goods()->img(), sys::ImageDownloadOptions::CacheMemoryOnly, nullptr);
    }
    // The index counts from 0 and the number shown from 1, so the first entry reads "NO.1".
    navTitleLabel_->setText("NO." + std::to_string(currentIndex_ + 1));
    titleLabel_->setText(goods.title());
    priceLabel_->setText("￥" + GlobalConfig::convertToString(sys::Value(goods.price())));
    pointLabel_->setText("积分：" + GlobalConfig::convertToString(sys::Value(goods.point())));
    if (!entry.ad_content().empty()) {
        buyButton_->setTitle(entry.ad_content(), sys::ControlState::Normal);
        buyButton_->setTitle(entry.ad_content(), sys::ControlState::Highlighted);
    }
    // Either reason is enough: goods taken off the shelf, or goods without a purchase link. Both
    // grey the button and lay the sold-out mark over the picture, and the next available entry
    // undoes both.
    const bool unavailable =
        goods.soldType() == GoodsItem::kOffShelf || !TaokeManager::hasPurchaseLink(goods);
    buyButton_->setBackgroundColor(unavailable ? kDetailUnavailable : kDetailAccent);
    soldOutIV_->setHidden(!unavailable);

    // The delete button's place is fixed; only its visibility follows the entry, so an entry
    // of someone else never leaves it unreachable for a later own entry.
    const bool own = !sid_.empty() && UserCenter::currentUserID() == entry.user()->userID();
    delButton_->setHidden(!own);
    refreshFavButton();
    refreshFavView();
    // Without the header there is no play view, and refreshHeaderView would use a null pointer.
    if (!isHiddenUserinfoView_) refreshHeaderView();
}

void SceneDetailOfGoddessVC::refreshFavButton() {
    const auto image =
        sys::Image::named(currentItem_->isFav() ? "btn_circle_fav" : "btn_circle_unfav");
    favButton_->setImage(image, sys::ControlState::Normal);
    favButton_->setImage(image, sys::ControlState::Highlighted);
    // The count is kept as text and read as a number for the comparison.
    moreButton_->setHidden(sys::TextNumbers::integerValue(currentItem_->goods()->favCount()) <
                           kDetailMoreLikersFrom);
}

// The strip already holds the signed-in goddess in its last place, so a like slides it in with
// her among the likers.
void SceneDetailOfGoddessVC::refreshFavView() {
    // Inserting at the front turns the likers round, so the first liker ends up next to the
    // signed-in user. For likers a and b on an entry she has not liked, the loop gives blank,
    // blank, b, a, and with her at the end the strip holds five places.
    const auto& likers = currentItem_->goods()->favUserArray();
    std::vector<std::shared_ptr<UserInfo>> users;
    if (currentItem_->isFav()) {
        if (!favView_->show()) favView_->viewShow(true, false);
        const std::string me = UserCenter::currentUserID();
        for (const auto& liker : likers) {
            // She is left out here because she is added at the end for either state; otherwise she
            // would appear twice.
            if (liker->userID() != me) users.insert(users.begin(), liker);
        }
        // Blank users fill up the front, so her place at the end does not move when there are few
        // likers.
        while (users.size() < kDetailLikersShown)
            users.insert(users.begin(), std::make_shared<UserInfo>());
    } else {
        if (favView_->show()) favView_->viewShow(false, false);
        // Takes at most the first four likers and uses a blank user where there are fewer.
        for (std::size_t i = 0; i < kDetailLikersShown; ++i) {
            users.insert(users.begin(),
                         i < likers.size() ? likers[i] : std::make_shared<UserInfo>());
        }
    }
    auto me = UserCenter::sharedInstance().currentUserInfo();
    // With no one signed in, a blank user keeps the last place filled.
    users.push_back(me ? me : std::make_shared<UserInfo>());
    // The front place is blanked whatever it holds. With likers a, b, c and d on an entry not
    // liked yet, d stands there and is dropped, which leaves blank, c, b, a and the user.
    users.front() = std::make_shared<UserInfo>();
    favView_->setUserInfos(users);
}

void SceneDetailOfGoddessVC::refreshHeaderView() {
    if (!currentItem_) {
        playView_->setHidden(true);
        detailLabel_->setHidden(true);
        return;
    }
    sys::setImageWithURL(headerIV_, imageUrlAdjustWithType(currentItem_->user()->avatarUrl(), 2),
                         sys::Image::named("placeHolder_header"));
    // A recording needs both an address and a positive length. The player and the text share one
    // place in the header, so exactly one of them is shown.
    const bool voice = !currentItem_->voiceUrl().empty() && currentItem_->voiceTime() > 0;
    playView_->setHidden(!voice);
    detailLabel_->setHidden(voice);
    if (voice) {
        playView_->setFilepath(currentItem_->voiceUrl());
        playView_->setTime(std::to_string(currentItem_->voiceTime()));
    } else {
        detailLabel_->setText(currentItem_->describeContent());
    }
}

void SceneDetailOfGoddessVC::pushToNextItemAnimation(bool animated) {
    if (displayArray_.empty()) return;
    if (currentIndex_ + 1 >= static_cast<std::int64_t>(displayArray_.size())) {
        // The last entry answers with a notice, but a list of one stays quiet, as there was
        // nothing to swipe through.
        if (displayArray_.size() > 1) GlobalConfig::showAlertViewWithMessage("到最后咯！", 0);
        return;
    }
    // Has to come before showEntry, which clears the picture; the sliding copy needs the old one.
    if (animated) slideImage(imageView_->image(), false);
    showEntry(currentIndex_ + 1);
}

void SceneDetailOfGoddessVC::backToPrevItem() {
    if (currentIndex_ < 1) return;
    const auto& previous = displayArray_[static_cast<std::size_t>(currentIndex_ - 1)];
    // Takes the picture from memory, so the slide starts at once without waiting for the network.
    slideImage(sys::ImageCache::shared().imageFromMemoryCache(previous->goods()->img()), true);
    const std::weak_ptr<SceneDetailOfGoddessVC> weakSelf =
        std::static_pointer_cast<SceneDetailOfGoddessVC>(shared_from_this());
    // The target is fixed at the time of the swipe. The list may be replaced before the delay is
    // over, so the index is checked against its size again before use.
    const std::int64_t target = currentIndex_ - 1;
    // The copy begins to slide in at once, and the entry beneath it changes kBackDelay later.
    postAfterInSession(kBackDelay, [weakSelf, target] {
        const auto self = weakSelf.lock();
        if (self && target < static_cast<std::int64_t>(self->displayArray_.size()))
            self->showEntry(target);
    });
}

// A copy of a picture slides over the screen: out to the left for the next entry, in from the
// left for the previous one. The screen takes no touches meanwhile.
void SceneDetailOfGoddessVC::slideImage(const sys::ImagePtr& image, bool fromLeft) {
    const double width = view()->bounds().size.width;
    // Blocks touches for the whole screen, so a second swipe cannot start while the copy is
    // moving. The completion below turns them on again and has to do so for either direction.
    view()->setUserInteractionEnabled(false);
    sys::Rect frame = imageView_->frame();
    // The copy starts one width to the left when it comes in. At a width of 375 it moves from -375
    // to 0; going out it moves from 0 to -375.
    if (fromLeft) frame.origin.x -= width;
    auto overlay = std::make_shared<sys::ImageView>(frame);
    overlay->setImage(image);
    overlay->setContentMode(sys::ContentMode::ScaleAspectFill);
    overlay->setClipsToBounds(true);
    // Placed in the picture's own parent, so the same frame fits, and directly above the picture,
    // so the like area and the sold-out mark stay on top of it.
    imageView_->superview()->insertSubviewAbove(overlay, imageView_.get());
    const std::weak_ptr<sys::View> weakView = view();
    // The damping of 0.6 lets the incoming picture swing a little past its place before it rests;
    // 1.0 sends the outgoing one off without a bounce.
    sys::Animation::animateWithSpring(
        kSlideDuration, 0, fromLeft ? 0.6 : 1.0, 1.0, sys::AnimationOptionCurveEaseOut,
        [overlay, width, fromLeft] {
            sys::Rect moved = overlay->frame();
            moved.origin.x += fromLeft ? width : -width;
            overlay->setFrame(moved);
        },
        inSession([overlay, weakView](bool) {
            overlay->removeFromSuperview();
            if (const auto screen = weakView.lock()) screen->setUserInteractionEnabled(true);
        }));
}

void SceneDetailOfGoddessVC::imageviewTap() {
    // The gender is tested first, so a goddess's tap does not use up the one tap counted per run.
    // The event comes before the check for an entry and so counts a tap on a picture that is still
    // empty.
    if (UserCenter::currentUserGender() == 1 && takeFirstPictureTapOfRun())
        TavikManager::addEventWithID(kPictureTapEvent);
    if (!currentItem_) return;
    QYImageTextView::showForGoods(navigationController(), currentItem_->goods()->gid());
}

void SceneDetailOfGoddessVC::headerTap() {
    if (!currentItem_) return;
    const auto& user = *currentItem_->user();
    const auto navigation = navigationController();
    // Opens a profile for goddesses only, which here means gender 0, and only when the entry names
    // its user.
    if (user.userID().empty() || user.gender() != 0 || !navigation) return;
    auto profile = sys::ViewController::make<GoddessProfileVC>();
    profile->setUid(user.userID());
    navigation->pushViewController(profile, true);
}

// Gives the pair that goes along with a new like: a type and the identifier it refers to. fid
// comes before jid here, and the scene ID is what remains when neither is set.
std::pair<std::string, std::string> SceneDetailOfGoddessVC::likeSource() const {
    if (!fid_.empty()) return {"5", fid_};
    if (!jid_.empty()) return {"7", jid_};
    return {"1", sid_};
}

// The button waits for its request, so a second tap cannot send a second like.
void SceneDetailOfGoddessVC::onClickFav() {
    if (!currentItem_ || !favButton_->isEnabled()) return;
    // The entry is held for the whole request. If the user swipes on meanwhile, the reply still
    // changes the entry that was tapped and not the one now shown.
    const auto entry = currentItem_;
    favButton_->setEnabled(false);
    startloading();
    const ReplyScope<SceneDetailOfGoddessVC> scope(this);
    // Serves adding and removing alike. The button is released first, on success and on failure,
    // so that a failed request leaves it usable.
    auto done = [scope, entry](bool success, std::optional<sys::Error> error) {
        // Once the session that liked has ended, neither the entry nor the lists change.
        const auto self = scope.owner();
        if (self) {
            self->endLoading();
            self->favButton_->setEnabled(true);
        }
        if (!success) {
            if (self) GlobalConfig::showAlertViewWithMessage(error ? error->domain : "", 0);
            return;
        }
        // The collection changed on the service: the goods and the lists that show it follow
        // whether or not this screen is still there.
        const bool liked = !entry->isFav();
        // The state turns over when the service has confirmed it and not at the tap, so a failure
        // has nothing to undo.
        entry->setIsFav(liked);
        GoodsItem& goods = *entry->goods();
        // The count is text, so it is read, changed and written back. Liking turns "5" into "6",
        // and unliking turns it into "4"; unliking at "0" leaves "0", and a negative count counts
        // as 0 before a like.
        const std::int64_t n = sys::TextNumbers::integerValue(goods.favCount());
        if (!liked && n > 0) goods.setFavCount(std::to_string(n - 1));
        if (liked) goods.setFavCount(std::to_string(std::max<std::int64_t>(n, 0) + 1));
        sys::NotificationCenter::defaultCenter().post(
            liked ? NOTI_GOODS_COLLECTION_ADD : NOTI_GOODS_COLLECTION_DELETE, nullptr,
            sys::Value::dictionary({{"gid", goods.gid()}}));
        // Everything above holds without the screen; what follows touches its views.
        if (!self) return;
        LoadingHud::showSuccess(liked ? "成功收藏到我的收藏夹" : "取消收藏成功", nullptr);
        // The button and the strip show the current entry, so they are left alone when the user
        // has moved on. When she comes back, showEntry reads the new state from the entry itself.
        if (entry == self->currentItem_) {
            self->refreshFavButton();
            self->favView_->viewShow(liked, true);
        }
    };
    // The entry's present state chooses the request, and done turns that same state over when the
    // request succeeds. The disabled button keeps both steps in agreement.
    if (entry->isFav()) {
        RequestManagerOfCollection::requestForDeleteGoodsOfCollectionWithGoodsID(
            entry->goods()->gid(), std::move(done));
        return;
    }
    const auto [type, source] = likeSource();
    RequestManagerOfCollection::requestForAddGoodsToCollectionWithGoodsID(
        GlobalConfig::convertToString(sys::Value(entry->goods()->gid())), "", type, source,
        std::move(done));
}

void SceneDetailOfGoddessVC::onClickMore() {
    const auto navigation = navigationController();
    if (!currentItem_ || !navigation) return;
    auto likers = sys::ViewController::make<GoodsFavUserListVC>();
    likers->setGid(currentItem_->goods()->gid());
    navigation->pushViewController(likers, true);
}

void SceneDetailOfGoddessVC::onClickBuy() {
    if (!currentItem_) return;
    const GoodsItem& goods = *currentItem_->goods();
    // Names the entry's owner and the goods, and is handed over with the purchase.
    auto record = std::make_shared<TJGoodsItem>();
    record->setUserID(currentItem_->user()->userID());
    record->setGid(goods.gid());
    record->setSource("0");
    // Only a purchase through the kit gives a manager to keep; the web page keeps its own.
    if (auto manager = TaokeManager::buyGoods(goods, std::move(record), shared_from_this(), false))
        tkmanager_ = std::move(manager);
}

void SceneDetailOfGoddessVC::onClickDelete() {
    if (!currentItem_) return;
    // Read before the question is asked, so the scene deleted is the one shown at the tap, even if
    // the entry changes while the alert is open.
    const std::string sid = GlobalConfig::convertToString(sys::Value(currentItem_->sid()));
    const std::weak_ptr<SceneDetailOfGoddessVC> weakSelf =
        std::static_pointer_cast<SceneDetailOfGoddessVC>(shared_from_this());
    showAlertViewWithTitle(
        "", "确认删除该商品？", "取消",
        [weakSelf, sid](std::int64_t index) {
            const auto self = weakSelf.lock();
            // Index 1 is the confirming button. Any other index, such as that of cancelling, ends
            // here without a request.
            if (!self || index != 1) return;
            self->startloading();
            HttpRequestEngine::sharedInstance().makeRequestFromUrl(
                kDeletePath, HttpRequestEngine::kGet, 0,
                sys::Value::dictionary(
                    {{"sid", sid}, {"token", UserCenter::currentUserAccessToken()}}),
                self,
                [scope = ReplyScope(self)](const std::shared_ptr<RequestOperation>&,
                                           const sys::Value&) {
                    // The scene is gone from the service: her scene lists reload, screen or
                    // not, while her session stands.
                    sys::NotificationCenter::defaultCenter().post(NOTI_SCENECHANGED);
                    const auto screen = scope.owner();
                    if (!screen) return;
                    screen->endLoading();
                    GlobalConfig::showAlertViewWithMessage("删除成功", 0);
                    // The entry no longer exists on the service, so the screen closes by the same
                    // way back as the bar's button.
                    screen->navback();
                },
                [scope = ReplyScope(self)](const std::shared_ptr<RequestOperation>&,
                                           const sys::Error&) {
                    const auto screen = scope.owner();
                    if (!screen) return;
                    screen->endLoading();
                    GlobalConfig::showAlertViewWithMessage("删除失败，请重试", 0);
                });
        },
        "确认删除");
}

void SceneDetailOfGoddessVC::onClickShare() {
    // While the panel is on the screen a second tap neither stacks another one nor counts as
    // another click. A panel taken off its parent no longer blocks this.
    if (sharePanel_ && sharePanel_->superview()) return;
    sys::Dictionary statistics;
    // The scene ID wins over the goods ID; with neither the event goes out without parameters.
    // shareWithTag builds the same data, so a click and its success can be matched.
    if (!sid_.empty()) {
        statistics = {{"sid", sid_}};
    } else if (!gid_.empty()) {
        statistics = {{"gid", gid_}};
    }
    QYStatisticManager::requestToSubmitStatisticDataWithPath(
        "product_share_click", sys::Value(std::make_shared<sys::Dictionary>(statistics)));
    const std::weak_ptr<SceneDetailOfGoddessVC> weakSelf =
        std::static_pointer_cast<SceneDetailOfGoddessVC>(shared_from_this());
    // The screen keeps the panel, so the panel's callback holds the screen weakly; a strong
    // reference would keep both alive.
    sharePanel_ = ShareView::create(view()->bounds(), view(), [weakSelf](std::int64_t tag) {
        if (const auto self = weakSelf.lock()) self->shareWithTag(tag);
    });
    sharePanel_->shareViewShow(true, true);
}

void SceneDetailOfGoddessVC::shareWithTag(std::int64_t tag) {
    // Handled before the check for an entry, because saving works from the picture in the view and
    // needs nothing else.
    if (tag == ShareView::kSavePictureTag) {
        savePicture();
        return;
    }
    if (!currentItem_) return;
    const std::int64_t type = ShareView::shareTypeOfTag(tag);
    const GoodsItem& goods = *currentItem_->goods();
    sys::Dictionary statistics;
    if (!sid_.empty()) {
        statistics = {{"sid", sid_}};
    } else if (!gid_.empty()) {
        statistics = {{"gid", gid_}};
    }
    SVShare::sharedInstance().shareWithType(
        type, goods.share_msg(), nullptr, goods.share_img(), goods.share_url(), goods.share_title(),
        [statistics](std::int64_t, std::int64_t state, const std::string&) {
            // State 1 reports success and sends the event, and 2 reports failure. Other states
            // pass without a notice.
            if (state == 1) {
                GlobalConfig::showAlertViewWithMessage("分享成功", 0);
                QYStatisticManager::requestToSubmitStatisticDataWithPath(
                    "product_share_success",
                    sys::Value(std::make_shared<sys::Dictionary>(statistics)));
            } else if (state == 2) {
                GlobalConfig::showAlertViewWithMessage("分享失败，请重新尝试", 0);
            }
        });
}

// Without a loaded picture there is nothing to save, and the album is not asked.
void SceneDetailOfGoddessVC::savePicture() {
    const auto image = imageView_->image();
    if (!image) {
        GlobalConfig::showAlertViewWithMessage("保存图片失败", 0);
        return;
    }
    // The picture is handed over as it is now, so moving to another entry does not change what is
    // saved. The notice follows once the album has answered, and an error given there selects the
    // failure text.
    sys::PhotoLibrary::shared().saveImage(image, inSession([](std::optional<sys::Error> error) {
                                              GlobalConfig::showAlertViewWithMessage(
                                                  error ? "保存图片失败" : "保存图片成功", 0);
                                          }));
}
