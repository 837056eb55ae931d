/*
 * Lays out the grab panel in code and keeps it in step with the state the service returns. Loading
 * the view adds the switch, the voice bubble and the swipe, then asks for the state; the reply
 * becomes model_, from which the labels, the switch, the notice and the banner are filled. Each
 * page the banner reports selects the summons whose details are shown. A tap on the switch flips
 * the model first and asks the service afterwards, so a refusal or an error has to flip it back.
 * Closing goes through dismiss, which works together with viewWillDisappear to decide whether the
 * tab bar returns.
 */
#include "summon/GoddessActionVC.h"

#include "account/ReplyScope.h"
#include "account/UserCenter.h"
#include "homes/GoddessManagerView.h"
#include "homes/UserProfileVC.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/TextRange.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "summon/GodGrabModel.h"
#include "summon/GoddessActionCallManager.h"
#include "summon/GoddessActionModel.h"
#include "summon/RootNavigation.h"
#include "summon/voice/RecordPlayView.h"
#include "ui/GlobalConfig.h"
#include "ui/NSString_Extra.h"
#include "ui/WSRotateView.h"

SYS_REGISTER_CLASS(GoddessActionVC, TNBaseViewController);

namespace {

// The upper 400 - 190 = 210 points hold the banner and the details, which end at 176 + 20 = 196.
// Whoever changes a height or moves a label must keep that sum, because the bottom part is added
// last and would cover what reaches below 210.
constexpr double kPanelHeight = 400;
constexpr double kBottomHeight = 190;
const sys::Color kActionPink = sys::Color::rgb255(255, 100, 165);
const sys::Color kActionGrey = sys::Color::white(0.45);
const sys::Color kActionDarkGrey = sys::Color::white(1.0 / 3);

std::shared_ptr<sys::Label> makeActionLabel(sys::Rect frame, std::string text, double fontSize,
                                            sys::Color colour) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setText(std::move(text));
    label->setFont(sys::Font::system(fontSize));
    label->setTextColor(colour);
    label->setTextAlignment(sys::TextAlignment::Center);
    return label;
}

}  // namespace

// The panel: a white card at the bottom of the screen with the banner and the details of the
// summons in view above, the switch, the counters and the list entry below.
std::vector<sys::ViewPtr> GoddessActionVC::build(sys::Object* owner) {
    const sys::Rect screen = sys::Screen::main().bounds();
    const double width = screen.width();
    auto root = std::make_shared<sys::View>(screen);
    root->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);

    // The panel hangs from the bottom edge: on a screen 568 high it starts at y = 168. The
    // flexible top margin keeps it at the bottom when the root changes height.
    auto display = std::make_shared<sys::View>(
        sys::Rect{0, screen.height() - kPanelHeight, width, kPanelHeight});
    display->setBackgroundColor(sys::Color::whiteColor());
    display->layer().cornerRadius = 8;
    display->setClipsToBounds(true);
    display->setAutoresizingMask(sys::AutoresizingFlexibleTopMargin |
                                 sys::AutoresizingFlexibleWidth);
    root->addSubview(display);

    auto photos = std::make_shared<sys::View>(sys::Rect{0, 14, width, 90});
    display->addSubview(photos);

    auto centre = std::make_shared<sys::View>(sys::Rect{0, 108, width, 64});
    // This text stays for as long as no summons has been shown, for instance when the list is
    // empty, since refreshRotateView is then not reached.
    auto nickname = makeActionLabel({20, 6, width - 40, 20}, "男生召唤女神时会出现在这里", 14,
                                    sys::Color::black());
    centre->addSubview(nickname);
    auto request = makeActionLabel({20, 36, width - 40, 21}, "", 13, kActionGrey);
    centre->addSubview(request);
    display->addSubview(centre);

    auto grabCount = makeActionLabel({0, 176, width, 20}, "", 12, kActionGrey);
    display->addSubview(grabCount);

    auto bottom = std::make_shared<sys::View>(
        sys::Rect{0, kPanelHeight - kBottomHeight, width, kBottomHeight});
    bottom->setBackgroundColor(sys::Color::whiteColor());
    // The host is centred by hand: on a width of 320 its x is (320 - 65) / 2 = 127.5. The switch
    // itself is put into it by initializeView.
    auto switchHost = std::make_shared<sys::View>(sys::Rect{(width - 65) / 2, 8, 65, 65});
    bottom->addSubview(switchHost);
    bottom->addSubview(makeActionLabel({0, 76, width, 16}, "自动抢单", 12, kActionGrey));
    // Laid-out text that remains when the reply carries no count.
    auto allCount = makeActionLabel({0, 100, width, 18}, "男生们都在召唤女神", 13, kActionDarkGrey);
    bottom->addSubview(allCount);
    auto mineCount = makeActionLabel({0, 121, width, 18}, "我已完成0次抢单", 13, kActionDarkGrey);
    bottom->addSubview(mineCount);
    auto line = std::make_shared<sys::View>(sys::Rect{0, 148, width, 0.5});
    line->setBackgroundColor(sys::Color::white(0.88));
    bottom->addSubview(line);
    auto entry = sys::Button::withType(sys::ButtonType::Custom);
    // The button begins right under the half-point line and takes what is left of the bottom part,
    // 190 - 148.5 = 41.5 points.
    entry->setFrame({0, 148.5, width, kBottomHeight - 148.5});
    entry->setTitle("我的抢单记录  〉");
    entry->setTitleColor(kActionDarkGrey);
    entry->titleLabel()->setFont(sys::Font::system(14));
    bottom->addSubview(entry);
    display->addSubview(bottom);

    // With an owner of another class the views are still built, but no outlet is set and the list
    // entry has no action.
    if (auto* screenOwner = dynamic_cast<GoddessActionVC*>(owner)) {
        // The screen owns its view, the view owns the button and the button owns this closure, so
        // a strong pointer here would be a cycle that keeps the screen alive.
        const std::weak_ptr<sys::ViewController> weakOwner = screenOwner->weak_from_this();
        entry->addAction(sys::ControlEvent::TouchUpInside, [weakOwner](sys::Control& sender) {
            if (const auto vc = std::static_pointer_cast<GoddessActionVC>(weakOwner.lock()))
                vc->onClickNext(sender);
        });
        // The outlets are weak and the returned tree owns the views. A getter therefore gives null
        // before the view is built or after it is gone, which is why callers check it.
        screenOwner->displayView_ = display;
        screenOwner->photoDisplayView_ = photos;
        screenOwner->nicknameLabel_ = nickname;
        screenOwner->requestLabel_ = request;
        screenOwner->grabCountLabel_ = grabCount;
        screenOwner->callButtonView_ = switchHost;
        screenOwner->allCountLabel_ = allCount;
        screenOwner->mineCountLabel_ = mineCount;
        screenOwner->centerView_ = centre;
        screenOwner->bottomView_ = bottom;
        screenOwner->actionListView_ = entry;
    }
    return {root};
}

