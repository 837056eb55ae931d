/*
 * Builds and runs the sign-in screen for a mobile number and an SMS code. viewDidLoad lays out a
 * panel at the bottom edge and subscribes to keyboard frame changes, which move it. The code
 * button posts the signed number, and a good reply starts a one-second timer that keeps the button
 * disabled until cancelTimer resets it. The confirm button hands number and code to UserCenter,
 * whose answer saves the number and calls the login callback. The running timer owns the screen,
 * so a countdown must be cancelled before the screen can be freed.
 */
#include "account/PhoneLoginVC.h"

#include <regex>

#include "account/ReplyScope.h"
#include "account/SessionSteps.h"
#include "account/SignInLook.h"
#include "account/StringTrimming.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Keyboard.h"
#include "shell/HttpRequestEngine.h"
#include "shell/XAuthSign.h"
#include "ui/GlobalConfig.h"
#include "ui/UIColor_Extends.h"

SYS_REGISTER_CLASS(PhoneLoginVC, TNBaseViewController);

namespace {

constexpr double kToastOffset = 30;

// Used both at layout and in cancelTimer, so the button gets its first colour back after a
// countdown.
sys::Color codeButtonColor() {
    return colorWithHexString("00aee6").value();
}

void toast(const std::string& text) {
    GlobalConfig::showAlertViewWithMessage(text, kToastOffset);
}

}  // namespace

// regex_match needs the whole string to fit, so a leading space or "+86" fails. Callers pass the
// number through enteredNumber first.
bool PhoneLoginVC::checkPhoneNumber(const std::string& number) {
    static const std::regex kMobile("^1[0-9]{10}$");
    return std::regex_match(number, kMobile);
}

void PhoneLoginVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setHideNavigationBar(true);
    setTitle("手机登录");
    // The view comes first because the keyboard handler registered by initializeData dereferences
    // loginView_.
    initializeView();
    initializeData();
}

// Needs loginView_ to exist already, since the new field is added to it here.
std::shared_ptr<BorderField> PhoneLoginVC::makeField(sys::Rect frame,
                                                     const std::string& placeholder) {
    auto field = std::make_shared<BorderField>(frame);
    field->setAttributedPlaceholder(
        sys::AttributedString(placeholder, std::nullopt, sys::Color::whiteColor()));
    field->setTextColor(sys::Color::whiteColor());
    field->setBorderStyle(sys::TextBorderStyle::None);
    field->setFont(sys::Font::system(14));
    field->setReturnKeyType(sys::ReturnKeyType::Done);
    field->setKeyboardType(sys::KeyboardType::DecimalPad);
    field->setDelegate(std::static_pointer_cast<LineFeedEndsEditing>(sys::sharedFrom(this)));
    loginView_->addSubview(field);
    return field;
}

// The line lies inside the field's bottom edge: a field from y 0 to 45 gets it at 44.
void PhoneLoginVC::addLine(const sys::Rect& under) {
    auto line =
        std::make_shared<sys::View>(sys::Rect{under.x(), under.maxY() - 1, under.width(), 1});
    line->setBackgroundColor(sys::Color::whiteColor());
    loginView_->addSubview(line);
}

