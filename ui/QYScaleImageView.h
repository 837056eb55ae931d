#pragma once

#include <memory>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/uikit/ImageView.h"

namespace sys {
class ActivityIndicatorView;
class GestureRecognizer;
}  // namespace sys

// A full-screen picture viewer that grows out of a thumbnail's rectangle, shrinks back into it
// on a tap and offers to save the picture to the photo album on a long press. The caller adds
// it to the window, sets its picture and starts it.
class QYScaleImageView : public sys::ImageView {
public:
    static constexpr double kScaleSeconds = 0.5;

    // `frame`: the thumbnail's rectangle in window coordinates.
    explicit QYScaleImageView(sys::Rect frame);

    // Keeps the rectangle and the two choices, and grows to the screen (animated, then the
    // background darkens) or, without the show animation, takes the screen's size around its
    // centre.
    void startScaleAnimatingWithRect(sys::Rect rect, bool showAnimated, bool hiddenAnimated);
    void startLoadingAnimation();
    void stopLoadingAnimation();
    // The album's answer: a toast of failure or success.
    void imageDidFinishSavingWithError(const std::optional<sys::Error>& error);

    void tap(sys::GestureRecognizer& recognizer);
    void longPress(sys::GestureRecognizer& recognizer);

    const std::shared_ptr<sys::ActivityIndicatorView>& spinner() const { return spinner_; }

protected:
    void afterInit() override;

private:
    void saveToAlbum();

    sys::Rect thumbnailRect_;
    bool showAnimated_ = false;
    bool hiddenAnimated_ = false;
    std::shared_ptr<sys::ActivityIndicatorView> spinner_;
};
