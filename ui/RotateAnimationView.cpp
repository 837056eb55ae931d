/*
 * Spins a picture by giving a child image view a repeating rotation, while the view itself stays
 * unrotated. The constructor makes that child, and the later calls work on it. No field records
 * whether it is spinning: that is read back from the animation stored under kRotateKey.
 */
#include "ui/RotateAnimationView.h"

#include <numbers>

#include "platform/uikit/ImageView.h"
#include "platform/uikit/KeyframeAnimation.h"

double DegreesToRadians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

sys::Value DegreesToRadiansNumber(double degrees) {
    return static_cast<double>(static_cast<float>(DegreesToRadians(degrees)));
}

RotateAnimationView::RotateAnimationView(sys::Rect frame) : View(frame) {
    initWithCustom();
}

void RotateAnimationView::initWithCustom() {
    rotateImageView_ =
        std::make_shared<sys::ImageView>(sys::Rect{0, 0, frame().width(), frame().height()});
    addSubview(rotateImageView_);
}

void RotateAnimationView::setFrame(sys::Rect frame) {
    View::setFrame(frame);
    if (rotateImageView_) rotateImageView_->setFrame({0, 0, frame.width(), frame.height()});
}

void RotateAnimationView::setImage(const sys::ImagePtr& image) {
    rotateImageView_->setImage(image);
    rotateImageView_->layer().contents = image;
}

void RotateAnimationView::startAnimating() {
    setHidden(false);
    auto spin = std::make_shared<sys::KeyframeAnimation>("transform.rotation.z");
    // 0 and 360 degrees are the same position, so one turn runs into the next without a jump.
    spin->setValues({DegreesToRadiansNumber(0).asDouble(), DegreesToRadiansNumber(180).asDouble(),
                     DegreesToRadiansNumber(360).asDouble()});
    spin->setDuration(1);
    // 10000 turns of one second last about 2 hours 47 minutes; then the animation is removed and
    // the view stays visible.
    spin->setRepeatCount(10000);
    spin->setRemovedOnCompletion(true);
    rotateImageView_->addAnimation(std::move(spin), kRotateKey);
}

void RotateAnimationView::stopAnimating() {
    rotateImageView_->removeAllAnimations();
    if (hidesWhenStopped_) setHidden(true);
}

bool RotateAnimationView::isAnimating() const {
    return rotateImageView_->animationForKey(kRotateKey) != nullptr;
}
