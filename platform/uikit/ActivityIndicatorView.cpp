/*
 * Keeps a spinner's visibility in step with its animating and hidesWhenStopped flags, and its size
 * in step with its style. It starts hidden and takes no touches.
 */
#include "platform/uikit/ActivityIndicatorView.h"

namespace sys {

namespace {

Size sizeFor(ActivityIndicatorViewStyle style) {
    return style == ActivityIndicatorViewStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style) : style_(style) {
    const Size s = sizeFor(style);
    setFrame({0, 0, s.width, s.height});
    setUserInteractionEnabled(false);
    setHidden(true);
}

ActivityIndicatorView::ActivityIndicatorView(Rect frame)
    : View(frame), style_(ActivityIndicatorViewStyle::White) {
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style) {
    style_ = style;
    const Rect f = frame();
    const Size s = sizeFor(style);
    // Resizes around the centre. A 20 x 20 spinner at the origin that becomes WhiteLarge moves to
    // (-8.5, -8.5) at 37 x 37.
    setFrame({f.midX() - s.width / 2, f.midY() - s.height / 2, s.width, s.height});
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // A running spinner stays visible; the new setting takes effect in stopAnimating.
    if (!animating_) setHidden(hides);
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

Size ActivityIndicatorView::sizeThatFits(Size size) const {
    (void)size;
    return sizeFor(style_);
}

}  // namespace sys
