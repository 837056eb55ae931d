/*
 * Shows a man the goods of an advice list one at a time and lets him swipe through them, like,
 * share or buy them, and ask for advice on those he liked. A request manager delivers the entries
 * into displayArray_; currentIndex_ and currentItem_ name the one on show, so they change together
 * and refreshGoodsInfoView() follows. A like goes through sendLike() to the service and reaches
 * the cart after a successful answer, and the basket count is read back from the cart. Submitting
 * the cart leads to a choice of adviser and from there to a chat. A reply must find viewDidLoad()
 * done, since showing the entries uses the views and the cart set up there.
 */
#include "goods/detail/GoodsDetailForMensVC.h"

#include "account/ReplyScope.h"
#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/ChatPermission.h"
#include "chat/SmsListVC.h"
#include "feeds/SceneLinkCustomModelItem.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/GoodsPalette.h"
#include "goods/catalogue/TJGoodsItem.h"
#include "goods/detail/BasketCountBar.h"
#include "goods/detail/GoodsDetailRequestManager.h"
#include "goods/detail/GoodsDetailText.h"
#include "goods/detail/GoodsShare.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "goods/detail/GoodsSimilarListVC.h"
#include "goods/detail/QYImageTextView.h"
#include "goods/detail/TaokeManager.h"
#include "homes/UserProfileVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ImageCache.h"
#include "platform/net/ImageDownloader.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/PhotoLibrary.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/Window.h"
#include "rewards/ShareView.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "shell/TavikManager.h"
#include "summon/GoddessAdviceListVC.h"
#include "summon/RootNavigation.h"
#include "summon/voice/RecordPlayView.h"
#include "ui/GlobalConfig.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/QYIntroView.h"
#include "ui/TNActionSheet.h"
#include "ui/TNButtonItem.h"

SYS_REGISTER_CLASS(GoodsDetailForMensVC, TNBaseViewController);

namespace {

constexpr double kMensHeaderHeight = 60;
// animationWithImage() compares its direction with kPreviousGoods alone; another value, such as
// this one, slides the picture out to the left.
constexpr std::int64_t kNextGoods = 2;
constexpr std::int64_t kPreviousGoods = 3;
constexpr std::int64_t kMensDetailGender = 1;
// Where a liked picture flies to: the basket count in the navigation bar.
const sys::Rect kBasketInWindow{300, 40, 0, 0};

std::shared_ptr<sys::Button> captionButton(sys::Rect frame, const char* caption,
                                           sys::Color background, sys::Color text) {
    auto button = sys::Button::withType(sys::ButtonType::Custom);
    button->setFrame(frame);
    button->setTitle(caption);
    button->setTitleColor(text);
    button->titleLabel()->setFont(sys::Font::system(14));
    button->setBackgroundColor(background);
    button->layer().cornerRadius = 4;
    return button;
}

// The button gets a weak owner both as target and inside the handler. The screen holds its
// buttons, so a strong reference here would close a cycle and keep the screen alive; a tap after
// the screen has gone does nothing.
template <class Screen>
void onTap(const std::shared_ptr<sys::Button>& button, const std::weak_ptr<Screen>& weakOwner,
           void (Screen::*action)()) {
    button->addTarget(weakOwner, sys::ControlEvent::TouchUpInside,
                      [weakOwner, action](sys::Control&) {
                          if (const auto owner = weakOwner.lock()) ((*owner).*action)();
                      });
}

}  // namespace

