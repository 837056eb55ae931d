#pragma once

#include <string>
#include <vector>

#include "platform/uikit/ImageView.h"

// A small loudspeaker that shows a still image, or cycles through frame images (one cycle a
// second, repeating) while a clip plays.
class QYVoiceAnimationView : public sys::ImageView {
public:
    // A zero frame takes the still image's size at (0, 0).
    QYVoiceAnimationView(sys::Rect frame, std::vector<std::string> imageNames,
                         std::string staticImageName);

    const std::vector<std::string>& animationImageNames() const { return animationImageNames_; }
    void setAnimationImageNames(std::vector<std::string> names) {
        animationImageNames_ = std::move(names);
    }
    const std::string& staticImageName() const { return staticImageName_; }
    void setStaticImageName(std::string name) { staticImageName_ = std::move(name); }

    // Cycles through the frames that exist; with none, nothing changes.
    void startVoiceAnimating();
    // Back to the still image.
    void stopVoiceAnimating();

private:
    std::vector<std::string> animationImageNames_;
    std::string staticImageName_;
};
