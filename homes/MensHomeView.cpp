/*
 * Builds a man's side panel: a header with avatar, name and counters above a short menu. Once the
 * object is constructed, afterInit lays out the views, subscribes to user-info changes and runs
 * the first update; later updates come from that notification or from the panel being about to
 * appear. An update has two halves: refreshView paints what the signed-in user's record already
 * holds, and requestData fetches the counters, which showCounters writes when the reply arrives.
 * Taps on the header and the menu push their screens through SidePanelRow. If the header could not
 * be built, the painting methods do nothing and the menu still works.
 */
#include "homes/MensHomeView.h"

#include "account/ReplyScope.h"

#include "account/Constellation.h"
#include "account/PersonalInfoModificationVC.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "goods/catalogue/GoodsOfBuyListVC.h"
#include "homes/CounterText.h"
#include "homes/MensGoddessVC.h"
#include "homes/SidePanelRow.h"
#include "homes/UserProfileVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "shell/TavikManager.h"
#include "ui/GlobalConfig.h"
#include "ui/NSString_ImageAdjust.h"

namespace {

// buildHeader puts these tags on the subviews and initializeView finds them again by the same
// values, so they must stay distinct within the header. kGoddessCountTag marks the label kept as
// clothesrackLabel_.
constexpr std::int64_t kHeaderIVTag = 201;
constexpr std::int64_t kConstellationTag = 202;
constexpr std::int64_t kNameTag = 203;
constexpr std::int64_t kInfoTag = 204;
constexpr std::int64_t kGoddessCountTag = 205;
constexpr std::int64_t kBuyCountTag = 206;
constexpr std::int64_t kExitTag = 207;
constexpr double kMensHeaderWidth = 260;
constexpr double kMensIconX = 29;

struct MensMenuRow {
    const char* title;
    const char* icon;
};
// The order is tied to the switch in didSelectRowAtIndexPath, which knows the rows only by number:
// moving an entry here without moving its case opens the wrong screen. An entry missing from the
// list would leave null title and icon pointers in its place.
constexpr MensMenuRow kMensRows[MensHomeView::kRowCount] = {
    {"邀请好友", "item_tool_people"},
    {"关于drapolix", "item_tool_config"},
    {"喜欢，赏个好评！", "item_tool_perfect"},
    {"设置", "item_tool_app"},
};

std::shared_ptr<sys::Label> mensWhiteLabel(sys::Rect frame, double fontSize) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setFont(sys::Font::system(fontSize));
    label->setTextColor(sys::Color::whiteColor());
    return label;
}

std::shared_ptr<sys::Label> counterLabel(sys::Rect frame, std::int64_t tag) {
    auto label = mensWhiteLabel(frame, 13);
    label->setTag(tag);
    label->setNumberOfLines(2);
    label->setTextAlignment(sys::TextAlignment::Center);
    return label;
}

// The header: the avatar's zone with name, star sign and completeness; the counters' zone
// (goddesses on the left, purchases on the right); the exit button below both.
std::vector<sys::ViewPtr> buildHeader(sys::Object*) {
    // The person zone covers y 0 to 130, the counters 130 to 180 and the button 190 to 220, within
    // a height of 230. headerTap finds the two zones as the parents of the avatar and of the
    // goddess counter, so those views must stay direct children of their zones, and the zones
    // direct children of the header.
    auto header = std::make_shared<sys::View>(sys::Rect{0, 0, kMensHeaderWidth, 230});
    auto person = std::make_shared<sys::View>(sys::Rect{0, 0, kMensHeaderWidth, 130});
    auto avatar = std::make_shared<sys::ImageView>(sys::Rect{20, 40, 70, 70});
    avatar->setTag(kHeaderIVTag);
    // Half of the 70-point side makes the avatar a circle; the clipping below is what cuts the
    // picture to it.
    avatar->layer().cornerRadius = 35;
    avatar->setClipsToBounds(true);
    person->addSubview(avatar);
    auto name = mensWhiteLabel({104, 50, 140, 20}, 16);
    name->setTag(kNameTag);
    person->addSubview(name);
    auto star = std::make_shared<sys::ImageView>(sys::Rect{104, 74, 16, 16});
    star->setTag(kConstellationTag);
    person->addSubview(star);
    auto info = mensWhiteLabel({104, 94, 150, 16}, 12);
    info->setTag(kInfoTag);
    person->addSubview(info);
    header->addSubview(person);

    auto counters = std::make_shared<sys::View>(sys::Rect{0, 130, kMensHeaderWidth, 50});
    // The width of 260 splits into 0 to 130 for goddesses and 130 to 260 for purchases, the same
    // middle that headerTap uses.
    counters->addSubview(counterLabel({0, 0, kMensHeaderWidth / 2, 50}, kGoddessCountTag));
    counters->addSubview(
        counterLabel({kMensHeaderWidth / 2, 0, kMensHeaderWidth / 2, 50}, kBuyCountTag));
    header->addSubview(counters);

    auto exit = std::make_shared<sys::Button>(sys::Rect{20, 190, kMensHeaderWidth - 40, 30});
    exit->setTag(kExitTag);
    exit->setTitle("退出登录");
    exit->setTitleColor(sys::Color::whiteColor());
    exit->layer().borderWidth = 0.5;
    exit->layer().borderColor = sys::Color::white(1, 0.5);
    header->addSubview(exit);
    return {header};
}