void PhoneLoginVC::initializeView() {
    const sys::ViewPtr root = view();
    const double width = root->bounds().width();
    const double height = root->bounds().height();
    addLoginBackground(*root, 0.3);

    const std::weak_ptr<PhoneLoginVC> weakSelf = sys::sharedFrom(this);
    // Turns a method into a tap handler that holds the screen weakly. The screen owns its buttons,
    // so a strong capture would form a cycle.
    const auto bind = [weakSelf](void (PhoneLoginVC::*action)()) {
        return [weakSelf, action](sys::Control&) {
            if (const auto self = weakSelf.lock()) ((*self).*action)();
        };
    };

    addBackButton(*root, weakSelf, [weakSelf] {
        if (const auto self = weakSelf.lock()) self->onRightSwipe();
    });

    // The height stays 0 until the children are placed; it is worked out from them below.
    loginView_ = std::make_shared<sys::View>(sys::Rect{0, 0, width, 0});
    root->addSubview(loginView_);

    phoneField_ = makeField({15, 0, width - 30, 45}, "输入手机号");
    addLine(phoneField_->frame());
    const sys::Rect phone = phoneField_->frame();
    // Three margins of 15 are taken off, then field and button share the rest two to one. With a
    // width of 375 that is 220 and 110, and the button ends at 360.
    authCodeField_ = makeField({15, phone.maxY() + 15, (width - 45) * 2 / 3, 45}, "输入验证码");
    addLine(authCodeField_->frame());
    const sys::Rect code = authCodeField_->frame();

    authCodeBtn_ = sys::Button::withType(sys::ButtonType::Custom);
    authCodeBtn_->setFrame({code.maxX() + 15, code.y(), code.width() / 2, 45});
    authCodeBtn_->setTitle(kCodeTitle);
    authCodeBtn_->setTitleColor(sys::Color::whiteColor());
    authCodeBtn_->titleLabel()->setFont(sys::Font::system(14));
    authCodeBtn_->setBackgroundColor(codeButtonColor());
    authCodeBtn_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside,
                            bind(&PhoneLoginVC::onAuthCodeBtnClicked));
    loginView_->addSubview(authCodeBtn_);

    loginButton_ = sys::Button::withType(sys::ButtonType::Custom);
    loginButton_->setFrame({15, code.maxY() + 30, width - 30, 40});
    loginButton_->setBackgroundColor(sys::Color::black());
    loginButton_->setTitle("确定");
    loginButton_->setTitleColor(sys::Color::whiteColor());
    loginButton_->titleLabel()->setFont(sys::Font::system(16));
    loginButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside,
                            bind(&PhoneLoginVC::onLoginButtonClicked));
    loginView_->addSubview(loginButton_);

    // The rows end at 45, 105 and 175, so the panel is 190 high and sits flush with the bottom of
    // the view.
    const double panelHeight = loginButton_->frame().maxY() + 15;
    loginView_->setFrame({0, height - panelHeight, width, panelHeight});

    const std::string remembered = GlobalConfig::getObjectWithKey(kPhoneKey);
    if (!remembered.empty()) phoneField_->setText(remembered);
}

void PhoneLoginVC::initializeData() {
    const std::weak_ptr<PhoneLoginVC> weakSelf = sys::sharedFrom(this);
    sys::NotificationCenter::defaultCenter().addObserver(
        weakSelf, sys::kKeyboardWillChangeFrameNotification,
        [weakSelf](const sys::Notification& notification) {
            if (const auto self = weakSelf.lock()) self->keyboardWillChangeFrame(notification);
        });
}

// Places the panel directly above the covered part of the view. With a height of 667, a cover of
// 216 and a panel of 190, y becomes 261; a cover of 0 brings it back to the bottom.
void PhoneLoginVC::keyboardWillChangeFrame(const sys::Notification& notification) {
    const double height = view()->bounds().height();
    const KeyboardCover cover = keyboardCover(notification, height);
    const double y = height - cover.height - loginView_->frame().height();
    const std::weak_ptr<sys::View> panel = loginView_;
    sys::Animation::animate(cover.duration, [panel, y] {
        if (const auto view = panel.lock()) {
            sys::Rect frame = view->frame();
            frame.origin.y = y;
            view->setFrame(frame);
        }
    });
}

std::string PhoneLoginVC::enteredNumber() const {
    return trimmingWhitespace(phoneField_->text());
}

void PhoneLoginVC::onAuthCodeBtnClicked() {
    const std::string number = enteredNumber();
    if (!checkPhoneNumber(number)) {
        toast(kWrongNumber);
        return;
    }
    phoneField_->resignFirstResponder();
    startloading();

    sys::Dictionary params{{"mobile", number}};
    // Signs the dictionary in place, so it has to run before params is moved into the request.
    XAuthSign::encryptionWithValueParams(params);
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kCodePath, HttpRequestEngine::kPost, 0,
        sys::Value(std::make_shared<sys::Dictionary>(std::move(params))), shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value&) {
            // Without an owner the whole reply is dropped, including the toast and the countdown.
            const auto self = scope.owner();
            if (!self) return;
            self->endLoading();
            toast(kCodeSent);
            self->startTimer();
        },
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            const auto self = scope.owner();
            if (!self) return;
            self->endLoading();
            // A transport failure gets the fixed text; other errors show error.domain, which
            // carries the service's own message.
            toast(error.code == HttpRequestEngine::kTransportFailureCode ? kCodeFailed
                                                                         : error.domain);
        });
}