// The picture over the goods' texts and buttons, under the goddess's avatar and comment.
std::vector<sys::ViewPtr> GoodsDetailForMensVC::build(sys::Object* owner) {
    const sys::Rect screen = sys::Screen::main().bounds();
    const double width = screen.width();
    auto root = std::make_shared<sys::View>(screen);
    root->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);

    auto header = std::make_shared<sys::View>(sys::Rect{0, 0, width, kMensHeaderHeight});
    header->setBackgroundColor(sys::Color::whiteColor());
    header->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    root->addSubview(header);
    auto avatar = std::make_shared<sys::ImageView>(sys::Rect{10, 10, 40, 40});
    avatar->layer().cornerRadius = 20;
    avatar->setClipsToBounds(true);
    header->addSubview(avatar);
    auto comment = std::make_shared<sys::Label>(sys::Rect{60, 8, width - 70, 44});
    comment->setFont(sys::Font::system(13));
    comment->setTextColor(sys::Color::white(0.3));
    comment->setNumberOfLines(2);
    header->addSubview(comment);

    auto goods = std::make_shared<sys::View>(
        sys::Rect{0, kMensHeaderHeight, width, screen.height() - kMensHeaderHeight});
    goods->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    root->addSubview(goods);
    auto picture = std::make_shared<sys::ImageView>(sys::Rect{10, 5, width - 20, width - 20});
    picture->setContentMode(sys::ContentMode::ScaleAspectFill);
    picture->setBackgroundColor(sys::Color::whiteColor());
    goods->addSubview(picture);
    auto soldOut = std::make_shared<sys::ImageView>(sys::Image::named("goods_sold_out"));
    // Centred on the picture, so it has to come after the picture's frame is set. It stays hidden
    // until refreshGoodsInfoView() finds the goods off the shelf or without a purchase link.
    soldOut->setCenter(picture->center());
    soldOut->setHidden(true);
    goods->addSubview(soldOut);
    // The texts and buttons hang below a square picture. On a screen 320 wide the picture is 300
    // high and ends at 305, so the price starts at 312 and the buttons at 378.
    const double textTop = picture->frame().maxY() + 7;
    auto price = std::make_shared<sys::Label>(sys::Rect{10, textTop, 120, 22});
    price->setFont(sys::Font::boldSystem(17));
    price->setTextColor(goods_palette::kPink);
    goods->addSubview(price);
    auto size = std::make_shared<sys::Label>(sys::Rect{130, textTop, width - 140, 22});
    size->setTextAlignment(sys::TextAlignment::Right);
    goods->addSubview(size);
    auto title = std::make_shared<sys::Label>(sys::Rect{10, textTop + 24, width - 20, 34});
    title->setNumberOfLines(2);
    goods->addSubview(title);
    const double buttonsTop = textTop + 66;
    auto fav = sys::Button::withType(sys::ButtonType::Custom);
    fav->setFrame({10, buttonsTop, 40, 40});
    goods->addSubview(fav);
    auto similar = captionButton({58, buttonsTop, 80, 40}, "找相似", sys::Color::whiteColor(),
                                 goods_palette::kPink);
    goods->addSubview(similar);
    auto share = captionButton({146, buttonsTop, 60, 40}, "分享", sys::Color::whiteColor(),
                               goods_palette::kDetailBlue);
    goods->addSubview(share);
    // Takes what the other buttons leave: on a width of 320 it is 96 wide, from 214 to 310, which
    // keeps the margin of 10 on the right.
    auto buy = captionButton({214, buttonsTop, width - 224, 40}, "去购买",
                             goods_palette::kDetailBlue, sys::Color::whiteColor());
    goods->addSubview(buy);

    // The builder gets its owner as a plain object, so the fields and taps are wired only when
    // that is this screen; another owner, or null, still gets the bare view. shared_from_this()
    // needs a screen already held by a shared_ptr, so the view must not be loaded from the
    // constructor.
    if (auto* screenOwner = dynamic_cast<GoodsDetailForMensVC*>(owner)) {
        screenOwner->imageView_ = picture;
        screenOwner->priceLabel_ = price;
        screenOwner->titleLabel_ = title;
        screenOwner->sizeLabel_ = size;
        screenOwner->buyButton_ = buy;
        screenOwner->soldOutIV_ = soldOut;
        screenOwner->favButton_ = fav;
        screenOwner->userInfoView_ = header;
        screenOwner->goodsView_ = goods;
        screenOwner->headerIV_ = avatar;
        screenOwner->detailLabel_ = comment;
        const std::weak_ptr<GoodsDetailForMensVC> weakOwner =
            std::static_pointer_cast<GoodsDetailForMensVC>(screenOwner->shared_from_this());
        onTap(fav, weakOwner, &GoodsDetailForMensVC::onClickFav);
        onTap(similar, weakOwner, &GoodsDetailForMensVC::onClickSimilar);
        onTap(share, weakOwner, &GoodsDetailForMensVC::onClickedShare);
        onTap(buy, weakOwner, &GoodsDetailForMensVC::onClickBuy);
    }
    return {root};
}

// The static local registers the builder once, at the first construction, and later screens skip
// it. That is early enough, because the base class is given just the nib's name here and the view
// is built afterwards.
GoodsDetailForMensVC::GoodsDetailForMensVC() : TNBaseViewController(kNibName) {
    [[maybe_unused]] static const bool registered =
        (sys::Nib::registerBuilder(kNibName, build), true);
    setHideNavigationBar(false);
}

// One panel for the whole process, null at first and shared by the screens of this class. It is
// returned by reference so that a caller can put a panel in its place.
std::shared_ptr<ShareView>& GoodsDetailForMensVC::sharePanel() {
    static std::shared_ptr<ShareView> panel;
    return panel;
}

// Counted for the process, not for a screen: imageviewTap() sets it to 1 together with the first
// kPictureEvent and sends no further event while it is not 0, also from a newly opened screen.
int& GoodsDetailForMensVC::pictureTapCount() {
    static int count = 0;
    return count;
}

// The basket view is a child of the window, not of this screen's view, so it would stay on display
// if it were not removed here.
GoodsDetailForMensVC::~GoodsDetailForMensVC() {
    if (favGoodsView_) favGoodsView_->removeFromSuperview();
}

// The navigation bar is made before the cart; refreshFavCountLabel() copes with that by counting a
// missing cart as 0.
void GoodsDetailForMensVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    initializeView();
    initializeData();
}

void GoodsDetailForMensVC::viewWillAppear(bool animated) {
    TNBaseViewController::viewWillAppear(animated);
    refreshFavCountLabel();
}

// Null both when nothing is on show and when the entry has no user. Callers that need an id turn
// either case into an empty string.
std::shared_ptr<UserInfo> GoodsDetailForMensVC::adviceGoddess() const {
    return currentItem_ ? currentItem_->user() : nullptr;
}