// Registration happens during static initialisation, so the builder is known before a panel asks
// for the nib by name. The comma expression gives the constant its value whatever the call
// returns, and nothing reads it afterwards.
[[maybe_unused]] const bool mensHeaderRegistered =
    (sys::Nib::registerBuilder(MensHomeView::kNibName, buildHeader), true);

// Gives null both when no view has the tag and when the view is of another type, so one null test
// at the caller covers both.
template <class T>
std::shared_ptr<T> tagged(const sys::ViewPtr& root, std::int64_t tag) {
    return std::dynamic_pointer_cast<T>(root->viewWithTag(tag));
}

}  // namespace

MensHomeView::MensHomeView(sys::Rect frame) : HomeToolsView(frame) {}

MensHomeView::~MensHomeView() {
    // The pointer must be the one initializeData registered with, cast the same way, or the
    // observer would stay behind.
    sys::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

// This cannot run in the constructor: shared_from_this and weak_from_this work only once a
// shared_ptr owns the object. The order counts too, since userInfoUpdate writes into the labels
// that initializeView looks up.
void MensHomeView::afterInit() {
    HomeToolsView::afterInit();
    initializeView();
    initializeData();
    userInfoUpdate();
}

void MensHomeView::initializeView() {
    const sys::ViewPtr content = displayView();
    if (!content) return;
    content->setBackgroundColor(sys::Color::rgb255(43, 43, 43));
    tableView_ = std::make_shared<sys::TableView>(content->bounds());
    tableView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                    sys::AutoresizingFlexibleHeight);
    const auto self = std::static_pointer_cast<MensHomeView>(shared_from_this());
    tableView_->setDataSource(std::static_pointer_cast<sys::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<sys::TableViewDelegate>(self));
    tableView_->setBounces(false);
    tableView_->setSeparatorStyle(sys::TableViewCellSeparatorStyle::None);
    tableView_->setBackgroundColor(sys::Color::clear());
    content->addSubview(tableView_);

    const auto views = sys::Nib::loadNibNamed(kNibName, this);
    // The table is already in place here, so without a header the panel still shows its menu.
    if (views.empty()) return;
    headerView_ = views.front();
    headerIV_ = tagged<sys::ImageView>(headerView_, kHeaderIVTag);
    constellationIV_ = tagged<sys::ImageView>(headerView_, kConstellationTag);
    nameLabel_ = tagged<sys::Label>(headerView_, kNameTag);
    infoLabel_ = tagged<sys::Label>(headerView_, kInfoTag);
    clothesrackLabel_ = tagged<sys::Label>(headerView_, kGoddessCountTag);
    buyLabel_ = tagged<sys::Label>(headerView_, kBuyCountTag);
    exitButton_ = tagged<sys::Button>(headerView_, kExitTag);
    // The panel holds the button and the header, and these hold the callbacks. A strong handle in
    // a callback would close that circle and the panel would never be freed.
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    if (exitButton_) {
        exitButton_->addAction(sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
            if (const auto panel = std::static_pointer_cast<MensHomeView>(weakSelf.lock()))
                panel->onClickExit();
        });
    }
    // One recognizer serves the whole header; headerTap works out from the position which zone was
    // meant.
    headerView_->addGestureRecognizer(
        std::make_shared<sys::TapGestureRecognizer>([weakSelf](sys::GestureRecognizer& tap) {
            if (const auto panel = std::static_pointer_cast<MensHomeView>(weakSelf.lock()))
                panel->headerTap(tap);
        }));
    tableView_->setTableHeaderView(headerView_);
}

void MensHomeView::initializeData() {
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    sys::NotificationCenter::defaultCenter().addObserver(
        static_cast<const void*>(this), kUserInfoUpdateNotification,
        [weakSelf](const sys::Notification&) {
            // A notification that arrives while the panel is going away finds nothing to lock and
            // is ignored.
            if (const auto panel = std::static_pointer_cast<MensHomeView>(weakSelf.lock()))
                panel->userInfoUpdate();
        });
}

// The name and avatar are painted from the local record without waiting for the counters to come
// back.
void MensHomeView::userInfoUpdate() {
    refreshView();
    requestData();
}

void MensHomeView::viewWillApper(bool animated) {
    HomeToolsView::viewWillApper(animated);
    // Asking again at each appearance renews the counters even when no user-info notification was
    // posted.
    requestData();
    refreshView();
}

void MensHomeView::refreshView() {
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    // headerIV_ stands for the whole header here: the name label and the star sign come from the
    // same builder and are used below without a test of their own, so the builder must go on
    // making all of them.
    if (!user || !headerIV_) return;
    // The placeholder goes in first so that a user without an avatar address does not keep the
    // picture of the one before.
    headerIV_->setImage(sys::Image::named("placeHolder_header"));
    if (!user->avatarUrl().empty()) {
        sys::setImageWithURL(headerIV_, imageUrlAdjustWithType(user->avatarUrl(), 2),
                             sys::Image::named("placeHolder_header"));
    }
    nameLabel_->setText(user->nickName());
    const auto sign = Constellation::getConstellationWithName(user->constellation(), 1);
    // An unknown sign clears the image, so the sign shown earlier does not stay next to a new
    // name.
    constellationIV_->setImage(sign ? sign->image() : nullptr);
    headerIV_->layer().borderWidth = 5;
    headerIV_->layer().borderColor = sys::Color::whiteColor();
}

