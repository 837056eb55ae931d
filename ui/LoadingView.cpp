/*
 * Shows a small image turning endlessly and hides it again. The image view is made on the first
 * start and kept across stops, which only detach it, so later starts reuse it.
 */
#include "ui/LoadingView.h"

#include <numbers>

#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Screen.h"

namespace {

constexpr double kCircleSize = 20;
// The circle sits a little above the middle of the screen.
constexpr double kRaise = 30;
constexpr double kTurnSeconds = 1;

}  // namespace

LoadingView::LoadingView(sys::Rect frame) : sys::View(frame) {}

void LoadingView::startAnimating() {
    setHidden(false);
    if (!animationLayer_) createAnimationLayer();

    // Clears an earlier spin, so a repeated start begins again from zero.
    animationLayer_->removeAllAnimations();
    auto rotation = sys::BasicAnimation::withKeyPath("transform.rotation.z");
    rotation->setToValue(sys::AnimationValue(2 * std::numbers::pi));
    rotation->setDuration(kTurnSeconds);
    rotation->setRepeatCount(sys::LayerAnimation::kForever);
    animationLayer_->addAnimation(rotation, kRotationKey);

    // A second start without a stop finds the circle already attached.
    if (!animationLayer_->superview()) addSubview(animationLayer_);
    if (auto parent = superview()) parent->bringSubviewToFront(this);
}

void LoadingView::stopAnimating() {
    // Stopping before the first start only hides the view.
    if (animationLayer_) {
        animationLayer_->removeAllAnimations();
        animationLayer_->removeFromSuperview();
    }
    setHidden(true);
}

void LoadingView::createAnimationLayer() {
    animationLayer_ = std::make_shared<sys::ImageView>(sys::Image::named("LoadingCircel.png"));
    animationLayer_->setUserInteractionEnabled(false);
    const sys::Rect screen = sys::Screen::main().bounds();
    animationLayer_->setBounds({0, 0, kCircleSize, kCircleSize});
    // Measured from the screen, not this view's frame: 320 x 568 gives (160, 254).
    animationLayer_->setCenter({screen.width() / 2, screen.height() / 2 - kRaise});
}
