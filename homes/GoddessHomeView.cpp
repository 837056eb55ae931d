/*
 * Builds the goddess's side panel and keeps its card filled from two sources: the signed-in user
 * gives avatar, nickname and star sign at once, and a request gives the rest when its reply
 * arrives. Creation, each appearance and the user-info notification all go through userInfoUpdate,
 * which runs both steps. The card is built by a function registered under the nib's name, and its
 * views are later found only by their tags. Taps on its three zones and on the menu rows push
 * further screens through SidePanelRow.
 */
#include "homes/GoddessHomeView.h"

#include "account/ReplyScope.h"
#include "account/SessionSteps.h"

#include "account/Constellation.h"
#include "account/PersonalInfoModificationVC.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/SmsListVC.h"
#include "homes/CounterText.h"
#include "homes/GoddessFansVC.h"
#include "homes/SidePanelRow.h"
#include "homes/UserProfileVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "shell/HttpRequestEngine.h"
#include "shell/QYWebVC.h"
#include "shell/TNDataWrapper.h"
#include "shell/TavikManager.h"
#include "ui/GlobalConfig.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/StarModel.h"
#include "ui/StarView.h"

namespace {

// The link between buildCard, which gives each view its tag, and the methods that look it up
// through outlet. The 300s are the three tappable zones and the 200s the views inside them. The
// tests use the bare numbers, so a changed value must be changed there too.
enum CardTag : std::int64_t {
    kHeaderIV = 201,
    kCosIV = 202,
    kNickname = 203,
    kInfo = 204,
    kTagView = 205,
    kMsg = 206,
    kContent = 207,
    kMultiple = 208,
    kPercent = 209,
    kPercentSub = 210,
    kOrderIcon = 211,
    kPoint = 212,
    kFans = 213,
    kVip = 214,
    kUserInfoView = 301,
    kTemperatureView = 302,
    kFuncView = 303,
};

constexpr double kCardWidth = 260;
constexpr double kGoddessIconX = 22;
constexpr double kBarX = 20;

// One menu row. The order of kGoddessRows must match the cases in didSelectRowAtIndexPath, because
// a tap is told apart by its row index alone. The array's size is fixed by kRowCount: an entry too
// many does not compile, while one too few leaves null texts in the last row.
struct GoddessMenuRow {
    const char* title;
    const char* icon;
};
constexpr GoddessMenuRow kGoddessRows[GoddessHomeView::kRowCount] = {
    {"邀请好友", "item_tool_people"},  {"联系客服", "icon_chat"},
    {"关于drapolix", "item_tool_app"}, {"喜欢，赏个好评！", "item_tool_perfect"},
    {"设置", "item_tool_config"},
};

// Gives back the view with its own type, so a caller can go on setting it up after it has been
// tagged and placed.
template <class T>
std::shared_ptr<T> add(const sys::ViewPtr& parent, std::shared_ptr<T> view, std::int64_t tag) {
    view->setTag(tag);
    parent->addSubview(view);
    return view;
}

std::shared_ptr<sys::Label> cardWhiteLabel(sys::Rect frame, double fontSize, int lines = 1) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setFont(sys::Font::system(fontSize));
    label->setTextColor(sys::Color::whiteColor());
    label->setNumberOfLines(lines);
    return label;
}

