#pragma once

#include <cstdint>

#include "platform/uikit/Observable.h"
#include "ui/BaseView.h"

// The slide-in panel: shown, it moves itself by a distance in one direction; hidden, it moves
// back. The owner places it at its hidden position first.
class QYAnimationView : public BaseView {
public:
    // Directions of the move when shown.
    static constexpr std::int64_t kRight = 0;
    static constexpr std::int64_t kLeft = 1;
    static constexpr std::int64_t kDown = 2;
    static constexpr std::int64_t kUp = 3;
    static constexpr double kDefaultDuration = 0.3;

    using BaseView::BaseView;

    // Slides in or out (at once when not animated), with the hooks before and after; nothing
    // when the panel is already in that state. The flag changes before the slide starts.
    virtual void viewShow(bool show, bool animated);

    bool show() const { return show_.get(); }
    // The flag only: no motion, no hook.
    void setShow(bool show) { show_.set(show); }
    // Owners watch it to change the button that opened the panel.
    sys::Observable<bool>& showProperty() { return show_; }

    // 0 or less: 0.3 s.
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    // kRight, kLeft, kDown or kUp; any other value moves right.
    std::int64_t direciton() const { return direciton_; }
    void setDireciton(std::int64_t direction) { direciton_ = direction; }
    // 0 or less: the panel's own width (right, left) or height (down, up).
    double offset() const { return offset_; }
    void setOffset(double offset) { offset_ = offset; }

    // Hooks around the slides; the base shows the dimming view once shown and hides it when
    // hiding starts.
    virtual void viewWillApper(bool animated) { (void)animated; }
    virtual void viewDidApper(bool animated);
    virtual void viewWillDisapper(bool animated);
    virtual void viewDidDisapper(bool animated) { (void)animated; }

    // A touch that ends on the panel itself hides it.
    void touchesEnded(const std::vector<sys::Touch>& touches) override;

private:
    sys::Rect movedFrame(bool showing) const;

    sys::Observable<bool> show_{false};
    double animationDuration_ = 0;
    std::int64_t direciton_ = kRight;
    double offset_ = 0;
};