GoddessActionVC::GoddessActionVC() : TNBaseViewController(kNibName) {
    // The static is initialised at the first construction and not again, so later screens reuse
    // the same builder. The base constructor has already received the name by then, so the
    // registration must be done before the view is first loaded.
    [[maybe_unused]] static const bool registered =
        (sys::Nib::registerBuilder(kNibName, build), true);
}

GoddessActionVC::~GoddessActionVC() {
    // The banner is made only after a reply with summons, so it may be null here.
    if (rotateView_) rotateView_->stopAutoRotate();
}

// The order matters: the reply to the request uses callManager_ and playView_ without a null
// check, and initializeView is what creates them.
void GoddessActionVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    initializeView();
    initializeData();
    requestAutograbStatus();
}

void GoddessActionVC::initializeView() {
    // The background stays clear while the screen comes in; viewDidAppear dims it and
    // viewWillDisappear clears it again before it goes out.
    view()->setBackgroundColor(sys::Color::clear());
    callManager_ = std::make_shared<GoddessActionCallManager>();
    const auto button = callManager_->callView();
    if (const auto host = callButtonView()) {
        button->setCenter({host->frame().width() / 2, host->frame().height() / 2});
        host->addSubview(button);
    }
    // CallViewDelegate is a separate base class, so the pointer from shared_from_this has to be
    // cast across to it. Taps then arrive in callViewClicked.
    button->setDelegate(std::dynamic_pointer_cast<CallViewDelegate>(shared_from_this()));

    // The bubble shares the row of the request label (y = 36, height 21), and refreshRotateView
    // shows one of the two at most. Its width starts at 0 and is set when a voice summons comes
    // into view.
    playView_ = sys::View::make<RecordPlayView>(sys::Rect{127, 36, 0, 21});
    playView_->recordButton()->setFrame({0, 0, playView_->recordButton()->frame().width(), 21});
    playView_->setHidden(true);
    if (const auto centre = centerView()) centre->addSubview(playView_);

    auto swipe = std::make_shared<sys::SwipeGestureRecognizer>();
    swipe->setDirection(sys::SwipeDirectionDown);
    // The recognizer belongs to the screen's own view, so its handler holds the screen weakly.
    const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
    swipe->addTarget(weakSelf, [weakSelf](sys::GestureRecognizer& recognizer) {
        if (const auto self = std::static_pointer_cast<GoddessActionVC>(weakSelf.lock()))
            self->close(recognizer);
    });
    view()->addGestureRecognizer(swipe);
}

