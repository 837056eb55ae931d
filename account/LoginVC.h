#pragma once

#include <functional>
#include <memory>

#include "account/UserCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "ui/TNBaseViewController.h"

// The first screen of a signed-out user: a three-page animated introduction (played once per
// screen, from viewDidLoad), the phone and WeChat sign-in buttons, and the routing of the
// signed-in user: unfinished onboarding to the basic profile step, otherwise the role home.
// Its views come from the interface file "LoginVC".
class LoginVC : public TNBaseViewController {
public:
    static constexpr const char* kNibName = "LoginVC";

    LoginVC();

    void viewDidLoad() override;
    void initializeView() override;

    void startAnimating();
    void firstViewStartAnimatingCompletion(std::function<void()> completion);
    void secondViewStartAnimatingCompletion(std::function<void()> completion);
    void thirdViewStartAnimatingCompletion(std::function<void()> completion);

    // The phone button: the phone login screen with the routing block.
    void phoneLogin();
    // The WeChat button: the WeChat login with the routing block, when it is offered.
    void wechatLogin();
    // WeChat is installed and the app secret is set; otherwise the button is hidden.
    static bool weChatLoginOffered();

    // What both logins hand their result to.
    UserCenterLoginCallBack routingBlock();

    // Outlets of the interface file. The three pages are held here and enter the view tree
    // only while the introduction shows them.
    std::shared_ptr<sys::View> loginView;
    std::shared_ptr<sys::Button> wechatButton;
    std::shared_ptr<sys::View> firstView;
    std::shared_ptr<sys::ImageView> firstTextView;
    std::shared_ptr<sys::View> secondView;
    std::shared_ptr<sys::ImageView> avartView;
    std::shared_ptr<sys::ImageView> secondTextView;
    std::shared_ptr<sys::View> secondClothingView;
    std::shared_ptr<sys::View> thirdView;
    std::shared_ptr<sys::ImageView> thirdUpLineView;
    std::shared_ptr<sys::ImageView> thirdDownLineView;
    std::shared_ptr<sys::View> thirdDisplayLineView;
    std::shared_ptr<sys::View> heightView;
    std::shared_ptr<sys::View> weightView;
    std::shared_ptr<sys::View> jobView;
    std::shared_ptr<sys::View> thirdTextView;
    std::shared_ptr<sys::View> thirdTextLineView;
    std::shared_ptr<sys::View> thirdTextArrowView;
    std::shared_ptr<sys::ImageView> CircleLineView;
    std::shared_ptr<sys::ImageView> firstPersonView;
    std::shared_ptr<sys::ImageView> secondLineView;
    std::shared_ptr<sys::ImageView> thirdPersonView;

private:
    std::shared_ptr<LoginVC> self() { return sys::sharedFrom(this); }
    void insertPage(const std::shared_ptr<sys::View>& page);
    void dropIn(const std::shared_ptr<sys::View>& view, double damping, bool show);
};