void GoodsDetailForMensVC::initializeView() {
    view()->setBackgroundColor(sys::Color::rgb255(240, 240, 240));
    createRightnavigationBar();

    const std::weak_ptr<GoodsDetailForMensVC> weakSelf = sys::sharedFrom(this);
    // Takes the recognizer as auto, so the same helper serves swipes and taps and hands back the
    // concrete type. The action is reached through a weak reference, since the screen's own views
    // hold the recognizers.
    const auto gesture = [weakSelf](auto recognizer,
                                    void (GoodsDetailForMensVC::*action)(sys::GestureRecognizer&)) {
        recognizer->addTarget(weakSelf, [weakSelf, action](sys::GestureRecognizer& sender) {
            if (const auto self = weakSelf.lock()) ((*self).*action)(sender);
        });
        return recognizer;
    };
    // As in UIKit, an image view takes no touches until this is switched on; without it neither
    // the swipes nor the tap would arrive.
    imageView_->setUserInteractionEnabled(true);
    auto left = std::make_shared<sys::SwipeGestureRecognizer>();
    left->setDirection(sys::SwipeDirectionLeft);
    imageView_->addGestureRecognizer(gesture(left, &GoodsDetailForMensVC::swipeLeft));
    auto right = std::make_shared<sys::SwipeGestureRecognizer>();
    right->setDirection(sys::SwipeDirectionRight);
    imageView_->addGestureRecognizer(gesture(right, &GoodsDetailForMensVC::swipeRight));
    imageView_->addGestureRecognizer(gesture(std::make_shared<sys::TapGestureRecognizer>(),
                                             &GoodsDetailForMensVC::imageviewTap));
    imageView_->setClipsToBounds(true);

    if (isHiddenUserinfoView_) {
        // The header collapses and the goods move up into its place.
        userInfoView_->setHidden(true);
        userInfoView_->setFrame({0, 0, userInfoView_->frame().width(), 0});
        sys::Rect goods = goodsView_->frame();
        goods.origin.y = 0;
        goodsView_->setFrame(goods);
        // Leaves playView_ null and the avatar without its tap. refreshGoodsInfoView() tests the
        // same flag before it calls refreshHeaderView(), which uses playView_ unchecked, so the
        // flag must be set before the view loads and stay as it is.
        return;
    }
    const double x = detailLabel_->frame().minX();
    // Lies over the comment's place and reaches to the header's right edge: with the comment at 60
    // and a width of 320 it is 260 wide. refreshHeaderView() shows one of the two at a time.
    playView_ = sys::View::make<RecordPlayView>(
        sys::Rect{x, 0, userInfoView_->frame().width() - x, userInfoView_->frame().height()});
    playView_->setHidden(true);
    userInfoView_->addSubview(playView_);
    headerIV_->setUserInteractionEnabled(true);
    headerIV_->addGestureRecognizer(
        gesture(std::make_shared<sys::TapGestureRecognizer>(), &GoodsDetailForMensVC::headerTap));
}

void GoodsDetailForMensVC::createRightnavigationBar() {
    const std::weak_ptr<GoodsDetailForMensVC> weakSelf = sys::sharedFrom(this);
    const BasketCountBar bar = BasketCountBar::install(*this, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickFavCount();
    });
    // Both parts are kept because refreshFavCountLabel() puts a BasketCountBar together from them
    // whenever the count changes.
    navRedIV_ = bar.redDot;
    favCountLabel_ = bar.countLabel;
    // The similar goods list changes the basket too, also after it has gone.
    sys::NotificationCenter::defaultCenter().addObserver(weakSelf, NOTI_GOODSSHOPINGCHANGED,
                                                         [weakSelf](const sys::Notification&) {
                                                             if (const auto self = weakSelf.lock())
                                                                 self->refreshFavCountLabel();
                                                         });
}

void GoodsDetailForMensVC::initializeData() {
    // A second call must not replace the cart, or the goods liked so far and the reference given
    // to the similar goods list would part from this screen.
    if (cart_) return;
    cart_ = std::make_shared<GoodsShoppingCart>();
    cart_->setShowBottomList(false);
    cart_->setDelegate(std::static_pointer_cast<GoodsShoppingCartDelegate>(sys::sharedFrom(this)));
    // The goods have to outlast the submit: requestChatWithGoddessOfType() reads them from the
    // cart later, once an adviser has been chosen on the sheet.
    cart_->setIsCleanCartWhenSubmit(false);
}

// ---- Loading and showing.

void GoodsDetailForMensVC::requestDataWithRequestManager(
    std::shared_ptr<GoodsDetailRequestManager> manager) {
    if (!manager) return;
    // Kept beyond this request, because likes go through the same manager. Until one has been
    // given, sendLike() does nothing.
    requestManager_ = std::move(manager);
    startloading();
    // Both callbacks reach the screen through the scope and stop when owner() gives nothing, so an
    // answer that comes too late touches no field.
    const ReplyScope scope(this);
    requestManager_->setLikeAnsweredListener([scope] {
        if (const auto self = scope.owner()) self->likeAnswered();
    });
    requestManager_->requestDataWithCompletionBlock([scope](bool success,
                                                            const RequestManager::Entries& list,
                                                            std::optional<sys::Error> error) {
        const auto self = scope.owner();
        if (!self) return;
        // Ends the loading display before the result is looked at, so a failure does not leave it
        // running. After a failure the entries shown before stay in place.
        self->endLoading();
        if (!success) {
            GlobalConfig::showAlertViewWithMessage(error ? error->domain : std::string(), 0);
            return;
        }
        self->displayArray_ = list;
        self->refreshViewOfRequestSuccess();
    });
}

void GoodsDetailForMensVC::loadFromSource(std::shared_ptr<GoodsDetailRequestManager> manager,
                                          const std::string& label) {
    // The source goes into the manager before the request starts. The manager must not be null
    // here, as it is used before requestDataWithRequestManager() makes its own check. The event is
    // logged without looking at the result.
    manager->setSourceID(goodsSourceID());
    manager->setSourceType(goodsSource());
    requestDataWithRequestManager(std::move(manager));
    TavikManager::addEventWithID("sp_1", label);
}

