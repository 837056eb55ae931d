/*
 * Keeps a still image, a highlighted one and a list of animation frames, and works out on request
 * which of them shows. No timer runs: starting an animation only notes the main loop's time, and
 * the current frame follows from the time passed since then. Image views take no touches until
 * told otherwise.
 */
#include "platform/uikit/ImageView.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"

namespace sys {

ImageView::ImageView() {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(Rect frame) : View(frame) {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(ImagePtr image) : ImageView() {
    // Reads the size before the pointer is moved away on the next line.
    if (image) setFrame({0, 0, image->size().width, image->size().height});
    image_ = std::move(image);
}

void ImageView::setImage(ImagePtr image) {
    imageLoad_.end();
    image_ = std::move(image);
}

void ImageView::setAnimationImages(std::vector<ImagePtr> images) {
    animationImages_ = std::move(images);
    if (animationImages_.empty()) animating_ = false;
}

double ImageView::animationDuration() const {
    // Six images with no duration set take 6 / 30 = 0.2 s.
    return animationDuration_ > 0 ? animationDuration_ : animationImages_.size() / 30.0;
}

void ImageView::startAnimating() {
    if (animationImages_.empty()) return;
    animating_ = true;
    animationStart_ = RunLoop::main().now();
}

void ImageView::stopAnimating() {
    animating_ = false;
}

bool ImageView::isAnimating() const {
    if (!animating_) return false;
    if (animationRepeatCount_ <= 0) return true;
    const double elapsed = RunLoop::main().now() - animationStart_;
    // The flag stays set when the repeats run out; time alone makes this false.
    return elapsed < animationDuration() * animationRepeatCount_;
}

ImagePtr ImageView::displayedImage() const {
    if (isAnimating()) {
        // Never divides by zero, as an empty list clears the animating flag.
        const double perImage = animationDuration() / animationImages_.size();
        const double elapsed = RunLoop::main().now() - animationStart_;
        const auto step =
            perImage > 0 ? static_cast<std::size_t>(std::floor(elapsed / perImage)) : 0;
        // Three images at 0.1 s each: after 0.35 s the step is 3, which wraps to the first.
        return animationImages_[step % animationImages_.size()];
    }
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

Size ImageView::sizeThatFits(Size size) const {
    (void)size;
    const ImagePtr shown =
        image_ ? image_ : (animationImages_.empty() ? nullptr : animationImages_.front());
    return shown ? shown->size() : Size{};
}

std::string ImageView::describeExtra() const {
    const ImagePtr shown = displayedImage();
    if (!shown) return {};
    return "image=" + (shown->name().empty() ? std::string("(pixels)") : shown->name());
}

}  // namespace sys
