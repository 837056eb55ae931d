/*
 * Declares the phone sign-in screen with its texts, request path and storage key. The controls are
 * created in initializeView, so their accessors return null before the view has loaded. timer_ and
 * defaultRemain_ together describe the countdown, and timer_ decides whether one is running.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "account/BorderField.h"
#include "account/LineFeedEndsEditing.h"
#include "account/UserCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Button.h"
#include "ui/TNBaseViewController.h"

namespace sys {
struct Notification;
}

// Sign-in by mobile number and SMS code. The code button counts 60 seconds down after a code
// was sent; a successful login remembers the number (user defaults "phone") and hands the
// result to loginCallBack, which routes the user on.
class PhoneLoginVC : public TNBaseViewController, public LineFeedEndsEditing {
public:
    static constexpr std::int64_t kCountdownSeconds = 60;
    static constexpr const char* kPhoneKey = "phone";
    static constexpr const char* kCodePath = "api/user/code";
    static constexpr const char* kWrongNumber = "请输入正确的手机号";
    static constexpr const char* kNoCode = "请输入验证码";
    static constexpr const char* kCodeSent = "验证码发送成功，请注意查收";
    static constexpr const char* kCodeFailed = "验证码获取失败，请重试";
    static constexpr const char* kCodeTitle = "获取验证码";

    // True for "1" followed by exactly ten decimal digits.
    static bool checkPhoneNumber(const std::string& number);

    const UserCenterLoginCallBack& loginCallBack() const { return loginCallBack_; }
    // Applies from the next confirm tap; a login already under way keeps the callback it started
    // with.
    void setLoginCallBack(UserCenterLoginCallBack callBack) {
        loginCallBack_ = std::move(callBack);
    }

    const std::shared_ptr<BorderField>& phoneField() const { return phoneField_; }
    const std::shared_ptr<BorderField>& authCodeField() const { return authCodeField_; }
    const std::shared_ptr<sys::Button>& authCodeBtn() const { return authCodeBtn_; }
    const std::shared_ptr<sys::Button>& loginButton() const { return loginButton_; }
    const std::shared_ptr<sys::View>& loginView() const { return loginView_; }
    std::int64_t defaultRemain() const { return defaultRemain_; }
    // Follows the timer and not defaultRemain_, which is already 0 during the last second of a
    // countdown.
    bool isCounting() const { return timer_ != nullptr; }

    void viewDidLoad() override;
    void initializeView() override;
    void initializeData() override;
    void viewWillDisappear(bool animated) override;
    void touchesEnded(const std::vector<sys::Touch>& touches) override;
    using TNBaseViewController::onRightSwipe;
    // The using line above keeps base overloads of this name visible, which the override alone
    // would hide.
    void onRightSwipe() override;

    void onAuthCodeBtnClicked();
    void onLoginButtonClicked();
    void startTimer();
    void onTimer();
    // May be called with no countdown running; it then just puts the button in its ready state.
    void cancelTimer();
    void keyboardWillChangeFrame(const sys::Notification& notification);

private:
    std::shared_ptr<BorderField> makeField(sys::Rect frame, const std::string& placeholder);
    void addLine(const sys::Rect& under);
    std::string enteredNumber() const;

    std::shared_ptr<BorderField> phoneField_;
    std::shared_ptr<BorderField> authCodeField_;
    std::shared_ptr<sys::Button> authCodeBtn_;
    std::shared_ptr<sys::Button> loginButton_;
    std::shared_ptr<sys::View> loginView_;
    // Meaningful only while timer_ is set: a countdown cancelled early leaves its last value here.
    std::int64_t defaultRemain_ = 0;
    // Its closure owns the screen, which forms a cycle until cancelTimer empties this field.
    std::shared_ptr<sys::Timer> timer_;
    // May be empty; it is tested before the call.
    UserCenterLoginCallBack loginCallBack_;
};
