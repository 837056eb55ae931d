/*
 * Switches an image view between a still picture and a looping set of frames, both looked up by
 * name when needed, so names changed through the setters count from the next start or stop.
 */
#include "summon/voice/QYVoiceAnimationView.h"

QYVoiceAnimationView::QYVoiceAnimationView(sys::Rect frame, std::vector<std::string> imageNames,
                                           std::string staticImageName)
    : sys::ImageView(frame),
      animationImageNames_(std::move(imageNames)),
      staticImageName_(std::move(staticImageName)) {
    // Reads the member because the parameter has already been moved from.
    const sys::ImagePtr still = sys::Image::named(staticImageName_);
    if (frame == sys::Rect{} && still)
        setFrame({{0, 0}, still->size()});
    setImage(still);
}

void QYVoiceAnimationView::startVoiceAnimating() {
    std::vector<sys::ImagePtr> images;
    for (const std::string& name : animationImageNames_) {
        if (name.empty()) continue;
        if (sys::ImagePtr image = sys::Image::named(name)) images.push_back(std::move(image));
    }
    // Leaves the still image alone when no frame name resolves.
    if (images.empty()) return;
    setAnimationImages(std::move(images));
    setAnimationDuration(1.0);
    setAnimationRepeatCount(0);
    startAnimating();
}

void QYVoiceAnimationView::stopVoiceAnimating() {
    stopAnimating();
    if (!staticImageName_.empty()) setImage(sys::Image::named(staticImageName_));
}