// The card: her own zone (avatar, name, star sign, VIP, completeness, tags), the heat zone
// (texts, multiplier, bar, order marker) and the zone of points and fans.
std::vector<sys::ViewPtr> buildCard(sys::Object*) {
    auto card = std::make_shared<sys::View>(sys::Rect{0, 0, kCardWidth, 300});

    auto user =
        add(card, std::make_shared<sys::View>(sys::Rect{0, 0, kCardWidth, 150}), kUserInfoView);
    auto avatar = add(user, std::make_shared<sys::ImageView>(sys::Rect{20, 40, 70, 70}), kHeaderIV);
    // Half of the 70-point side, which makes the avatar a circle. The clipping is needed too, or
    // the picture would keep its square corners.
    avatar->layer().cornerRadius = 35;
    avatar->setClipsToBounds(true);
    add(user, cardWhiteLabel({104, 44, 120, 20}, 16), kNickname);
    add(user, std::make_shared<sys::ImageView>(sys::Rect{104, 68, 16, 16}), kCosIV);
    add(user, std::make_shared<sys::ImageView>(sys::Rect{124, 68, 16, 16}), kVip)
        ->setImage(sys::Image::named("icon_vip"));
    add(user, cardWhiteLabel({104, 88, 150, 16}, 12), kInfo);
    add(user, std::make_shared<sys::View>(sys::Rect{20, 120, kCardWidth - 40, 14}), kTagView);

    auto heat =
        add(card, std::make_shared<sys::View>(sys::Rect{0, 150, kCardWidth, 90}), kTemperatureView);
    add(heat, cardWhiteLabel({20, 6, 150, 18}, 13), kMsg);
    auto multiple = add(heat, cardWhiteLabel({180, 6, 60, 18}, 13), kMultiple);
    multiple->setTextColor(sys::Color::rgb255(255, 100, 165));
    add(heat, cardWhiteLabel({20, 26, kCardWidth - 40, 30}, 11, 2), kContent);
    // The bar is one point wide, so the scale that showPercentage sets is also its length in
    // points: a scale of 82 draws 82 points.
    auto bar = add(heat, std::make_shared<sys::Label>(sys::Rect{kBarX, 64, 1, 6}), kPercent);
    bar->setBackgroundColor(sys::Color::rgb255(255, 100, 165));
    // The caption is 30 wide and starts 15 before the bar, so its middle stands at the bar's left
    // end until the first percentage moves it.
    auto sub = add(heat, cardWhiteLabel({kBarX - 15, 72, 30, 14}, 10), kPercentSub);
    sub->setTextAlignment(sys::TextAlignment::Center);
    sub->setText("热度");
    add(heat, std::make_shared<sys::ImageView>(sys::Rect{kCardWidth - 30, 60, 12, 12}), kOrderIcon)
        ->setImage(sys::Image::named("icon_red_dot"));

    auto func =
        add(card, std::make_shared<sys::View>(sys::Rect{0, 240, kCardWidth, 60}), kFuncView);
    // Each counter fills one half of the zone, points from 0 to 130 and fans from 130 to 260.
    // openFunc splits a tap at the same middle, so the two must change together. Two lines are
    // allowed because the number stands above its caption.
    for (const auto& [x, tag] : {std::pair{0.0, kPoint}, std::pair{kCardWidth / 2, kFans}}) {
        auto counter = add(func, cardWhiteLabel({x, 5, kCardWidth / 2, 50}, 13, 2), tag);
        counter->setTextAlignment(sys::TextAlignment::Center);
    }
    return {card};
}

// Runs while the program's statics are set up, so the builder is known before a panel asks for the
// nib. The comma expression turns the call into a value for the constant, which nothing reads.
[[maybe_unused]] const bool goddessCardRegistered =
    (sys::Nib::registerBuilder(GoddessHomeView::kNibName, buildCard), true);

bool ended(const sys::GestureRecognizer& recognizer) {
    return recognizer.state() == sys::GestureRecognizerState::Ended;
}

}  // namespace

GoddessHomeView::GoddessHomeView(sys::Rect frame) : HomeToolsView(frame) {}

