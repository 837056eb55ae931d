/*
 * Shows the login screen: a three-page animated introduction behind the login controls, and the
 * routes into phone and WeChat login. viewDidLoad prepares the pages and starts the introduction,
 * where each page starts the next through its completion. Closures of the introduction hold the
 * screen strongly, while the login callback holds it weakly because it may come much later. Both
 * login routes share routingBlock(), which shows the error, opens the profile form for a first
 * login or ends onboarding.
 */
#include "account/LoginVC.h"

#include <numbers>
#include <vector>

#include "account/LoginVCNib.h"
#include "account/Onboarding.h"
#include "account/PhoneLoginVC.h"
#include "account/SessionSteps.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/WeChatKit.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Screen.h"
#include "shell/AppKeys.h"
#include "ui/GlobalConfig.h"
#include "ui/LoadingHud_Add.h"
#include "ui/UIView_Animation.h"

SYS_REGISTER_CLASS(LoginVC, TNBaseViewController);

namespace {

struct AnimationStep {
    double duration;
    std::function<void()> changes;
};

// Runs the view animations one after another, each started by the end of the one before,
// then `done`.
void animateChain(std::vector<AnimationStep> steps, std::function<void()> done,
                  std::size_t index = 0) {
    if (index == steps.size()) {
        if (done) done();
        return;
    }
    // The step is copied out first because `steps` is moved into the closure within the same call,
    // and arguments are evaluated in no fixed order. Each end callback passes index + 1, so five
    // steps finish when the index reaches 5.
    const AnimationStep step = steps[index];
    sys::Animation::animate(step.duration, step.changes,
                            inSession([steps = std::move(steps), done = std::move(done),
                                       index](bool) { animateChain(steps, done, index + 1); }));
}

}  // namespace

LoginVC::LoginVC() : TNBaseViewController(kNibName) {
    // The base has been given just the nib name so far; the nib is registered here, before
    // viewDidLoad uses the outlets.
    registerLoginVCNib();
    setHideNavigationBar(true);
}

void LoginVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    initializeView();
    startAnimating();
}

void LoginVC::initializeView() {
    for (const auto& page : {firstView, secondView, thirdView}) {
        if (page) page->setBackgroundColor(sys::Color::clear());
    }
    // These two stay hidden until the second page drops them in, where dropIn() shows them again.
    if (avartView) avartView->setHidden(true);
    if (secondTextView) secondTextView->setHidden(true);
    if (wechatButton && !weChatLoginOffered()) wechatButton->setHidden(true);
}

// Inserting directly below loginView keeps the login controls on top, and puts each new page above
// the ones inserted before it.
void LoginVC::insertPage(const std::shared_ptr<sys::View>& page) {
    view()->insertSubviewBelow(page, loginView.get());
}

void LoginVC::startAnimating() {
    const auto screen = self();
    firstViewStartAnimatingCompletion([screen] {
        screen->secondViewStartAnimatingCompletion([screen] {
            // The first page can go only now, because its turning animation runs while the second
            // page comes in.
            screen->firstView->removeFromSuperview();
            screen->thirdViewStartAnimatingCompletion([] {});
        });
    });
}

void LoginVC::firstViewStartAnimatingCompletion(std::function<void()> completion) {
    const auto screen = self();
    // Made transparent before the page is inserted, so the text does not show at full strength
    // ahead of its one-second fade.
    firstTextView->setAlpha(0);
    insertPage(firstView);
    sys::Animation::animate(
        1.0, [screen] { screen->firstTextView->setAlpha(1); },
        inSession([screen, completion](bool) {
            animationWithType(*screen->firstTextView, 1, 1.0, 1.2, 0.15, true, false, 2, nullptr);
            // The two seconds run from the start of the text's next animation, not from its end.
            // With the fade of 1.0 s before it, the second page begins about 3 s after the first.
            postAfterInSession(2.0, [screen, completion] {
                if (completion) completion();
            });
        }));
}

