/*
 * Builds a round button from stacked subviews and drives the endless rotation of its ring. The
 * constructor lays out the parts; afterInit() then registers for the background notification. Two
 * flags steer the rest: isRuning_ decides whether a start installs a rotation, and activitying_
 * whether a finished touch reaches the delegate. pauseLayer() and resumeLayer() leave both flags
 * alone and act on the clock of whichever view they are given.
 */
#include "summon/CallView.h"

#include <cmath>
#include <numbers>

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "shell/AppDelegate.h"

CallView::CallView(sys::Rect frame) : BaseView(frame) {
    CallView::initializeView();
}

CallView::~CallView() {
    sys::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

// weak_from_this() is empty while the constructor runs, so the observer is registered here, once a
// shared_ptr owns the view.
void CallView::afterInit() {
    BaseView::afterInit();
    initializeData();
}

void CallView::initializeView() {
    const sys::Point middle = center();

    circleView_ = std::make_shared<sys::ImageView>(bounds());
    addSubview(circleView_);

    profileView_ = std::make_shared<sys::ImageView>(sys::Rect{0, 0, kProfileSize, kProfileSize});
    profileView_->setContentMode(sys::ContentMode::ScaleAspectFill);
    profileView_->layer().cornerRadius = kProfileSize / 2;
    profileView_->setClipsToBounds(true);
    profileView_->setCenter(middle);
    addSubview(profileView_);

    goddessNumber_ = std::make_shared<sys::Label>(sys::Rect{0, 0, kBadgeSize, kBadgeSize});
    goddessNumber_->setBackgroundColor(sys::Color::rgb255(255, 89, 147));
    goddessNumber_->setTextColor(sys::Color::whiteColor());
    goddessNumber_->setTextAlignment(sys::TextAlignment::Center);
    goddessNumber_->setFont(sys::Font::named("Arial-BoldMT", 14));
    goddessNumber_->layer().cornerRadius = kBadgeSize / 2;
    goddessNumber_->setClipsToBounds(true);
    // In a 48-point view at the origin the centre is (24, -31) and the badge spans y -41 to -21,
    // outside the bounds, so clipping this view would hide it.
    goddessNumber_->setCenter({middle.x, middle.y - kBadgeRise});
    goddessNumber_->setHidden(true);
    addSubview(goddessNumber_);

    activityView_ =
        std::make_shared<sys::ActivityIndicatorView>(sys::ActivityIndicatorViewStyle::WhiteLarge);
    activityView_->setCenter(middle);
    activityView_->setHidden(true);
    addSubview(activityView_);
}

void CallView::initializeData() {
    // Held weakly so that the notification centre does not keep the view alive; the raw `this`
    // below is the key the destructor removes.
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    sys::NotificationCenter::defaultCenter().addObserver(
        static_cast<const void*>(this), kAppEnterBackgroundNotification,
        [weakSelf](const sys::Notification&) {
            if (const auto self = std::static_pointer_cast<CallView>(weakSelf.lock())) {
                self->appEnterBackground();
            }
        });
}

void CallView::transformAnimationStart() {
    if (isRuning_) return;
    auto rotation = sys::BasicAnimation::withKeyPath("transform.rotation.z");
    rotation->setFromValue(0.0);
    rotation->setToValue(static_cast<double>(static_cast<float>(2 * std::numbers::pi)));
    rotation->setDuration(animationDuration_ > 0 ? animationDuration_ : kDefaultTurnSeconds);
    rotation->setRepeatCount(sys::LayerAnimation::kForever);
    rotation->setTimingFunction(sys::MediaTimingFunction::Linear);
    // The fixed key makes this replace a rotation still on the layer after the background cleared
    // the flag.
    circleView_->addAnimation(rotation, kRotationKey);
    isRuning_ = true;
}

void CallView::pauseLayer(sys::View& layer) {
    // Read before the speed becomes 0, because local time depends on the speed.
    const double pausedTime = layer.localTime(sys::Animation::currentMediaTime());
    layer.setSpeed(0);
    layer.setTimeOffset(pausedTime);
}

// Undoes the freeze, then delays the layer by the time it stood still. Paused at 100.25 and
// resumed at 101.85, it gets begin time 1.6, so its local time is 100.25 again. The old begin time
// is zeroed before the clock is read; otherwise the delay of an earlier pause would be lost.
void CallView::resumeLayer(sys::View& layer) {
    const double pausedTime = layer.timeOffset();
    layer.setSpeed(1);
    layer.setTimeOffset(0);
    layer.setBeginTime(0);
    const double sincePause = layer.localTime(sys::Animation::currentMediaTime()) - pausedTime;
    layer.setBeginTime(sincePause);
}

void CallView::transformAnimationStop() {
    circleView_->removeAllAnimations();
    isRuning_ = false;
}

void CallView::startActivity() {
    activityView_->startAnimating();
    activityView_->setHidden(false);
    activitying_ = true;
}

void CallView::stopActivity() {
    activityView_->stopAnimating();
    activityView_->setHidden(true);
    activitying_ = false;
}

void CallView::appEnterBackground() {
    isRuning_ = false;
}

void CallView::touchesEnded(const std::vector<sys::Touch>& touches) {
    (void)touches;
    if (activitying_) return;
    // A delegate that is unset or already destroyed makes the tap a no-op.
    if (const auto delegate = delegate_.lock()) delegate->callViewClicked();
}
