/*
 * Builds the panel's view tree in code under a nib name, then finds the parts again by tag, wires
 * them up and runs them for one man at a time. afterInit must come before the rest: it loads the
 * tree, and initializeView adds the tab strip, the paged scroll view and three pages. Tab strip
 * and scroll view drive each other, through showPage one way and scrollViewDidEndDecelerating the
 * other. boyInfo_ is the shared state: until setBoyInfo stores a man, the report, pick, statistics
 * and header-tap paths open nothing. Parts may be null if the tree fails to load, hence the checks
 * before use.
 */
#include "homes/ChatToolsOfGoddessView.h"

#include "account/ReportVC.h"
#include "account/UserInfo.h"
#include "chat/ChatNotifications.h"
#include "goods/catalogue/GoodsOfBuyListVC.h"
#include "goods/detail/GoodsShoppingCartOfChat.h"
#include "homes/GoddessFansDressroomVC.h"
#include "homes/GoddessPhotosView.h"
#include "homes/GoddessStatisticView.h"
#include "homes/GoddessToolsView.h"
#include "homes/UserProfileVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "shell/AppDelegate.h"
#include "ui/GlobalConfig.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/QYSegmentModel.h"
#include "ui/QYSegmentView.h"
#include "wardrobe/GoddessDressRoomVC.h"

namespace {

// The builder below writes these numbers and afterInit looks views up by them, so each must stay
// unique within the tree. A view added with a number already in use could be returned in place of
// the intended one.
enum ToolsPanelTag : std::int64_t {
    kAlphaTag = 1,
    kSheetTag,
    kHeaderTag,
    kAvatarTag,
    kNameTag,
    kWeatherTag,
    kReportTag,
    kPickTag,
    kTabsTag,
    kPagesTag,
};

// Layout is worked out at 320 x 568 and adapts to other sizes through the autoresizing masks. At
// this size the sheet is 320 - 40 = 280 wide, the header spans y 20 to 110, the pick button 120 to
// 156, the tabs 166 to 216, and the pages take the remaining 352.
constexpr double kPanelWidth = 320;
constexpr double kPanelHeight = 568;
constexpr double kSheetX = 40;
constexpr double kSheetWidth = kPanelWidth - kSheetX;
constexpr double kHeaderTop = 20;
constexpr double kHeaderHeight = 90;
constexpr double kAvatarSize = 60;
constexpr double kTabsTop = 166;
constexpr double kTabsHeight = 50;
const sys::Color kToolsPink = sys::Color::rgb255(255, 100, 165);

std::shared_ptr<sys::Label> headerLabel(sys::Rect frame, double fontSize, std::int64_t tag) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setTag(tag);
    label->setFont(sys::Font::system(fontSize));
    label->setTextColor(sys::Color::whiteColor());
    return label;
}

// His header: the avatar, nickname, weather and the report button, on a pink band.
sys::ViewPtr buildHeader() {
    auto header = std::make_shared<sys::View>(sys::Rect{0, kHeaderTop, kSheetWidth, kHeaderHeight});
    header->setTag(kHeaderTag);
    header->setBackgroundColor(kToolsPink);
    header->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    auto avatar = std::make_shared<sys::ImageView>(sys::Rect{15, 15, kAvatarSize, kAvatarSize});
    avatar->setTag(kAvatarTag);
    avatar->setContentMode(sys::ContentMode::ScaleAspectFill);
    avatar->setClipsToBounds(true);
    header->addSubview(avatar);
    // Both labels run from x 90 to 210 (280 - 160 = 120 wide), which leaves 8 points before the
    // report button at 218.
    header->addSubview(headerLabel({90, 20, kSheetWidth - 160, 22}, 16, kNameTag));
    header->addSubview(headerLabel({90, 48, kSheetWidth - 160, 18}, 12, kWeatherTag));
    auto report = std::make_shared<sys::Button>(sys::Rect{kSheetWidth - 62, 17, 50, 26});
    report->setTag(kReportTag);
    report->setTitle(ChatToolsOfGoddessView::kReportTitle);
    report->setTitleColor(sys::Color::whiteColor());
    // With only the left margin flexible, the button keeps its size and its 12-point gap to the
    // right edge (280 - 218 - 50) when the header widens.
    report->setAutoresizingMask(sys::AutoresizingFlexibleLeftMargin);
    header->addSubview(report);
    return header;
}

