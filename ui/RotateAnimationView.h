#pragma once

#include <memory>

#include "platform/foundation/Value.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/View.h"

namespace sys {
class ImageView;
}

double DegreesToRadians(double degrees);
// The angle as a number value of single precision.
sys::Value DegreesToRadiansNumber(double degrees);

// A spinning picture: startAnimating turns it a full circle every second; stopAnimating stops
// it and hides the view when `hidesWhenStopped`.
class RotateAnimationView : public sys::View {
public:
    static constexpr const char* kRotateKey = "rotate";

    explicit RotateAnimationView(sys::Rect frame);

    void setFrame(sys::Rect frame) override;
    void setImage(const sys::ImagePtr& image);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;

    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides) { hidesWhenStopped_ = hides; }
    const std::shared_ptr<sys::ImageView>& rotateImageView() const { return rotateImageView_; }

private:
    void initWithCustom();

    bool hidesWhenStopped_ = false;
    std::shared_ptr<sys::ImageView> rotateImageView_;
};
