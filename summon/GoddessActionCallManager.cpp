/*
 * Keeps the auto-grab state and shows it on a button it creates on request. Changes of state, the
 * button's creation and the app becoming active all end in the same refresh, which derives image
 * and animation from the stored flag. The manager must be owned by a shared_ptr before the button
 * is requested, because the notification observer is built from shared_from_this().
 */
#include "summon/GoddessActionCallManager.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "shell/AppDelegate.h"

GoddessActionCallManager::~GoddessActionCallManager() {
    if (callView_) callView_->transformAnimationStop();
    sys::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

std::shared_ptr<CallView> GoddessActionCallManager::callView() {
    callView_ = sys::View::make<CallView>(sys::Rect{0, 0, kButtonSize, kButtonSize});
    ininializeCallView();
    initializeData();
    return callView_;
}

void GoddessActionCallManager::ininializeCallView() {
    // A new button starts at off, so a state set before callView() is lost; set it afterwards.
    on_ = false;
    callView_->circleView()->setImage(sys::Image::named("home_item_circle03"));
    callView_->setAnimationDuration(kTurnSeconds);
    callView_->goddessNumber()->setHidden(true);
    refreshCallView();
}

void GoddessActionCallManager::initializeData() {
    // Held weakly so that the notification centre does not prolong the manager's life; the
    // destructor removes the observer.
    const std::weak_ptr<GoddessActionCallManager> weakSelf = shared_from_this();
    sys::NotificationCenter::defaultCenter().addObserver(static_cast<const void*>(this),
                                                         kAppDidBecomeActiveNotification,
                                                         [weakSelf](const sys::Notification&) {
                                                             if (const auto self = weakSelf.lock())
                                                                 self->appBecomeActivity();
                                                         });
}

void GoddessActionCallManager::setOn(bool on) {
    on_ = on;
    refreshCallView();
}

void GoddessActionCallManager::refreshCallView() {
    // Without a button the state is just stored and there is nothing to draw.
    if (!callView_) return;
    callView_->profileView()->setImage(sys::Image::named(isAutoGrab() ? kOnImage : kOffImage));
    if (isAutoGrab()) {
        callView_->transformAnimationStart();
    } else {
        callView_->transformAnimationStop();
    }
}

void GoddessActionCallManager::appBecomeActivity() {
    refreshCallView();
}

void GoddessActionCallManager::startActivity() {
    if (callView_) callView_->startActivity();
}

void GoddessActionCallManager::stopActivity() {
    if (callView_) callView_->stopActivity();
}