void GoodsDetailForMensVC::refreshViewOfRequestSuccess() {
    // An empty reply changes nothing on the screen, and front() below needs at least one entry.
    if (displayArray_.empty()) return;
    currentItem_ = displayArray_.front();
    currentIndex_ = 0;
    for (const auto& entry : displayArray_) {
        // Goods liked earlier go into the cart at once, so the basket count starts from what the
        // service reports: with two liked entries among five, those two are saved.
        if (entry->isFav()) cart_->saveGoods(entry->goods());
    }
    refreshGoodsInfoView();
    refreshFavCountLabel();
    // The size is tested first, so with one or two entries the question about the first showing is
    // not even asked.
    if (displayArray_.size() > 2 && GlobalConfig::isFirshShowIntroViewOfClass(className())) {
        showIntrolPanView();
    }
}

// The intro goes onto the root navigator's view instead of this screen's, so that it covers the
// navigation bar as well. Without a root navigator it is left out.
void GoodsDetailForMensVC::showIntrolPanView() {
    const auto navigator = AppDelegate::currentRootNavigator();
    if (!navigator) return;
    const sys::Rect bounds = navigator->view()->bounds();
    auto intro = sys::View::make<QYIntroView>(bounds);
    intro->setBackgroundColor(sys::Color::clear());
    auto dim = std::make_shared<sys::View>(intro->bounds());
    dim->setBackgroundColor(sys::Color::black().withAlpha(0.5));
    // The dimming layer lets touches through, so they reach the intro view beneath it.
    dim->setUserInteractionEnabled(false);
    intro->addSubview(dim);
    auto tip = std::make_shared<sys::ImageView>(sys::Image::named("intro_fav_01"));
    tip->setCenter({bounds.width() / 2, bounds.height() / 2});
    intro->addSubview(tip);
    navigator->view()->addSubview(intro);
}

// Repaints the screen from currentItem_ and currentIndex_ without changing either, so it can be
// called again at will. Without goods it clears the texts; the like button and the header are
// refreshed in both cases.
void GoodsDetailForMensVC::refreshGoodsInfoView() {
    if (!currentItem_ || !currentItem_->goods()) {
        priceLabel_->setText("");
        titleLabel_->setText("");
        setTitle("");
    } else {
        const GoodsItem& goods = *currentItem_->goods();
        sys::setShowActivityIndicatorView(imageView_, true);
        sys::setImageWithURL(imageView_, goods.img());
        // At the last entry there is nothing to fetch: with three entries and index 2, next is 3
        // and fails the size test. That test has to stand before the access to displayArray_.
        const auto next = static_cast<std::size_t>(currentIndex_ + 1);
        if (next < displayArray_.size() && displayArray_[next]->goods()) {
            // The next picture waits in memory, so a swipe shows it at once.
            sys::ImageDownloader::shared().downloadImage(displayArray_[next]->goods()->img(),
                                                         sys::ImageDownloadOptions::CacheMemoryOnly,
                                                         nullptr);
        }
        setTitle("NO." + std::to_string(currentIndex_ + 1));
        priceLabel_->setText(GoodsDetailText::price(goods.price()));
        sys::AttributedString title(GlobalConfig::convertToString(sys::Value(goods.title())),
                                    sys::Font::system(12));
        title.setLineSpacing(2);
        titleLabel_->setAttributedText(title);
        // The label is reused from one entry to the next, and advice may be missing, so the old
        // text is cleared first. Otherwise the size advice of the previous goods would stay under
        // the new ones.
        sizeLabel_->setAttributedText(std::nullopt);
        sizeLabel_->setText("");
        if (const auto advice =
                GoodsDetailText::sizeAdvice(currentItem_->adjustSize(), currentItem_->sizeMsg())) {
            sizeLabel_->setAttributedText(*advice);
        }
        const bool buyable = TaokeManager::hasPurchaseLink(goods);
        // Either reason is enough: goods still on the shelf but without a purchase link are greyed
        // and marked sold out too. Just the colour changes, so the button still takes taps.
        const bool greyed = goods.soldType() == GoodsItem::kOffShelf || !buyable;
        buyButton_->setBackgroundColor(greyed ? goods_palette::kDisabledGrey
                                              : goods_palette::kDetailBlue);
        soldOutIV_->setHidden(!greyed);
    }
    refreshFavButton();
    if (!isHiddenUserinfoView_) refreshHeaderView();
}

void GoodsDetailForMensVC::refreshFavButton() {
    // Reads the flag of the entry, not the cart. Whoever changes isFav() on the entry on show has
    // to call this afterwards.
    const bool liked = currentItem_ && currentItem_->isFav();
    const auto image = sys::Image::named(liked ? "btn_fav_pink" : "btn_unfav_pink");
    favButton_->setImage(image, sys::ControlState::Normal);
    favButton_->setImage(image, sys::ControlState::Highlighted);
}

void GoodsDetailForMensVC::refreshHeaderView() {
    if (!currentItem_) {
        playView_->setHidden(true);
        detailLabel_->setHidden(true);
        return;
    }
    const auto& user = currentItem_->user();
    // An entry without a user yields an empty address, and the placeholder stands in for the
    // avatar.
    sys::setImageWithURL(headerIV_,
                         imageUrlAdjustWithType(user ? user->avatarUrl() : std::string(), 2),
                         sys::Image::named("placeHolder_header"));
    // A voice needs both an address and a positive length. With an address but a time of 0 the
    // written comment is shown instead.
    if (!currentItem_->voiceUrl().empty() && currentItem_->voiceTime() > 0) {
        playView_->setHidden(false);
        playView_->setFilepath(currentItem_->voiceUrl());
        playView_->setTime(std::to_string(currentItem_->voiceTime()));
        detailLabel_->setHidden(true);
    } else {
        playView_->setHidden(true);
        detailLabel_->setHidden(false);
        detailLabel_->setText(currentItem_->describeContent());
    }
}