// The observer is registered under this object's address, so the same address must be used to take
// it off.
GoddessHomeView::~GoddessHomeView() {
    sys::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

// These steps need shared_from_this and weak_from_this, which do not work in a constructor because
// no shared pointer owns the object yet. The views come first, since userInfoUpdate writes into
// the card.
void GoddessHomeView::afterInit() {
    HomeToolsView::afterInit();
    initializeView();
    initializeData();
    userInfoUpdate();
}

// Null without a card or without a view of that tag; label also gives null when the view is no
// label. Several callers check only the card, or one view of it, and then use the others directly,
// so buildCard must go on making every tag they name.
sys::ViewPtr GoddessHomeView::outlet(std::int64_t tag) const {
    return card_ ? card_->viewWithTag(tag) : nullptr;
}

std::shared_ptr<sys::Label> GoddessHomeView::label(std::int64_t tag) const {
    return std::dynamic_pointer_cast<sys::Label>(outlet(tag));
}

void GoddessHomeView::initializeView() {
    const sys::ViewPtr content = displayView();
    if (!content) return;
    content->setBackgroundColor(sys::Color::rgb255(43, 43, 43));
    tableView_ = std::make_shared<sys::TableView>(content->frame());
    tableView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                    sys::AutoresizingFlexibleHeight);
    const auto self = std::static_pointer_cast<GoddessHomeView>(shared_from_this());
    tableView_->setDataSource(std::static_pointer_cast<sys::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<sys::TableViewDelegate>(self));
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setBackgroundColor(sys::Color::clear());
    tableView_->setSeparatorStyle(sys::TableViewCellSeparatorStyle::None);
    addSubview(tableView_);

    const auto views = sys::Nib::loadNibNamed(kNibName, this);
    // Without a card the panel is still a working menu: outlet finds nothing, and refreshView and
    // showCard return early.
    if (views.empty()) return;
    card_ = views.front();
    if (const auto avatar = outlet(kHeaderIV)) {
        avatar->layer().borderWidth = 5;
        avatar->layer().borderColor = sys::Color::whiteColor();
    }
    tableView_->setTableHeaderView(card_);

    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    // The helper runs only inside this method and may capture by reference. The recognizer's
    // handler outlives it, so that one holds copies, with the panel held weakly because the panel
    // owns the card and its recognizers.
    const auto onTap = [&](std::int64_t tag,
                           void (GoddessHomeView::*action)(sys::GestureRecognizer&)) {
        const auto view = outlet(tag);
        if (!view) return;
        view->addGestureRecognizer(std::make_shared<sys::TapGestureRecognizer>(
            [weakSelf, action](sys::GestureRecognizer& tap) {
                if (const auto panel = std::static_pointer_cast<GoddessHomeView>(weakSelf.lock()))
                    ((*panel).*action)(tap);
            }));
    };
    onTap(kUserInfoView, &GoddessHomeView::onClickHeader);
    onTap(kTemperatureView, &GoddessHomeView::onClickPoint);
    onTap(kFuncView, &GoddessHomeView::onClickFunc);
}

void GoddessHomeView::initializeData() {
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    sys::NotificationCenter::defaultCenter().addObserver(
        static_cast<const void*>(this), kUserInfoUpdateNotification,
        [weakSelf](const sys::Notification&) {
            if (const auto panel = std::static_pointer_cast<GoddessHomeView>(weakSelf.lock()))
                panel->userInfoUpdate();
        });
}

// The local values are drawn first, so the name and avatar do not wait for the service.
void GoddessHomeView::userInfoUpdate() {
    refreshView();
    requestData();
}

void GoddessHomeView::viewWillApper(bool animated) {
    HomeToolsView::viewWillApper(animated);
    userInfoUpdate();
}

void GoddessHomeView::refreshView() {
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    const auto avatar = std::dynamic_pointer_cast<sys::ImageView>(outlet(kHeaderIV));
    // With nobody signed in the card keeps its last contents. The avatar also stands for the whole
    // card here: once it is found, the nickname and sign views are used unchecked.
    if (!user || !avatar) return;
    // Set even before a download, so that a user without an avatar URL does not keep the picture
    // of the one before.
    avatar->setImage(sys::Image::named("placeHolder_header"));
    if (!user->avatarUrl().empty()) {
        sys::setImageWithURL(avatar, imageUrlAdjustWithType(user->avatarUrl(), 2),
                             sys::Image::named("placeHolder_header"));
    }
    label(kNickname)->setText(user->nickName());
    const auto sign = Constellation::getConstellationWithName(user->constellation(), 0);
    // An unknown star sign clears the image, or the previous user's sign would stay.
    std::dynamic_pointer_cast<sys::ImageView>(outlet(kCosIV))
        ->setImage(sign ? sign->image() : nullptr);
}