// Returns only the root; callers reach everything else through tags. The order of addSubview
// matters: the dimming label goes in first so that the sheet lies above it.
std::vector<sys::ViewPtr> buildToolsPanel(sys::Object*) {
    auto root = std::make_shared<sys::View>(sys::Rect{0, 0, kPanelWidth, kPanelHeight});
    auto alpha = std::make_shared<sys::Label>(root->bounds());
    alpha->setTag(kAlphaTag);
    alpha->setBackgroundColor(sys::Color::black());
    // Stays hidden until viewDidApper fades it in.
    alpha->setHidden(true);
    alpha->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);
    root->addSubview(alpha);

    auto sheet = std::make_shared<sys::View>(sys::Rect{kSheetX, 0, kSheetWidth, kPanelHeight});
    sheet->setTag(kSheetTag);
    sheet->setBackgroundColor(sys::Color::whiteColor());
    // The left margin is not flexible, so the strip of 40 points beside the sheet keeps its width
    // and the sheet takes up the change: a root 375 wide gives a sheet of 335. A touch on that
    // strip closes the panel.
    sheet->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);
    sheet->addSubview(buildHeader());

    auto pick = std::make_shared<sys::Button>(sys::Rect{15, 120, kSheetWidth - 30, 36});
    pick->setTag(kPickTag);
    pick->setTitle(ChatToolsOfGoddessView::kPickTitle);
    pick->setTitleColor(sys::Color::whiteColor());
    pick->setBackgroundColor(kToolsPink);
    pick->layer().cornerRadius = 4;
    pick->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    sheet->addSubview(pick);

    auto tabs = std::make_shared<sys::View>(sys::Rect{0, kTabsTop, kSheetWidth, kTabsHeight});
    tabs->setTag(kTabsTag);
    tabs->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    sheet->addSubview(tabs);
    const double pagesTop = kTabsTop + kTabsHeight;
    auto pages =
        std::make_shared<sys::View>(sys::Rect{0, pagesTop, kSheetWidth, kPanelHeight - pagesTop});
    pages->setTag(kPagesTag);
    pages->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);
    sheet->addSubview(pages);
    root->addSubview(sheet);
    return {root};
}

// Registers the builder during static initialization, so that loadFilling can find it by name
// later. The comma expression drops the result of the call and yields true, which gives the
// constant its value.
[[maybe_unused]] const bool toolsPanelNibRegistered =
    (sys::Nib::registerBuilder(ChatToolsOfGoddessView::kNibName, buildToolsPanel), true);

std::shared_ptr<QYSegmentModel> tab(const char* title, const char* icon, const char* selected) {
    auto model = std::make_shared<QYSegmentModel>();
    model->title = title;
    model->icon = icon;
    model->icon_h = selected;
    return model;
}

}  // namespace

ChatToolsOfGoddessView::ChatToolsOfGoddessView(sys::Rect frame) : QYAnimationView(frame) {}

