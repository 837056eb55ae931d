/*
 * Turns a clamped progress value into the rectangle a bar should fill, with a default size of 150
 * by 2 and touches switched off.
 */
#include "platform/uikit/ProgressView.h"

#include <algorithm>
#include <sstream>

namespace sys {

ProgressView::ProgressView(ProgressViewStyle style) : style_(style) {
    setFrame({0, 0, 150, 2});
    setUserInteractionEnabled(false);
}

ProgressView::ProgressView(Rect frame) : View(frame), style_(ProgressViewStyle::Default) {
    setUserInteractionEnabled(false);
}

void ProgressView::setProgress(double progress, bool animated) {
    (void)animated;  // the fill's motion is not modelled; the value changes at once
    progress_ = std::clamp(progress, 0.0, 1.0);
}

Rect ProgressView::filledRect() const {
    // A view 150 wide at progress 0.25 gives a filled width of 37.5.
    const Rect b = bounds();
    return {b.x(), b.y(), b.width() * progress_, b.height()};
}

Size ProgressView::sizeThatFits(Size size) const {
    // The offered height is ignored; a width of 0 or less falls back to 150.
    return {size.width > 0 ? size.width : 150, 2};
}

std::string ProgressView::describeExtra() const {
    std::ostringstream out;
    out << "progress=" << progress_;
    return out.str();
}

}  // namespace sys