void GoddessActionVC::initializeData() {
    // The member starts as false. Without this line the tab bar would stay hidden after an
    // ordinary close.
    showManagerView_ = true;
}

void GoddessActionVC::viewWillAppear(bool animated) {
    TNBaseViewController::viewWillAppear(animated);
    setTabBarHidden(true);
}

void GoddessActionVC::viewDidAppear(bool animated) {
    TNBaseViewController::viewDidAppear(animated);
    view()->setBackgroundColor(sys::Color::rgba(0, 0, 0, kDimAlpha));
}

void GoddessActionVC::viewWillDisappear(bool animated) {
    TNBaseViewController::viewWillDisappear(animated);
    view()->setBackgroundColor(sys::Color::clear());
    // When openOwnProfile closes the screen the flag is still true: the bar is shown here first,
    // and the completion set in dismiss hides it again. Only the way to a chat clears the flag
    // beforehand.
    if (showManagerView_) setTabBarHidden(false);
}

void GoddessActionVC::onRightSwipe() {}

void GoddessActionVC::setTabBarHidden(bool hidden) {
    GoddessManagerView::sharedInstance()->setHidden(hidden);
}

// ---- State.

void GoddessActionVC::requestAutograbStatus() {
    startloading();
    // Both handlers are wrapped by this scope, so an answer that comes after her session has ended
    // neither fills the model nor shows an alert.
    const ReplyScope<GoddessActionVC> scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kInfoPath, HttpRequestEngine::kGet, 0, sys::Value::dictionary({}), shared_from_this(),
        scope.whileOwned([](GoddessActionVC& screen, const std::shared_ptr<RequestOperation>&,
                            const sys::Value& reply) {
            screen.endLoading();
            auto model = std::make_shared<GoddessActionModel>();
            model->parseData(
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data"));
            // The model is stored before the two calls below because both read model_ and do
            // nothing useful without it.
            screen.model_ = std::move(model);
            screen.refreshView();
            screen.createRotateView();
        }),
        scope.whileOwned([](GoddessActionVC& screen, const std::shared_ptr<RequestOperation>&,
                            const sys::Error& error) {
            // After an error model_ stays null: the switch remains off, and the laid-out texts
            // stay in place.
            screen.endLoading();
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        }));
}

void GoddessActionVC::refreshView() {
    // This comes before the null check because the switch has a defined state without a model too,
    // namely off.
    refreshCallManager();
    if (!model_) return;
    // An absent or empty number is replaced in the model itself, so the label reads 我已完成0次抢单 and
    // later readers of the model get "0" as well.
    if (!GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(model_->usercount())) {
        model_->setUsercount("0");
    }
    if (const auto mine = mineCountLabel())
        mine->setText("我已完成" + model_->usercount() + "次抢单");
    const std::string& count = model_->count();
    const auto all = allCountLabel();
    // Without a count the label keeps its laid-out sentence instead of showing one with a gap.
    if (!all || count.empty()) return;
    const std::string prefix = "男生共召唤女神";
    sys::AttributedString text(prefix + count + "次");
    // The range is counted in UTF-16 units, not in bytes. The prefix has 7 characters, so a count
    // of "35" is coloured from position 7 over a length of 2, and the closing 次 keeps the label's
    // colour.
    text.setColor(kActionPink,
                  {sys::TextRange::utf16Length(prefix), sys::TextRange::utf16Length(count)});
    all->setAttributedText(std::move(text));
}

void GoddessActionVC::refreshCallManager() {
    const bool on = model_ && model_->status();
    callManager_->setOn(on);
    const auto bottom = bottomView();
    const auto panel = bottom ? bottom->superview() : nullptr;
    // The check of textlabel_ makes repeated refreshes harmless: a notice already in place is not
    // covered by a second one.
    if (on && !textlabel_ && panel) {
        // The notice is as high as the panel without its bottom part, 400 - 190 = 210. Being
        // opaque and on top, it covers the banner and the details while auto-grab is on; a banner
        // made afterwards goes into its own host below and stays covered.
        textlabel_ = std::make_shared<sys::Label>(sys::Rect{
            0, 0, view()->frame().width(), panel->frame().height() - bottom->frame().height()});
        textlabel_->setBackgroundColor(sys::Color::whiteColor());
        textlabel_->setTextAlignment(sys::TextAlignment::Center);
        textlabel_->setText(kNoticeText);
        textlabel_->setFont(sys::Font::system(14));
        textlabel_->setTextColor(kActionDarkGrey);
        // Zero lifts the limit on lines, which the three-line notice needs.
        textlabel_->setNumberOfLines(0);
        panel->addSubview(textlabel_);
    } else if (!on && textlabel_) {
        textlabel_->removeFromSuperview();
        // A null pointer is what marks the notice as absent, so it must be reset for the next
        // switch-on to build a new one.
        textlabel_ = nullptr;
    }
}