void GoodsDetailForMensVC::refreshFavCountLabel() {
    // The label exists once createRightnavigationBar() has run; before that there is nothing to
    // update.
    if (!favCountLabel_) return;
    BasketCountBar{navRedIV_, favCountLabel_}.show(cart_ ? cart_->goodsCountOfShoppingCart() : 0);
}

// ---- Actions.

void GoodsDetailForMensVC::swipeLeft(sys::GestureRecognizer& recognizer) {
    // Acts on the Ended state alone, so a gesture that reports several states moves on by one
    // entry.
    if (recognizer.state() == sys::GestureRecognizerState::Ended) pushToNextItemAnimation(true);
}

void GoodsDetailForMensVC::swipeRight(sys::GestureRecognizer& recognizer) {
    if (recognizer.state() == sys::GestureRecognizerState::Ended) backToPrevItem();
}

void GoodsDetailForMensVC::imageviewTap(sys::GestureRecognizer& recognizer) {
    if (recognizer.state() != sys::GestureRecognizerState::Ended) return;
    if (pictureTapCount() == 0 && UserCenter::currentUserGender() == kMensDetailGender) {
        TavikManager::addEventWithID(kPictureEvent);
        pictureTapCount() = 1;
    }
    if (currentItem_ && currentItem_->goods()) {
        QYImageTextView::showForGoods(navigationController(), currentItem_->goods()->gid());
    }
}

void GoodsDetailForMensVC::headerTap(sys::GestureRecognizer& recognizer) {
    if (recognizer.state() != sys::GestureRecognizerState::Ended || !currentItem_) return;
    const auto& user = currentItem_->user();
    const auto navigator = navigationController();
    // A user without an id has no page to open, and without a navigator there is nowhere to push
    // it, so the tap is dropped quietly.
    if (!user || user->userID().empty() || !navigator) return;
    navigator->pushViewController(UserProfileVC::pageOfUser(user->userID(), true), true);
}

void GoodsDetailForMensVC::onClickFav() {
    if (!currentItem_) return;
    // The entry and its goods are captured now, because another entry may be on show when the
    // answer comes; the flag must go to the one that was tapped. Here the flag changes after
    // success, so a refusal has nothing to undo, unlike in goodsSelected().
    const auto entry = currentItem_;
    const auto goods = entry->goods();
    const ReplyScope scope(this);
    if (entry->isFav()) {
        removeGoodsFromFav(goods, [scope, entry, goods](bool success) {
            const auto self = scope.owner();
            if (!self || !success) return;
            entry->setIsFav(false);
            self->removeGoodsFromFavSuccess(goods);
        });
        return;
    }
    const auto goddess = adviceGoddess();
    addGoodsToFav(goods, goddess ? goddess->userID() : std::string(),
                  [scope, entry, goods](bool success) {
                      const auto self = scope.owner();
                      if (!self || !success) return;
                      entry->setIsFav(true);
                      self->addGoodsToFavSuccess(goods);
                  });
}

void GoodsDetailForMensVC::addGoodsToFavSuccess(const std::shared_ptr<GoodsItem>& goods) {
    refreshFavButton();
    // The flight takes the picture on show, so it must start before the next line brings in the
    // next entry. The switch runs without a slide, leaving the flight as the one movement. With
    // three entries, a like at index 0 leads to index 1; at index 2 the entry stays and the
    // message about the last one appears.
    animatonOfFavWithImage(imageView_->image(), [] {});
    pushToNextItemAnimation(false);
    cart_->saveGoods(goods);
    refreshFavCountLabel();
}

void GoodsDetailForMensVC::removeGoodsFromFavSuccess(const std::shared_ptr<GoodsItem>& goods) {
    refreshFavButton();
    // Unlike after a like, the screen stays on the same entry, so he can like it again.
    cart_->removeGoods(goods);
    refreshFavCountLabel();
}

void GoodsDetailForMensVC::addGoodsToFav(const std::shared_ptr<GoodsItem>& goods,
                                         const std::string& goddessID, LikeBlock successBlock) {
    sendLike(goods, goddessID, true, std::move(successBlock));
}

void GoodsDetailForMensVC::removeGoodsFromFav(const std::shared_ptr<GoodsItem>& goods,
                                              LikeBlock successBlock) {
    const auto goddess = adviceGoddess();
    sendLike(goods, goddess ? goddess->userID() : std::string(), false, std::move(successBlock));
}

void GoodsDetailForMensVC::sendLike(const std::shared_ptr<GoodsItem>& goods,
                                    const std::string& goddessID, bool like,
                                    LikeBlock successBlock) {
    // Returns before startloading(), since without a manager no answer would come to end the
    // loading. The block is not called in this case.
    if (!requestManager_) return;
    startloading();
    const ReplyScope scope(this);
    // The failure message is shown here for every kind of like, so the callers' blocks have no
    // need to. They run on failure too, and so have to look at success before they change the
    // cart.
    auto answered = [scope, successBlock](bool success) {
        const auto self = scope.owner();
        if (!self) return;
        self->endLoading();
        if (!success) GlobalConfig::showAlertViewWithMessage(kRequestFailed, 0);
        if (successBlock) successBlock(success);
    };
    requestManager_->likeOrUnlike(goods, goddessID, like, std::move(answered));
}