// Runs after construction because the set-up calls sys::sharedFrom(this), which needs an object
// already owned by a shared_ptr. If the tree doesn't load, it stops here with every view pointer
// still empty.
void ChatToolsOfGoddessView::afterInit() {
    QYAnimationView::afterInit();
    const sys::ViewPtr root = sys::Nib::loadFilling(kNibName, *this);
    if (!root) return;
    // These members are weak: the view tree owns the views, and each accessor locks on demand. A
    // cast to the wrong type leaves the member empty, so a tag's view type in the builder must
    // match the type asked for here.
    alphaView_ = std::dynamic_pointer_cast<sys::Label>(root->viewWithTag(kAlphaTag));
    displayView_ = root->viewWithTag(kSheetTag);
    headerIV_ = std::dynamic_pointer_cast<sys::ImageView>(root->viewWithTag(kAvatarTag));
    nameLabel_ = std::dynamic_pointer_cast<sys::Label>(root->viewWithTag(kNameTag));
    weatherLabel_ = std::dynamic_pointer_cast<sys::Label>(root->viewWithTag(kWeatherTag));
    reportButton_ = std::dynamic_pointer_cast<sys::Button>(root->viewWithTag(kReportTag));
    pickButton_ = std::dynamic_pointer_cast<sys::Button>(root->viewWithTag(kPickTag));
    toolsView_ = root->viewWithTag(kTabsTag);
    toolsDisplayView_ = root->viewWithTag(kPagesTag);
    // Has to follow the lookups above, since it reads the buttons and containers they found.
    initializeView();
    initializeData();
}

void ChatToolsOfGoddessView::initializeView() {
    if (const auto avatar = headerIV()) {
        avatar->layer().borderWidth = 5.0;
        avatar->layer().borderColor = sys::Color::whiteColor();
        avatar->setImage(sys::Image::named("placeHolder_header"));
    }
    // The callbacks below are stored in views that the panel itself owns. Capturing a strong
    // pointer would form a cycle and keep the panel alive, so they hold a weak one and do nothing
    // once it is gone.
    const std::weak_ptr<ChatToolsOfGoddessView> weakSelf = sys::sharedFrom(this);
    const auto connect = [&](const std::shared_ptr<sys::Button>& button,
                             void (ChatToolsOfGoddessView::*action)()) {
        if (!button) return;
        button->addAction(sys::ControlEvent::TouchUpInside, [weakSelf, action](sys::Control&) {
            if (const auto self = weakSelf.lock()) ((*self).*action)();
        });
    };
    if (const auto report = reportButton()) {
        // Half of the button's height of 26, which makes its ends fully round.
        report->layer().cornerRadius = 13.0;
        report->setClipsToBounds(true);
        report->layer().borderWidth = 1.0;
        report->layer().borderColor = sys::Color::rgb255(197, 197, 197);
        connect(report, &ChatToolsOfGoddessView::onClickReportButton);
    }
    connect(pickButton(), &ChatToolsOfGoddessView::selectGoodsAtSystemGoodsList);

    const auto tabs = toolsView_.lock();
    const auto pages = toolsDisplayView_.lock();
    // Without both containers there are no segment view, scroll view or pages; later methods test
    // those members for null.
    if (!tabs || !pages) return;
    segmentView_ = sys::Object::make<QYSegmentView>(tabs->bounds());
    segmentView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    segmentView_->setSegmentArray({tab("工具", "icon_tools_01", "icon_tools_01_h"),
                                   tab("相册", "icon_tools_02", "icon_tools_02_h"),
                                   tab("统计", "icon_tools_03", "icon_tools_03_h")});
    segmentView_->setBlock([weakSelf](std::int64_t index) {
        if (const auto self = weakSelf.lock()) self->showPage(index);
    });
    tabs->addSubview(segmentView_);

    // Page geometry is taken once from the bounds at this moment. With a width of 280 the content
    // is 840 wide and the pages start at x 0, 280 and 560. Content height equals the view's
    // height, so paging is horizontal only. The number 3 and the page order must match the tabs
    // above.
    const sys::Rect area = pages->bounds();
    scrollView_ = sys::Object::make<sys::ScrollView>(area);
    scrollView_->setContentSize({3 * area.width(), area.height()});
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setDelegate(
        std::static_pointer_cast<sys::ScrollViewDelegate>(sys::sharedFrom(this)));
    pages->addSubview(scrollView_);
    const auto page = [&](int index) {
        return sys::Rect{index * area.width(), 0, area.width(), area.height()};
    };
    goddessToolsView_ = sys::Object::make<GoddessToolsView>(page(0));
    photoView_ = sys::Object::make<GoddessPhotosView>(page(1));
    staView_ = sys::Object::make<GoddessStatisticView>(page(2));
    staView_->setBlock([weakSelf](std::int64_t index) {
        if (const auto self = weakSelf.lock()) self->openStatistic(index);
    });
    scrollView_->addSubview(goddessToolsView_);
    scrollView_->addSubview(photoView_);
    scrollView_->addSubview(staView_);
}