void PhoneLoginVC::startTimer() {
    // Stops a countdown still running, so that two timers never decrement the same counter.
    if (timer_) timer_->invalidate();
    authCodeBtn_->setUserInteractionEnabled(false);
    authCodeBtn_->setBackgroundColor(sys::Color::named("lightGray"));
    defaultRemain_ = kCountdownSeconds;
    // The timer holds the screen while it counts; cancelTimer lets it go.
    timer_ =
        timerInSession(1.0, true, [self = sys::sharedFrom(this)](sys::Timer&) { self->onTimer(); });
    // Ticks once at once, so the title changes without a second's delay. defaultRemain_ must be
    // set by now, as a 0 would make this tick end the countdown.
    timer_->fire();
}

// Decrements before showing: the first tick turns 60 into "59秒", the sixtieth shows "0秒", and the
// one after finds 0 and resets the button.
void PhoneLoginVC::onTimer() {
    if (defaultRemain_ > 0) {
        --defaultRemain_;
        authCodeBtn_->setTitle(std::to_string(defaultRemain_) + "秒");
        return;
    }
    cancelTimer();
}

void PhoneLoginVC::cancelTimer() {
    // timer_ is emptied before the timer is invalidated, while the local pointer keeps the timer
    // alive for that call. A repeated call finds nothing to stop.
    if (const auto timer = std::exchange(timer_, nullptr)) timer->invalidate();
    if (!authCodeBtn_) return;
    authCodeBtn_->setUserInteractionEnabled(true);
    authCodeBtn_->setBackgroundColor(codeButtonColor());
    authCodeBtn_->setTitle(kCodeTitle);
}

void PhoneLoginVC::viewWillDisappear(bool animated) {
    TNBaseViewController::viewWillDisappear(animated);
    // Breaks the timer's hold on the screen, and leaves the button ready if the user comes back.
    cancelTimer();
}

void PhoneLoginVC::onLoginButtonClicked() {
    phoneField_->resignFirstResponder();
    authCodeField_->resignFirstResponder();
    const std::string number = enteredNumber();
    // Unlike the number, the code is sent untrimmed, so a code of blanks alone passes the empty
    // check.
    const std::string code = authCodeField_->text();
    if (!checkPhoneNumber(number)) {
        toast(kWrongNumber);
        return;
    }
    if (code.empty()) {
        toast(kNoCode);
        return;
    }
    startloading();
    // A login answered after the man left this screen has signed him in all the same: the
    // number is kept and the user routed on; only the screen's own reactions need it.
    const std::weak_ptr<PhoneLoginVC> weakSelf = sys::sharedFrom(this);
    // The callback is copied at the tap, so it outlives the screen, and replacing it later does
    // not affect this login.
    UserCenter::sharedInstance().loginWithMobile(
        number, code, sys::Value(),
        [weakSelf, number, routed = loginCallBack_](bool success, bool flag,
                                                    std::optional<std::string> message,
                                                    std::shared_ptr<UserInfo> user) {
            const auto self = weakSelf.lock();
            if (self) self->endLoading();
            if (!success) {
                if (self) toast(message.value_or(""));
                return;
            }
            // Reached on success alone, so a refused number never replaces the remembered one. It
            // is stored before routing, so the callback runs with the number already saved.
            GlobalConfig::saveUserDefaultWithDictionary(
                sys::Dictionary{{kPhoneKey, GlobalConfig::convertToString(sys::Value(number))}});
            if (routed) routed(success, flag, message, user);
        });
}

void PhoneLoginVC::touchesEnded(const std::vector<sys::Touch>& touches) {
    TNBaseViewController::touchesEnded(touches);
    // Ending editing lets the keyboard close, which moves the panel back down through the
    // notification.
    view()->endEditing(true);
}

// The back button takes this path too, so both fields give up focus before the base class acts.
void PhoneLoginVC::onRightSwipe() {
    phoneField_->resignFirstResponder();
    authCodeField_->resignFirstResponder();
    TNBaseViewController::onRightSwipe();
}