// Drops a view from above its parent to the place it has now. A frame at y 100 with height 40
// starts at y -40, just out of sight, and springs back to 100. The target must be read before the
// frame is changed, and the view is shown only after it has moved, so it does not flash at its
// final place.
void LoginVC::dropIn(const std::shared_ptr<sys::View>& view, double damping, bool show) {
    const sys::Rect target = view->frame();
    view->setFrame({target.x(), -target.height(), target.width(), target.height()});
    if (show) view->setHidden(false);
    sys::Animation::animateWithSpring(0.5, 0, damping, 1.0, 0,
                                      [view, target] { view->setFrame(target); });
}

void LoginVC::secondViewStartAnimatingCompletion(std::function<void()> completion) {
    const auto screen = self();
    postInSession([screen, completion] {
        screen->insertPage(screen->secondView);
        animationWithType(*screen->firstTextView, 4, 1.0, 0.0, 0.2, false, false, 0, nullptr);
        screen->dropIn(screen->avartView, 0.6, true);
        screen->dropIn(screen->secondTextView, 0.7, true);
        // This view was not hidden at the start, so there is nothing to show again.
        screen->dropIn(screen->secondClothingView, 0.7, false);

        // Page 1 turns away about the bottom-left corner of the screen.
        const auto swing = animationWithType(2, 0.0, -std::numbers::pi, 0.7, false, false, 0);
        swing->setBeginTime(sys::Animation::currentMediaTime() + 0.1);
        // The centre says where the anchor point lies, so moving the anchor to the bottom-left
        // corner needs a new centre as well. At x 0 and the screen's height, a page as large as
        // the screen stays where it was; with the old centre it would jump.
        screen->firstView->layer().anchorPoint = {0, 1};
        screen->firstView->setCenter({0, sys::Screen::main().bounds().height()});
        screen->firstView->addAnimation(swing);

        // Leaves room for everything above to finish: the turn ends at 0.1 + 0.7 = 0.8 s and the
        // springs take 0.5 s.
        postAfterInSession(1.5, [screen, completion] {
            if (completion) completion();
        });
    });
}