int GoodsDetailForMensVC::likesOnTheirWay() const {
    return requestManager_ ? requestManager_->likesOnTheirWay() : 0;
}

void GoodsDetailForMensVC::onClickBuy() {
    if (!currentItem_ || !currentItem_->goods()) return;
    const GoodsItem& goods = *currentItem_->goods();
    // Notes whose advice and which source led to the purchase. Without a goddess the user id is
    // empty and the purchase still goes ahead.
    auto record = std::make_shared<TJGoodsItem>();
    const auto goddess = adviceGoddess();
    record->setUserID(goddess ? goddess->userID() : std::string());
    record->setGid(goods.gid());
    record->setSource(goodsSource());
    record->setDetailID(goodsSourceID());
    tkmanager_ = TaokeManager::buyGoods(goods, record, sys::sharedFrom(this), true);
}

void GoodsDetailForMensVC::onClickedShare() {
    if (!currentItem_ || !currentItem_->goods()) return;
    // The panel is shared by the process and can outlive this screen, so its handler holds a weak
    // reference. The goods and the picture are read when a target is chosen, not when the panel
    // opens, which is why currentItem_ is checked a second time inside.
    const std::weak_ptr<GoodsDetailForMensVC> weakSelf = sys::sharedFrom(this);
    GoodsShare::openPanel(sharePanel(), view(), [weakSelf](std::int64_t tag) {
        const auto self = weakSelf.lock();
        if (!self || !self->currentItem_ || !self->currentItem_->goods()) return;
        GoodsShare::shareGoods(tag, *self->currentItem_->goods(), self->imageView_->image(),
                               nullptr);
    });
}

void GoodsDetailForMensVC::onClickSimilar() {
    const auto navigator = navigationController();
    if (!currentItem_ || !currentItem_->goods() || !navigator) return;
    auto similar = sys::ViewController::make<GoodsSimilarListVC>();
    similar->setGoddess(adviceGoddess());
    similar->setGid(currentItem_->goods()->gid());
    // The list works on this very cart and, below, on the same request manager, so a like made
    // there counts in this basket; the notification observed in createRightnavigationBar() brings
    // the count here.
    similar->setCart(cart_);
    similar->setDelegate(std::static_pointer_cast<GoodsSimilarVCDelegate>(sys::sharedFrom(this)));
    similar->setRequestManager(requestManager_);
    navigator->pushViewController(similar, true);
}

// ---- Browsing.

void GoodsDetailForMensVC::pushToNextItemAnimation(bool animated) {
    if (displayArray_.empty()) return;
    // At the end the index stays put: with three entries and index 2, 2 + 1 equals the size. A
    // list of one entry gives no message, as there was nothing to browse.
    if (static_cast<std::size_t>(currentIndex_ + 1) == displayArray_.size()) {
        if (displayArray_.size() > 1) GlobalConfig::showAlertViewWithMessage(kLastOne, 0);
        return;
    }
    // The old picture is copied for the slide before the index moves. The refresh below then fills
    // the view underneath, so the copy slides away and uncovers the next goods.
    if (animated) animationWithImage(imageView_->image(), 0, kNextGoods);
    ++currentIndex_;
    currentItem_ = displayArray_[static_cast<std::size_t>(currentIndex_)];
    refreshGoodsInfoView();
}

void GoodsDetailForMensVC::backToPrevItem() {
    // Covers the empty list as well as the first entry, so the access at currentIndex_ - 1 stays
    // in range.
    if (currentIndex_ <= 0) return;
    const auto& previous = displayArray_[static_cast<std::size_t>(currentIndex_ - 1)];
    const std::string url = previous->goods() ? previous->goods()->img() : std::string();
    // Going back runs the other way round from going on: the previous picture slides in over the
    // current one, and the index changes only after kBackDelay. The picture is looked up in memory
    // alone, without a download.
    animationWithImage(sys::ImageCache::shared().imageFromMemoryCache(url), 0, kPreviousGoods);
    // The switch is the screen's alone: nothing to do once it is gone.
    const std::weak_ptr<GoodsDetailForMensVC> weakSelf = sys::sharedFrom(this);
    postAfterInSession(kBackDelay, [weakSelf] {
        const auto self = weakSelf.lock();
        // Checked again because the index may have changed during the delay; a newly loaded list,
        // for example, sets it back to 0.
        if (!self || self->currentIndex_ <= 0) return;
        --self->currentIndex_;
        self->currentItem_ = self->displayArray_[static_cast<std::size_t>(self->currentIndex_)];
        self->refreshGoodsInfoView();
    });
}

void GoodsDetailForMensVC::animationWithImage(sys::ImagePtr image, std::int64_t,
                                              std::int64_t subDirection) {
    const auto root = view();
    // Touches are off for the whole view while the copy slides, so no second swipe can start a
    // slide on top of this one. The completion switches them on again.
    root->setUserInteractionEnabled(false);
    auto copy = std::make_shared<sys::ImageView>(imageView_->frame());
    copy->setImage(std::move(image));
    copy->setContentMode(sys::ContentMode::ScaleAspectFill);
    copy->setClipsToBounds(true);
    // The copy goes into the picture's own parent, because its frame was taken in that parent's
    // coordinates, and above the picture, so that it hides the change beneath.
    imageView_->superview()->insertSubviewAbove(copy, imageView_.get());
    const double width = root->frame().width();
    const bool previous = subDirection == kPreviousGoods;
    // The previous picture starts one screen width to the left and ends on the picture's place: at
    // a width of 320 and an x of 10 it runs from -310 to 10. The next one does the reverse, with
    // the old picture leaving from 10 to -310.
    if (previous) {
        sys::Rect start = copy->frame();
        start.origin.x -= width;
        copy->setFrame(start);
    }
    const std::weak_ptr<sys::View> weakRoot = root;
    sys::Animation::animateWithSpring(
        kSlideSeconds, 0, previous ? 0.6 : 1.0, 1.0, sys::AnimationOptionCurveEaseOut,
        [copy, width, previous] {
            sys::Rect moved = copy->frame();
            moved.origin.x += previous ? width : -width;
            copy->setFrame(moved);
        },
        inSession([copy, weakRoot](bool) {
            copy->removeFromSuperview();
            if (const auto view = weakRoot.lock()) view->setUserInteractionEnabled(true);
        }));
}

