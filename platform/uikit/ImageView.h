#pragma once

#include <vector>

#include "platform/uikit/Image.h"
#include "platform/uikit/PictureLoad.h"
#include "platform/uikit/View.h"

namespace sys {

// Shows an image; or cycles through animation images on the main run loop's clock.
class ImageView : public View {
public:
    ImageView();
    explicit ImageView(Rect frame);
    explicit ImageView(ImagePtr image);

    ImagePtr image() const { return image_; }
    // Also ends the download on its way into the image, if any (see PictureLoad).
    void setImage(ImagePtr image);
    // The download on its way into the image: the loaders follow theirs here.
    PictureLoad& imageLoad() { return imageLoad_; }
    ImagePtr highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(ImagePtr image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

    const std::vector<ImagePtr>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<ImagePtr> images);
    // One cycle through the images; 0 means 1/30 s per image.
    double animationDuration() const;
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    // 0 repeats for ever.
    int animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(int count) { animationRepeatCount_ = count; }
    void startAnimating();
    void stopAnimating();
    // False once the repeats have run out.
    bool isAnimating() const;

    // What shows now: the current animation frame while animating, else the (highlighted)
    // image.
    ImagePtr displayedImage() const;

    Size sizeThatFits(Size size) const override;
    std::string describeExtra() const override;

private:
    ImagePtr image_;
    PictureLoad imageLoad_;
    ImagePtr highlightedImage_;
    bool highlighted_ = false;
    std::vector<ImagePtr> animationImages_;
    double animationDuration_ = 0;
    int animationRepeatCount_ = 0;
    bool animating_ = false;
    double animationStart_ = 0;
};

}  // namespace sys