// ---- The banner.

void GoddessActionVC::createRotateView() {
    if (!model_ || model_->itemArray().empty()) return;
    // Each summons gives one entry, even with an empty avatar. Leaving one out would shift the
    // pages against itemArray, and refreshRotateView uses the page number as an index into that
    // list.
    std::vector<std::string> urls;
    for (const auto& summons : model_->itemArray()) {
        urls.push_back(GlobalConfig::convertToString(sys::Value(summons->avatar())));
    }
    createRotateView(urls);
}

void GoddessActionVC::createRotateView(const std::vector<std::string>& urls) {
    const auto host = photoDisplayView();
    if (!host) return;
    const double w = host->frame().width();
    const double h = host->frame().height();
    // The insets leave a square page in the middle: with a host of 320 by 90 they are (320 - 90) /
    // 2 = 115 on each side, and 320 - 230 = 90 remain.
    const double side = (w - h) / 2;
    rotateView_ = sys::View::make<WSRotateView>(host->bounds(), sys::EdgeInsets{0, side, 0, side},
                                                urls, std::string(), [](std::int64_t) {});
    // The screen owns the banner and the banner owns this block, hence the weak pointer.
    const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
    rotateView_->setScrollBlock([weakSelf](std::int64_t page) {
        if (const auto self = std::static_pointer_cast<GoddessActionVC>(weakSelf.lock()))
            self->refreshRotateView(page);
    });
    rotateView_->startAutoRotate();
    rotateView_->setShowPageControl(false);
    host->addSubview(rotateView_);
    // The summons in view from the start, also when it is the only one (the banner only
    // reports changes of page).
    refreshRotateView(0);
}

void GoddessActionVC::refreshRotateView(std::int64_t index) {
    // A page that has no summons in the model changes nothing. This can happen when the banner is
    // made from a list of addresses that is longer than the model's.
    if (!model_ || index < 0 || static_cast<std::size_t>(index) >= model_->itemArray().size()) {
        return;
    }
    const auto& summons = model_->itemArray()[static_cast<std::size_t>(index)];
    if (const auto label = grabCountLabel()) {
        label->setText("已有" + summons->num() + "位女生参与抢单");
    }
    if (const auto label = nicknameLabel()) {
        // A summons without a nickname leaves the label empty.
        label->setText(
            summons->hasNickname()
                ? appendObject(summons->nickname(), sys::Value(std::string("说："))).value_or("")
                : "");
    }
    const auto request = requestLabel();
    // The written request wins: a summons with both a word and a clip shows the word and hides the
    // bubble. For a clip it is the time span, not the address, that decides.
    if (!summons->word().empty()) {
        if (request) {
            request->setText("我想买：" + summons->word());
            request->setHidden(false);
        }
        playView_->setHidden(true);
    } else if (!summons->timespan().empty()) {
        // The time has to be set before the frame is read below, because the button's width
        // depends on it.
        playView_->setTime(summons->timespan());
        playView_->setFilepath(summons->voice());
        // The bubble is as wide as the clip is long; the view follows, so it can be tapped.
        sys::Rect frame = playView_->frame();
        frame.size.width = playView_->recordButton()->frame().width();
        playView_->setFrame(frame);
        playView_->setHidden(false);
        if (request) request->setHidden(true);
    } else {
        // Nothing to show: the previous summons' request must not stay in view.
        if (request) {
            request->setText("");
            request->setHidden(true);
        }
        playView_->setHidden(true);
    }
}

// ---- The switch.

void GoddessActionVC::callViewClicked() {
    // The flip comes first because the request sends whatever the model holds. The switch and the
    // notice are not refreshed yet; that waits for the service to confirm.
    if (model_) model_->setStatus(!model_->status());
    requestAutoGrabchanged();
}