void GoodsDetailForMensVC::animatonOfFavWithImage(sys::ImagePtr image,
                                                  std::function<void()> completion) {
    // Without a window there is nothing to fly across, so the completion runs at once. This comes
    // before touches are switched off, as no animation would switch them on again.
    const auto window = appKeyWindow();
    if (!window) {
        if (completion) completion();
        return;
    }
    const auto root = view();
    root->setUserInteractionEnabled(false);
    // The picture's frame is converted to window coordinates, because the flying copy is a child
    // of the window. There it can pass over the navigation bar on its way to the basket count,
    // shrinking to nothing at 300, 40.
    auto flying = std::make_shared<sys::ImageView>(
        imageView_->superview()->convertRect(imageView_->frame(), window.get()));
    flying->setImage(std::move(image));
    flying->setContentMode(sys::ContentMode::ScaleAspectFill);
    flying->setClipsToBounds(true);
    window->addSubview(flying);
    const std::weak_ptr<sys::View> weakRoot = root;
    sys::Animation::animate(
        kFlightSeconds, [flying] { flying->setFrame(kBasketInWindow); },
        inSession([flying, weakRoot, completion = std::move(completion)](bool) {
            // The view is held weakly and may be gone by now, but the flying copy belongs to the
            // window and has to be removed in either case.
            if (const auto view = weakRoot.lock()) view->setUserInteractionEnabled(true);
            flying->removeFromSuperview();
            if (completion) completion();
        }));
}

// ---- Advice on the liked goods.

void GoodsDetailForMensVC::onClickFavCount() {
    const auto list = cart_->shoppingCartList();
    if (list.empty()) {
        GlobalConfig::showAlertViewWithMessage(kLikeOneFirst, 0);
        return;
    }
    if (!favGoodsView_) {
        const auto window = appKeyWindow();
        if (!window) return;
        sys::Rect frame = window->bounds();
        // Starts one full window height down, just out of sight: in a window 568 high its top is
        // at 568. viewShow() below then brings it up.
        frame.origin.y += frame.height();
        favGoodsView_ = sys::View::make<GoodsSelectView>(frame, list);
        favGoodsView_->setDireciton(QYAnimationView::kUp);
        // The goddess of the entry on show at the first opening, for the screen's life.
        const auto goddess = adviceGoddess();
        favGoodsView_->setGoddessUid(goddess ? goddess->userID() : std::string());
        favGoodsView_->setDelegate(
            std::static_pointer_cast<GoodsSelectViewDelegate>(sys::sharedFrom(this)));
        window->addSubview(favGoodsView_);
    } else {
        // The view is made once and reused, so it needs the current list; likes may have come and
        // gone since it was last open.
        favGoodsView_->setDataArray(list);
    }
    favGoodsView_->viewShow(true, true);
}

void GoodsDetailForMensVC::hideFavGoodsView() {
    if (favGoodsView_) favGoodsView_->viewShow(false, true);
}

void GoodsDetailForMensVC::goodsSelected(const std::shared_ptr<GoodsItem>& goods) {
    if (!goods) return;
    // The tick has already changed when this is called, so isSel() tells what he wants now. The
    // value is captured, because the answer must be judged by this tap even if the tick changes
    // again in between.
    const bool liked = goods->isSel();
    const ReplyScope scope(this);
    const auto answered = [scope, goods, liked](bool success) {
        const auto self = scope.owner();
        if (!self) return;
        if (!success) {
            // Refused: the tick and the like button go back to what the service holds.
            goods->setIsSel(!liked);
            if (self->favGoodsView_) self->favGoodsView_->collectionView()->reloadData();
            self->showLiked(goods, !liked);
            return;
        }
        // The cart waits for the service's consent, although the tick and the like button already
        // show the new state.
        if (liked) {
            self->cart_->saveGoods(goods);
        } else {
            self->cart_->removeGoods(goods);
        }
        self->refreshFavCountLabel();
    };
    if (liked) {
        const auto goddess = adviceGoddess();
        addGoodsToFav(goods, goddess ? goddess->userID() : std::string(), answered);
    } else {
        removeGoodsFromFav(goods, answered);
    }
    showLiked(goods, liked);
}

void GoodsDetailForMensVC::showLiked(const std::shared_ptr<GoodsItem>& goods, bool liked) {
    for (const auto& entry : displayArray_) {
        // Compares with isEqual() rather than by pointer, since the goods from the basket view
        // need not be the object an entry holds. The loop goes through the whole list, so several
        // entries with the same goods get the same flag.
        if (entry->goods() && entry->goods()->isEqual(*goods)) entry->setIsFav(liked);
    }
    refreshFavButton();
}