void ChatToolsOfGoddessView::initializeData() {
    const std::weak_ptr<ChatToolsOfGoddessView> weakSelf = sys::sharedFrom(this);
    // The notification's content is ignored, so any post under this name closes the panel, whoever
    // sent it. The weak capture keeps the notification centre from extending the panel's life.
    sys::NotificationCenter::defaultCenter().addObserver(weakSelf, NOTI_TOOLS_SENDTOOLS,
                                                         [weakSelf](const sys::Notification&) {
                                                             if (const auto self = weakSelf.lock())
                                                                 self->sendActionSuccess();
                                                         });
}

// A null man is ignored and the previous one stays. A later man replaces the header texts and
// becomes the target of the report, pick and statistics actions, while the pages keep the first.
void ChatToolsOfGoddessView::setBoyInfo(std::shared_ptr<UserInfo> man) {
    if (!man) return;
    if (const auto avatar = headerIV(); avatar && !man->avatarUrl().empty()) {
        sys::setImageWithURL(avatar, imageUrlAdjustWithType(man->avatarUrl(), 2),
                             sys::Image::named("placeHolder_header"));
    }
    if (const auto name = nameLabel())
        name->setText(GlobalConfig::convertToString(sys::Value(man->nickName())));
    if (const auto weather = weatherLabel())
        weather->setText(GlobalConfig::convertToString(sys::Value(man->weather())));
    // Testing photoView_ is enough for all three pages, because initializeView creates them
    // together. The test needs the old boyInfo_, so the assignment must stay last; it also moves
    // from man, which is empty afterwards.
    if (!boyInfo_ && photoView_) {
        photoView_->setBoyInfo(man);
        goddessToolsView_->setBoyinfo(man);
        staView_->setBoyinfo(man);
    }
    boyInfo_ = std::move(man);
}

// Truncates instead of rounding: at width 280, an offset of 559 gives page 1 and 560 gives page 2.
// A missing or zero-width scroll view counts as page 0, which also avoids dividing by zero.
std::int64_t ChatToolsOfGoddessView::currentPage() const {
    const double width = scrollView_ ? scrollView_->bounds().width() : 0;
    if (width <= 0) return 0;
    return static_cast<std::int64_t>(scrollView_->contentOffset().x / width);
}

// Called when a tab is chosen. It jumps without animation, for example to x 560 for index 2 at
// width 280, and does nothing if that page is already showing.
void ChatToolsOfGoddessView::showPage(std::int64_t index) {
    if (!scrollView_ || index == currentPage()) return;
    scrollView_->setContentOffset({static_cast<double>(index) * scrollView_->bounds().width(), 0},
                                  false);
    if (photoView_) photoView_->resignTextField();
}

// The swipe counterpart of showPage: once paging has settled, the offset is a whole number of
// widths, so currentPage is exact and the tab strip can be matched to it.
void ChatToolsOfGoddessView::scrollViewDidEndDecelerating(sys::ScrollView&) {
    if (photoView_) photoView_->resignTextField();
    if (segmentView_) segmentView_->refreshSelectIndex(currentPage());
}