void GoddessHomeView::requestData() {
    // Made when the request is sent, and asked for the panel only when the reply comes. If it
    // gives none by then, the reply is dropped.
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kCardPath, HttpRequestEngine::kGet, 0, sys::Value::dictionary({}), shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            if (const auto panel = scope.owner()) panel->showCard(reply);
        },
        // The card keeps what it showed; a failure is told only to the goddess who asked.
        [](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        });
}

// Spreads one reply over the card. Texts are written whatever the reply holds, so a missing value
// leaves only its frame, such as "x" for the multiplier, whereas tags and bar keep their old state
// when theirs are unusable.
void GoddessHomeView::showCard(const sys::Value& reply) {
    if (!card_) return;
    const TNDataWrapper data =
        TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
    const auto text = [&](std::string_view key) { return data.getStringForKey(key); };
    label(kInfo)->setText("资料完成度" + text("info_num") + "%");
    label(kMsg)->setText(text("msg"));
    label(kContent)->setText(text("content"));
    label(kMultiple)->setText("x" + text("multiple"));
    pointUrl_ = text("linkwebview");
    label(kPoint)->setText(CounterText::make(text("point_count"), "积分商城"));
    label(kFans)->setText(CounterText::make(text("follow_num"), "我的粉丝"));
    // Stored before createStarView judges it, so tagsArray can hold an unusable value while the
    // old cloud is still on screen.
    tagsArray_ = data.getObjectForKey("tags");
    createStarView();
    // Only the exact text "1" shows a mark. A value such as "true" hides it, and so does a missing
    // one.
    outlet(kVip)->setHidden(text("vip") != "1");
    outlet(kOrderIcon)->setHidden(text("order_status") != "1");
    showPercentage(sys::TextNumbers::integerValue(text("percentage")));
}

void GoddessHomeView::showPercentage(std::int64_t percent) {
    if (percent <= 0) return;
    // The division is done in whole numbers before the cast: 50 gives 8250 / 100 = 82, and 33
    // gives 5445 / 100 = 54. There is no upper limit, so 120 would give 198.
    const double scale = static_cast<double>(percent * kBarScale / 100);
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    // One turn of the main loop later, the bar grows from its left end.
    postInSession([weakSelf, scale] {
        const auto panel = std::static_pointer_cast<GoddessHomeView>(weakSelf.lock());
        if (!panel) return;
        const auto bar = panel->outlet(kPercent);
        const auto sub = panel->outlet(kPercentSub);
        if (!bar || !sub) return;
        // Moving the anchor shifts a view, because its position then means another point of it.
        // Putting the saved frame back holds the left end at 20. With the anchor left in the
        // middle, the bar would grow to both sides.
        const sys::Rect frame = bar->frame();
        bar->layer().anchorPoint = {0, 0.5};
        bar->setFrame(frame);
        sys::Animation::animate(kBarAnimation, [bar, sub, scale] {
            // The scale must be set before the frame is read, as the caption is placed by the
            // bar's new right end. At scale 82 the bar runs from 20 to 102, and the 30-wide
            // caption moves to x = 87, centred on that end.
            bar->setTransform(sys::AffineTransform::scale(scale, 1));
            sys::Rect subFrame = sub->frame();
            subFrame.origin.x = bar->frame().maxX() - subFrame.width() / 2;
            sub->setFrame(subFrame);
        });
    });
}

void GoddessHomeView::createStarView() {
    const sys::ViewPtr cloud = outlet(kTagView);
    if (!cloud || !tagsArray_.isArray() || tagsArray_.count() == 0) return;
    // Walks a copy of the list, because each removal changes the cloud's own.
    for (const auto& view : std::vector(cloud->subviews())) view->removeFromSuperview();
    auto model = std::make_shared<StarModel>();
    model->lineSpace = 2;
    model->opaque = 0.7;
    model->height = 12;
    model->fontSize = 10;
    model->interItemSpace = 1;
    cloud->addSubview(
        std::make_shared<StarView>(cloud->bounds(), StarView::wordsOf(tagsArray_), model));
}

void GoddessHomeView::onClickHeader(sys::GestureRecognizer& recognizer) {
    if (!ended(recognizer)) return;
    SidePanelRow::push(UserProfileVC::pageOfUser(UserCenter::currentUserID(), true));
}