void MensHomeView::requestData() {
    // The handler keeps its own copy of the scope, because the reply can arrive long after this
    // method has returned.
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kCountersPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"token", UserCenter::currentUserAccessToken()}}),
        shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            const auto panel = scope.owner();
            // When the owner is gone there is nothing left to paint, and the reply is dropped.
            if (!panel) return;
            const TNDataWrapper data =
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
            const auto text = [&](std::string_view key) { return data.getStringForKey(key); };
            // All three arguments are strings, so a swap would compile; the order is purchases,
            // completeness, goddesses.
            panel->showCounters(text("buy_num"), text("info_num"), text("girl_num"));
        },
        // A failed load keeps the counters it showed: zeros would misreport them.
        [](const std::shared_ptr<RequestOperation>&, const sys::Error&) {});
}

void MensHomeView::showCounters(const std::string& buys, const std::string& info,
                                const std::string& girls) {
    // buyLabel_ is tested on behalf of all three labels, which are made together by buildHeader.
    if (!buyLabel_) return;
    buyLabel_->setText(CounterText::make(buys, "购买记录"));
    // The reply holds a bare number: "80" is shown as "资料完成度80%".
    infoLabel_->setText("资料完成度" + info + "%");
    clothesrackLabel_->setText(CounterText::make(girls, "我的女神"));
}

void MensHomeView::headerTap(sys::GestureRecognizer& recognizer) {
    if (recognizer.state() != sys::GestureRecognizerState::Ended || !headerView_) return;
    // The point is taken in the header's coordinates, the same ones the frames of both zones are
    // given in. A tap that ends in neither zone, such as at y 185, opens nothing.
    const sys::Point point = recognizer.locationInView(headerView_.get());
    const auto person = headerIV_ ? headerIV_->superview() : nullptr;
    const auto counters = clothesrackLabel_ ? clothesrackLabel_->superview() : nullptr;
    const std::string uid = UserCenter::currentUserID();
    if (person && person->frame().contains(point)) {
        SidePanelRow::push(UserProfileVC::pageOfUser(uid, false));
    } else if (counters && counters->frame().contains(point)) {
        // With the zone at x 0 and 260 wide, a tap at x 129 opens the goddesses and one at x 130
        // the purchases.
        if (point.x - counters->frame().x() < counters->frame().width() / 2) {
            auto list = sys::ViewController::make<MensGoddessVC>();
            list->setUid(uid);
            const auto user = UserCenter::sharedInstance().currentUserInfo();
            // The id is the signed-in user's own, so the list takes its "我的女神" title whatever name
            // is passed.
            list->setName(user ? user->nickName() : "");
            SidePanelRow::push(std::move(list));
        } else {
            auto purchases = sys::ViewController::make<GoodsOfBuyListVC>();
            purchases->setUid(uid);
            SidePanelRow::push(std::move(purchases));
        }
    }
}

void MensHomeView::onClickExit() {
    UserCenter::sharedInstance().logout();
    // Without a root navigator the logout still takes effect; only the return to the first screen
    // is left out.
    if (const auto navigator = AppDelegate::currentRootNavigator()) {
        navigator->popToRootViewControllerAnimated(true);
    }
}

std::int64_t MensHomeView::numberOfRowsInSection(sys::TableView&, std::int64_t) {
    return kRowCount;
}

std::shared_ptr<sys::TableViewCell> MensHomeView::cellForRowAtIndexPath(
    sys::TableView& tableView, const sys::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row outside the table gives an empty cell. A negative row is covered as well, since the
    // cast to size_t turns it into a very large number.
    const MensMenuRow item = row < std::size(kMensRows) ? kMensRows[row] : MensMenuRow{"", ""};
    return SidePanelRow::make(kMensIconX, item.icon, item.title, tableView.frame().width());
}

double MensHomeView::heightForRowAtIndexPath(sys::TableView&, const sys::IndexPath&) {
    return SidePanelRow::kHeight;
}

void MensHomeView::didSelectRowAtIndexPath(sys::TableView&, const sys::IndexPath& indexPath) {
    switch (indexPath.row) {
        case 0:
            // The screens are named by strings here, so the compiler does not notice when one of
            // the classes is renamed.
            SidePanelRow::push("ShareVC");
            break;
        case 1:
            SidePanelRow::push("AboutUsVC");
            break;
        case 2:
            // The one row that pushes no screen of the app: it opens the store page and counts the
            // tap as an event.
            SidePanelRow::openStorePage();
            TavikManager::addEventWithID(kRateEvent);
            break;
        case 3:
            SidePanelRow::push("ConfigVC");
            break;
        default:
            break;
    }
}