void GoodsDetailForMensVC::onClickGoddessAdvice() {
    // The cart answers through its delegate, which initializeData() set to this screen, so the
    // flow goes on in GoodsShoppingCartSubmit().
    cart_->submitShoppingCart();
}

void GoodsDetailForMensVC::GoodsShoppingCartSubmit(
    const std::vector<std::shared_ptr<GoodsItem>>& goods) {
    if (goods.empty()) {
        GlobalConfig::showAlertViewWithMessage(kNothingLiked, 0);
        return;
    }
    // The sheet's buttons hold the screen strongly, so it lives as long as they do, and a choice
    // still finds the cart with the liked goods.
    const auto self = sys::sharedFrom(this);
    const auto item = [self](const char* title, int red, int green, int blue, std::int64_t kind) {
        auto button = TNButtonItem::itemWithTitle(
            title, [self, kind] { self->requestChatWithGoddessOfType(kind); });
        button->setColor(sys::Color::rgb255(red, green, blue));
        return button;
    };
    const auto sheet = TNActionSheet::create(std::string(kAdviceTitle), nullptr, nullptr, nullptr,
                                             {item("求助作者", 253, 147, 189, kAskAuthor),
                                              item("求助我的女神", 252, 109, 165, kAskMyGoddess),
                                              item("求助搭配专家", 252, 72, 140, kAskExpert)});
    if (sheet) sheet->show();
}

void GoodsDetailForMensVC::requestChatWithGoddessOfType(std::int64_t kind) {
    // The basket view lies on the window and would cover the page or chat that follows, so it goes
    // first.
    hideFavGoodsView();
    const auto list = cart_->shoppingCartList();
    const std::string gids = GoodsItem::gidListOfGoodsArray(list);
    // His own goddess is picked on a further page, which gets the gids along; the other kinds go
    // straight to the service.
    if (kind == kAskMyGoddess) {
        auto goddesses = sys::ViewController::make<GoddessAdviceListVC>();
        goddesses->setUid(UserCenter::currentUserID());
        goddesses->setGids(gids);
        AppDelegate::pushOnRootNavigator(goddesses);
        return;
    }
    sendAdviceRequest(kind, gids, list.size());
}

void GoodsDetailForMensVC::sendAdviceRequest(std::int64_t kind, const std::string& gids,
                                             std::size_t count) {
    if (const auto window = appKeyWindow()) sys::ProgressHUD::showHUDAddedTo(window, true);
    const auto goddess = adviceGoddess();
    // Just a question to the author names a goddess. The other kinds send an empty uid, and so
    // does a question to the author when the entry has no user.
    const std::string uid = kind == kAskAuthor && goddess ? goddess->userID() : std::string();
    // The chat it opens is his: it opens also when this screen is gone, and for nobody once
    // his session has ended (the engine and the alerts keep to the session).
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kAdvicePath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary(
            {{"token", UserCenter::currentUserAccessToken()}, {"uid", uid}, {"gids", gids}}),
        shared_from_this(),
        [gids, count](const auto&, const sys::Value& reply) {
            // The HUD sits on the key window, so it is taken down first in both answers, before an
            // alert or a chat appears.
            hideKeyWindowHUDs();
            const TNDataWrapper data =
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
            const std::string message = data.getStringForKey("msg");
            // A status other than "1" ends the request without a chat; the alert shows the
            // service's message and offers the way to his own profile.
            if (data.getStringForKey("user_status") != "1") {
                std::make_shared<sys::AlertView>(
                    "", message, sys::AlertButton{"取消", {}},
                    std::vector<sys::AlertButton>{{"前往", openOwnProfile}})
                    ->show();
                return;
            }
            auto advising = std::make_shared<UserInfo>();
            advising->parseData(data);
            // An empty message opens the chat at once. Otherwise the message is put to him first,
            // and the chat opens if he agrees; cancelling sends nothing.
            if (message.empty()) {
                chatWithUser(advising, gids, count);
                return;
            }
            std::make_shared<sys::AlertView>(
                "", message, sys::AlertButton{"取消", {}},
                std::vector<sys::AlertButton>{
                    {"发起", [advising, gids, count] { chatWithUser(advising, gids, count); }}})
                ->show();
        },
        [](const auto&, const sys::Error& error) {
            hideKeyWindowHUDs();
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        });
}

void GoodsDetailForMensVC::openOwnProfile() {
    const std::int64_t gender = UserCenter::currentUserGender();
    // Goes on for the genders 0 and 1 and does nothing for others. The last argument of the page
    // is true for 0 and false for 1.
    if (gender != 0 && gender != kMensDetailGender) return;
    AppDelegate::pushOnRootNavigator(
        UserProfileVC::pageOfUser(UserCenter::currentUserID(), gender == 0));
}

void GoodsDetailForMensVC::chatWithUser(const std::shared_ptr<UserInfo>& goddess,
                                        const std::string& gids, std::size_t count) {
    if (!goddess) return;
    const auto chat = ChatPermission::chatWithUser(*goddess);
    // No chat means no message either, so the goods are not sent.
    if (!chat) return;
    // The count was taken together with the gids when the adviser was chosen, so text and list
    // agree even if the cart has changed since. Three goods give "我喜欢这3件,帮我选一下吧".
    sys::Dictionary goods{{"message", "我喜欢这" + std::to_string(count) + "件,帮我选一下吧"},
                          {"goods", gids}};
    // The message follows after kMessageDelay instead of at once, and the handler holds the chat
    // until then.
    postAfterInSession(kMessageDelay,
                       [chat, goods = std::move(goods)] { chat->sendGoodsFavMessage(goods); });
}