void GoddessActionVC::requestAutoGrabchanged() {
    startloading();
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    // Without a model the request says "off", so a screen that could not read its state never asks
    // for auto-grab to start.
    const bool on = model_ && model_->status();
    const auto params = sys::Value::dictionary(
        {{"token", user ? user->accessToken() : std::string()}, {"type", on ? "on" : "off"}});
    // Her switch answered after she signed out (or another signed in) turns nothing for the
    // next person on this phone.
    const ReplyScope<GoddessActionVC> scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kSwitchPath, HttpRequestEngine::kGet, 0, params, shared_from_this(),
        scope.whileOwned([](GoddessActionVC& screen, const std::shared_ptr<RequestOperation>&,
                            const sys::Value& reply) {
            screen.endLoading();
            const TNDataWrapper data =
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
            // Only the switch and its notice follow: the counters stay as read with her state.
            if (data.getStringForKey("status") == "1") {
                screen.refreshCallManager();
                return;
            }
            // A second flip restores the state from before the tap. No refresh is needed, as
            // refreshCallManager has not run since then.
            if (screen.model_) screen.model_->setStatus(!screen.model_->status());
            screen.showRefusal(GlobalConfig::convertToString(data.getObjectForKey("msg")));
        }),
        scope.whileOwned([](GoddessActionVC& screen, const std::shared_ptr<RequestOperation>&,
                            const sys::Error& error) {
            screen.endLoading();
            // An error is undone like a refusal, but it shows the error's own text and does not
            // offer the way to her profile.
            if (screen.model_) screen.model_->setStatus(!screen.model_->status());
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        }));
}

void GoddessActionVC::showRefusal(const std::string& message) {
    // The alert can outlive the screen, so its button must not keep the screen alive; once the
    // screen is gone the button does nothing.
    const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
    auto alert = std::make_shared<sys::AlertView>(
        "", message.empty() ? std::string(kRefusedText) : message, sys::AlertButton{"忽略", {}},
        std::vector<sys::AlertButton>{
            {"完善资料", [weakSelf] {
                 if (const auto self = std::static_pointer_cast<GoddessActionVC>(weakSelf.lock()))
                     self->openOwnProfile();
             }}});
    alert->show();
}

void GoddessActionVC::openOwnProfile() {
    // Without a login there is no profile to open, and the screen stays as it is.
    if (!UserCenter::hasLogin()) return;
    if (const auto navigator = appRootNavigator()) {
        const auto user = UserCenter::sharedInstance().currentUserInfo();
        // The profile is pushed while this screen still covers the navigator, so it is already in
        // place when the dismissal below uncovers it.
        navigator->pushViewController(
            UserProfileVC::pageOfUser(user ? user->userID() : std::string(), true), true);
    }
    dismiss(true);
}

// ---- Leaving.

void GoddessActionVC::onClickNext(sys::Control& sender) {
    (void)sender;
    const auto panel = displayView();
    if (!panel) return;
    sys::Rect frame = panel->frame();
    // The list starts just beyond the right edge, with the panel's size and height: a panel at x =
    // 0 and 320 wide gives x = 320. From there viewShow brings it in.
    frame.origin.x += frame.width();
    auto list = sys::View::make<GoddessActionListView>(frame);
    list->setDireciton(QYAnimationView::kLeft);
    list->setDelegate(std::dynamic_pointer_cast<GoddessActionListViewDelegate>(shared_from_this()));
    // It goes into the root view and not into the panel: its frame is in the root's coordinates,
    // and the panel clips whatever lies outside its bounds.
    view()->addSubview(list);
    list->viewShow(true, true);
}

void GoddessActionVC::goddessChatWithModel(const std::shared_ptr<GodGrabModel>& model) {
    (void)model;
    // The flag must be cleared before dismiss, because viewWillDisappear reads it while the screen
    // closes.
    showManagerView_ = false;
    dismiss(true);
}

void GoddessActionVC::close(sys::GestureRecognizer& recognizer) {
    // A recognizer may report further states; acting on the end alone dismisses the screen once
    // per swipe.
    if (recognizer.state() == sys::GestureRecognizerState::Ended) dismiss(false);
}

void GoddessActionVC::touchesEnded(const std::vector<sys::Touch>& touches) {
    const auto panel = displayView();
    if (touches.empty() || !panel) return;
    // The panel's frame is in the coordinates of its parent, the root view, so the touch has to be
    // taken in that view too. The first touch alone decides.
    const sys::Point location = touches.front().locationInView(view().get());
    if (!panel->frame().contains(location)) dismiss(false);
}

void GoddessActionVC::dismiss(bool keepTabBarHidden) {
    std::function<void()> completion;
    // The completion runs after the closing animation, and thus after viewWillDisappear may have
    // shown the bar. It captures nothing and calls a static method, so it does not need the screen
    // to exist any more.
    if (keepTabBarHidden) completion = [] { setTabBarHidden(true); };
    dismissViewControllerAnimated(true, std::move(completion));
}