void LoginVC::thirdViewStartAnimatingCompletion(std::function<void()> completion) {
    const auto screen = self();
    postInSession([screen, completion] {
        // Each part of the card starts collapsed and grows back to where the file put it.
        const auto collapseHeight = [](const std::shared_ptr<sys::View>& v, bool upwards) {
            const sys::Rect f = v->frame();
            // With `upwards` the bottom edge stays fixed: y 100 and height 40 collapse to y 140
            // and height 0, and the line grows up. Without it the top edge stays at 100 and the
            // line grows down.
            v->setFrame({f.x(), upwards ? f.maxY() : f.y(), f.width(), 0});
            return f;
        };
        const auto collapseWidth = [](const std::shared_ptr<sys::View>& v) {
            const sys::Rect f = v->frame();
            v->setFrame({f.x(), f.y(), 0, f.height()});
            return f;
        };
        // Everything is collapsed before the page is inserted, and the saved frames are what the
        // later steps restore. Collapsing a part twice would lose its real size.
        const sys::Rect down = collapseHeight(screen->thirdDownLineView, true);
        const sys::Rect up = collapseHeight(screen->thirdUpLineView, false);
        const sys::Rect arrow = collapseHeight(screen->thirdTextArrowView, false);
        const sys::Rect display = collapseWidth(screen->thirdDisplayLineView);
        const sys::Rect text = collapseWidth(screen->thirdTextView);
        const sys::Rect textLine = collapseWidth(screen->thirdTextLineView);
        const sys::Rect height = collapseWidth(screen->heightView);
        const sys::Rect weight = collapseWidth(screen->weightView);
        const sys::Rect job = collapseWidth(screen->jobView);

        screen->thirdView->setAlpha(0);
        screen->insertPage(screen->thirdView);
        sys::Animation::animate(
            0.5,
            [screen] {
                screen->secondClothingView->setAlpha(0);
                screen->thirdView->setAlpha(1);
            },
            inSession([=](bool) {
                screen->loginView->setBackgroundColor(sys::Color::clear());
                // The second page stays underneath until the third is fully opaque, so nothing is
                // missing during the fade.
                screen->secondView->removeFromSuperview();
                // After this pause the parts grow back over 0.2 + 0.2 + 3 × 0.1 = 0.7 s. The
                // closures copy the screen pointer and the frames, because this function has
                // returned long before they run.
                postAfterInSession(0.6, [=] {
                    // Lines, then the row line, then the three rows one after another.
                    animateChain(
                        {{0.2,
                          [=] {
                              screen->thirdUpLineView->setFrame(up);
                              screen->thirdDownLineView->setFrame(down);
                          }},
                         {0.2, [=] { screen->thirdDisplayLineView->setFrame(display); }},
                         {0.1, [=] { screen->heightView->setFrame(height); }},
                         {0.1, [=] { screen->weightView->setFrame(weight); }},
                         {0.1, [=] { screen->jobView->setFrame(job); }}},
                        [=] {
                            // The fade takes 0.5 s and the wait below counts from its start, so
                            // the closing text follows half a second after the old text is gone.
                            sys::Animation::animate(
                                0.5, [screen] { screen->secondTextView->setAlpha(0); });
                            // The closing text starts a second after that fade begins.
                            postAfterInSession(1.0, [=] {
                                animateChain(
                                    {{0.1, [=] { screen->thirdTextView->setFrame(text); }},
                                     {0.2, [=] { screen->thirdTextLineView->setFrame(textLine); }},
                                     {0.2, [=] { screen->thirdTextArrowView->setFrame(arrow); }}},
                                    completion);
                            });
                        });
                });
            }));
    });
}

UserCenterLoginCallBack LoginVC::routingBlock() {
    // Weak, so a login still in progress does not keep a closed screen alive.
    const std::weak_ptr<LoginVC> weakScreen = self();
    return [weakScreen](bool success, bool, std::optional<std::string> message,
                        std::shared_ptr<UserInfo> user) {
        const auto screen = weakScreen.lock();
        // Success without a user is treated as a failure. The error is shown even if the screen is
        // gone, then with a null view and, when no message came, with empty text.
        if (!success || !user) {
            LoadingHud::showError(message.value_or(""), screen ? screen->view() : nullptr);
            return;
        }
        // A first login needs the screen to push the form from, so nothing is pushed when the
        // screen or its navigation is gone. Ending onboarding below needs neither, just the user's
        // gender.
        if (user->isFirst()) {
            const auto next = std::dynamic_pointer_cast<sys::ViewController>(
                GlobalConfig::viewController("ModifyUserInfoVC"));
            if (next && screen && screen->navigationController()) {
                screen->navigationController()->pushViewController(next, true);
            }
            return;
        }
        endOnboarding(user->gender());
    };
}

void LoginVC::phoneLogin() {
    auto phone = sys::Object::make<PhoneLoginVC>();
    // Set before the push, so the phone screen has its callback before the user can do anything
    // there.
    phone->setLoginCallBack(routingBlock());
    if (const auto navigation = navigationController()) navigation->pushViewController(phone, true);
}

bool LoginVC::weChatLoginOffered() {
    // Without the app secret (a setting with no default) the code exchange cannot work, so
    // the button is not shown at all.
    return sys::WeChatKit::shared().isWXAppInstalled() && !AppKeys::weChatAppSecret().empty();
}

void LoginVC::wechatLogin() {
    // Checked again on the tap because the button is hidden just once, in initializeView(), and
    // the answer may have changed since, for instance if WeChat was removed.
    if (!weChatLoginOffered()) return;
    UserCenter::sharedInstance().authWithWechatWithCallback(routingBlock(), sys::Value());
}