void ChatToolsOfGoddessView::viewDidApper(bool) {
    if (const auto alpha = alphaView()) {
        // Set to zero before the view is unhidden, so that the dimming starts from clear instead
        // of flashing at its former strength.
        alpha->setAlpha(0);
        alpha->setHidden(false);
        sys::Animation::animate(kDimSeconds, [alpha] { alpha->setAlpha(kDimmed); });
    }
    if (photoView_) photoView_->startAniamtion();
    // Statistics are requested again each time the panel appears, not just once.
    if (staView_) staView_->requestData();
}

void ChatToolsOfGoddessView::viewWillDisapper(bool) {
    // Dimming is removed at once, without a fade, before the panel leaves.
    if (const auto alpha = alphaView()) alpha->setHidden(true);
    if (photoView_) {
        photoView_->resignTextField();
        photoView_->stopAnimation();
    }
}

// Looks only at the first touch. On a panel 320 wide, x 30 falls left of the sheet and hides the
// panel, (100, 50) hits the header, and (100, 300) does nothing.
void ChatToolsOfGoddessView::touchesEnded(const std::vector<sys::Touch>& touches) {
    if (touches.empty()) return;
    const sys::Point point = touches.front().locationInView(this);
    const auto sheet = displayView();
    if (!sheet || !sheet->superview()) return;
    // A frame is expressed in its superview's coordinates, so it is converted from there to this
    // view before being compared with the touch point. The header check below does the same from
    // the sheet.
    if (!sheet->superview()->convertRect(sheet->frame(), this).contains(point)) {
        viewShow(false, true);
        return;
    }
    const auto avatar = headerIV();
    // The header is found as the avatar's parent, so wrapping the avatar in another container
    // would change the area that opens the profile.
    const auto header = avatar ? avatar->superview() : nullptr;
    if (!boyInfo_ || !header || !header->superview()) return;
    if (header->superview()->convertRect(header->frame(), this).contains(point)) {
        AppDelegate::pushOnRootNavigator(
            UserProfileVC::pageOfUser(boyInfo_->userID(), boyInfo_->gender() == 0));
    }
}

void ChatToolsOfGoddessView::onClickReportButton() {
    if (photoView_) photoView_->resignTextField();
    if (!boyInfo_) return;
    auto report = sys::ViewController::make<ReportVC>();
    report->setBeReportUserID(boyInfo_->userID());
    AppDelegate::pushOnRootNavigator(report);
}

void ChatToolsOfGoddessView::selectGoodsAtSystemGoodsList() {
    if (!boyInfo_) return;
    auto& cart = GoodsShoppingCartOfChat::sharedInstance();
    // The cart is a single shared instance, so it is readied for this man before the hub that uses
    // it is created and shown.
    cart.preparePickingFor(boyInfo_, delegate_);
    // The pointer handed over next aliases an empty shared_ptr: it has no reference count and
    // never deletes the cart. For the same reason a weak_ptr made from it would already be
    // expired.
    auto hub = sys::ViewController::make<GoddessDressRoomVC>();
    // The process's chat cart, held without owning it.
    hub->setCart(std::shared_ptr<GoodsShoppingCart>(std::shared_ptr<void>(), &cart));
    hub->setBoyInfo(boyInfo_);
    hub->setIsShowExtend(true);
    AppDelegate::pushOnRootNavigator(hub);
}

// The index comes from the statistics page: 0 opens his purchases, 1 his fitting room, and other
// values are ignored.
void ChatToolsOfGoddessView::openStatistic(std::int64_t index) {
    if (!boyInfo_) return;
    if (index == 0) {
        auto purchases = sys::ViewController::make<GoodsOfBuyListVC>();
        purchases->setUid(boyInfo_->userID());
        AppDelegate::pushOnRootNavigator(purchases);
    } else if (index == 1) {
        auto fittingRoom = sys::ViewController::make<GoddessFansDressroomVC>();
        fittingRoom->setUid(boyInfo_->userID());
        AppDelegate::pushOnRootNavigator(fittingRoom);
    }
}