void GoddessHomeView::onClickPoint(sys::GestureRecognizer& recognizer) {
    if (ended(recognizer)) openPointMall();
}

void GoddessHomeView::onClickFunc(sys::GestureRecognizer& recognizer) {
    if (!ended(recognizer)) return;
    const auto func = outlet(kFuncView);
    // Measured in the zone itself, since openFunc compares x with half of that zone's width.
    if (func) openFunc(recognizer.locationInView(func.get()).x);
}

void GoddessHomeView::openPointMall() {
    // The link comes from the last reply. If it does not pass the check, nothing opens and the
    // order marker stays as it was.
    if (!GlobalConfig::isValidateUrl(sys::Value(pointUrl_))) return;
    // Hidden on the screen only; the next reply with order_status "1" shows it again.
    outlet(kOrderIcon)->setHidden(true);
    SidePanelRow::push(sys::ViewController::make<QYWebVC>(pointUrl_));
}

void GoddessHomeView::openFunc(double x) {
    const auto func = outlet(kFuncView);
    if (!func) return;
    // In a zone 260 wide, 130 still opens the mall and 131 opens the fans.
    if (x <= func->bounds().width() / 2) {
        openPointMall();
        return;
    }
    auto fans = sys::ViewController::make<GoddessFansVC>();
    // Both values are set before the push, because the fans screen takes its title and search
    // button from them.
    fans->setUid(UserCenter::currentUserID());
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    fans->setGoddessName(user ? user->nickName() : "");
    SidePanelRow::push(std::move(fans));
}

// Looks up the service account for its present name and avatar, then opens the chat. A failed
// look-up still opens it, under the fixed ID and name and without an avatar.
void GoddessHomeView::openCustomerService() {
    const auto openChat = [](const std::string& uid, const std::string& nickName,
                             const std::string& avatar) {
        SidePanelRow::push(sys::ViewController::make<SmsListVC>(uid, nickName, avatar));
    };
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kUserInfoPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"uid", kCustomerServiceUserID}}), shared_from_this(),
        [openChat](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            const TNDataWrapper data =
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
            // A successful answer without data opens no chat; the fixed name is used only when the
            // request fails.
            if (data.count() == 0) return;
            UserInfo person;
            person.parseData(data);
            openChat(person.userID(), person.nickName(), person.avatarUrl());
        },
        [openChat](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            openChat(kCustomerServiceUserID, "客服", "");
        });
    // Recorded once per tap, whichever way the look-up ends.
    TavikManager::addEventWithID(kCustomerServiceEvent);
}

std::int64_t GoddessHomeView::numberOfRowsInSection(sys::TableView&, std::int64_t) {
    return kRowCount;
}

std::shared_ptr<sys::TableViewCell> GoddessHomeView::cellForRowAtIndexPath(
    sys::TableView& tableView, const sys::IndexPath& indexPath) {
    // The cast turns a negative row into a huge number, so the single comparison below covers both
    // ends. A row outside the table gives an empty cell.
    const auto row = static_cast<std::size_t>(indexPath.row);
    const GoddessMenuRow item =
        row < std::size(kGoddessRows) ? kGoddessRows[row] : GoddessMenuRow{"", ""};
    return SidePanelRow::make(kGoddessIconX, item.icon, item.title, tableView.frame().width());
}

double GoddessHomeView::heightForRowAtIndexPath(sys::TableView&, const sys::IndexPath&) {
    return SidePanelRow::kHeight;
}

void GoddessHomeView::didSelectRowAtIndexPath(sys::TableView& tableView,
                                              const sys::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // The cases follow the order of kGoddessRows. Three rows name their screen by a string, so the
    // compiler does not notice when such a class is renamed.
    switch (indexPath.row) {
        case 0:
            SidePanelRow::push("ShareVC");
            break;
        case 1:
            openCustomerService();
            break;
        case 2:
            SidePanelRow::push("AboutUsVC");
            break;
        case 3:
            SidePanelRow::openStorePage();
            break;
        case 4:
            SidePanelRow::push("ConfigVC");
            break;
        default:
            break;
    }
}
