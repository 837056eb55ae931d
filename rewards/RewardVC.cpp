/*
 * Puts two picture buttons on a white view and starts the closing delay at load, with the timer
 * ending in the same onClickCancel that others may call.
 */
#include "rewards/RewardVC.h"

#include "account/SessionSteps.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/NavigationController.h"
#include "shell/AppDelegate.h"

SYS_REGISTER_CLASS(RewardVC, TNBaseViewController);

void RewardVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    view()->setBackgroundColor(sys::Color::whiteColor());
    button1 = sys::View::make<sys::Button>(sys::Rect{110, 160, 100, 100});
    button1->setImage(sys::Image::named("icon_award_bags"));
    button2 = sys::View::make<sys::Button>(sys::Rect{145, 280, 30, 30});
    button2->setImage(sys::Image::named("icon_coin_1"));
    view()->addSubview(button1);
    view()->addSubview(button2);
    // The waiting task holds the screen weakly, so it does not keep a released screen alive; when
    // the screen is gone, lock gives null and nothing is popped.
    const std::weak_ptr<RewardVC> weakSelf = sys::sharedFrom(this);
    postAfterInSession(kCloseDelay, [weakSelf] {
        if (const auto self = weakSelf.lock()) self->onClickCancel();
    });
}

void RewardVC::onClickCancel() {
    // A screen left already must not take another one with it.
    const auto navigator = AppDelegate::currentRootNavigator();
    // Without a root navigator the call does nothing.
    if (navigator && navigator->topViewController().get() == this) {
        navigator->popViewControllerAnimated(true);
    }
}
