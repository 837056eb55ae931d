/*
 * Supplies the call button's view, starts its animation again whenever the app becomes active, and
 * presents the screen of kGrabScreenClass when it is clicked. The manager is the view's delegate
 * and keeps the latest one in callView_, which the observer set up in afterInit relies on.
 */
#include "summon/GoddessCallManager.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/NavigationController.h"
#include "shell/AppDelegate.h"
#include "summon/RootNavigation.h"
#include "ui/GlobalConfig.h"

namespace {

// The first system version whose screens can be presented over the current context.
constexpr double kOverContextVersion = 8.0;

}  // namespace

GoddessCallManager::~GoddessCallManager() {
    sys::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

void GoddessCallManager::afterInit() {
    sys::Object::afterInit();
    // shared_from_this() needs a shared owner, which does not exist yet in a constructor. The
    // observer holds a weak pointer, as a strong one would keep the manager alive and its
    // destructor, which removes the observer, from running.
    const std::weak_ptr<GoddessCallManager> weakSelf = shared_from_this();
    sys::NotificationCenter::defaultCenter().addObserver(static_cast<const void*>(this),
                                                         kAppDidBecomeActiveNotification,
                                                         [weakSelf](const sys::Notification&) {
                                                             if (const auto self = weakSelf.lock())
                                                                 self->appBecomeActivity();
                                                         });
}

std::shared_ptr<CallView> GoddessCallManager::callView() {
    // Each call builds a new view and replaces the kept one, so only the last view handed out is
    // animated again later.
    callView_ = sys::View::make<CallView>(sys::Rect{0, 0, kButtonSize, kButtonSize});
    callView_->circleView()->setImage(sys::Image::named("icon_manager_bg"));
    callView_->profileView()->setImage(sys::Image::named("icon_manager_vadu"));
    callView_->setDelegate(shared_from_this());
    callView_->transformAnimationStart();
    return callView_;
}

void GoddessCallManager::appBecomeActivity() {
    if (callView_) callView_->transformAnimationStart();
}

void GoddessCallManager::callViewClicked() {
    auto screen = std::dynamic_pointer_cast<sys::ViewController>(
        GlobalConfig::viewController(kGrabScreenClass));
    const auto navigator = appRootNavigator();
    if (!screen || !navigator) return;
    // Compared as numbers, since as text "10.0" would sort before "8.0".
    if (sys::TextNumbers::doubleValue(GlobalConfig::systemVersion()) >= kOverContextVersion) {
        screen->setModalPresentationStyle(sys::ModalPresentationStyle::OverCurrentContext);
    } else {
        // Below that version the style is set on the presenting navigator, not on the screen being
        // presented.
        navigator->setModalPresentationStyle(sys::ModalPresentationStyle::CurrentContext);
    }
    navigator->presentViewController(std::move(screen), true);
}
