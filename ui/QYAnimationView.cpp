/*
 * Slides a panel by changing its frame and calls the hooks around that change. viewShow flips the
 * flag, runs the "will" hook, animates to the frame from movedFrame and runs the "did" hook on
 * completion. Positions are relative to the current frame, so the flag check at the top is what
 * stops a repeated call from moving the panel twice.
 */
#include "ui/QYAnimationView.h"

#include "account/SessionSteps.h"
#include "platform/uikit/Animation.h"
#include "ui/RectFunctions.h"

void QYAnimationView::viewShow(bool show, bool animated) {
    if (show == this->show()) return;
    const double duration =
        animated ? (animationDuration_ > 0 ? animationDuration_ : kDefaultDuration) : 0;
    // The flag is set before the hooks, so show() already gives the new state inside them.
    setShow(show);
    if (show) {
        viewWillApper(animated);
    } else {
        viewWillDisapper(animated);
    }
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    sys::Animation::animate(
        duration, [this, show] { setFrame(movedFrame(show)); },
        inSession([weakSelf, show, animated](bool) {
            // The panel may be gone when the animation completes; the weak reference then skips
            // the hook.
            const auto self = std::static_pointer_cast<QYAnimationView>(weakSelf.lock());
            if (!self) return;
            if (show) {
                self->viewDidApper(animated);
            } else {
                self->viewDidDisapper(animated);
            }
        }));
}

// A panel 200 wide at x -200 with direction kRight and offset 0 moves to x 0 when shown and back
// to -200 when hidden. Both moves read the direction and offset afresh, so changing either while
// the panel is shown makes it return to a different place.
sys::Rect QYAnimationView::movedFrame(bool showing) const {
    const sys::Rect now = frame();
    const bool vertical = direciton_ == kDown || direciton_ == kUp;
    const double d = offset_ > 0 ? offset_ : (vertical ? now.height() : now.width());
    switch (direciton_) {
        case kLeft:
            return showing ? RectMovedLeft(now, d) : RectMovedRight(now, d);
        case kDown:
            return showing ? RectMovedDown(now, d) : RectMovedUp(now, d);
        case kUp:
            return showing ? RectMovedUp(now, d) : RectMovedDown(now, d);
        // kRight lands here together with any unknown direction.
        default:
            return showing ? RectMovedRight(now, d) : RectMovedLeft(now, d);
    }
}

// The dimming view appears only once the slide in has completed, whereas viewWillDisapper hides it
// before the slide out starts.
void QYAnimationView::viewDidApper(bool animated) {
    (void)animated;
    if (translucentView()) translucentView()->setHidden(false);
}

void QYAnimationView::viewWillDisapper(bool animated) {
    (void)animated;
    if (translucentView()) translucentView()->setHidden(true);
}

void QYAnimationView::touchesEnded(const std::vector<sys::Touch>& touches) {
    (void)touches;
    viewShow(false, true);
}
