/*
 * Keeps two values apart on one track and moves them by touch. The value setters clamp against
 * shared limits, so after a call the limits are in order and the two values lie inside them with
 * the minimum range between. A drag starts in beginTracking, which picks a thumb and notes both
 * values; later moves turn the finger's x into a value and pass it through those same setters.
 * Actions go out during the drag or at its end, depending on continuous_.
 */
#include "platform/uikit/RangeSlider.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace sys {

RangeSlider::RangeSlider(Rect frame) : Control(frame) {}

// The minimum range, shrunk to the whole range when that is smaller.
double RangeSlider::effectiveMinimumRange() const {
    return std::min(minimumRange_, maximum_ - minimum_);
}

void RangeSlider::clampValues() {
    // The upper value goes first, which leaves the lower one room. With limits 0 to 10 and a range
    // of 4, values 1 and 2 become 0 and 4, and values 8 and 9 become 5 and 9.
    const double range = effectiveMinimumRange();
    upper_ = std::clamp(upper_, minimum_ + range, maximum_);
    lower_ = std::clamp(lower_, minimum_, upper_ - range);
}

void RangeSlider::setMinimumValue(double v) {
    minimum_ = v;
    // Raising the minimum past the maximum takes the maximum along, as std::clamp is undefined
    // when its low bound exceeds its high one.
    maximum_ = std::max(maximum_, minimum_);
    clampValues();
}

void RangeSlider::setMaximumValue(double v) {
    maximum_ = v;
    minimum_ = std::min(minimum_, maximum_);
    clampValues();
}

void RangeSlider::setMinimumRange(double range) {
    minimumRange_ = std::max(0.0, range);
    clampValues();
}

void RangeSlider::setLowerValue(double v) {
    const double range = effectiveMinimumRange();
    // The inner max keeps the high bound from falling below minimum_, even by a rounding error.
    lower_ = std::clamp(v, minimum_, std::max(minimum_, upper_ - range));
}

void RangeSlider::setUpperValue(double v) {
    const double range = effectiveMinimumRange();
    upper_ = std::clamp(v, std::min(maximum_, lower_ + range), maximum_);
}

double RangeSlider::valueForX(double x) const {
    return geometry().valueForX(x);
}

void RangeSlider::setLowerHandleImage(ImagePtr image, ControlState state) {
    setValueForState(lowerHandleImages_, state, std::move(image));
}

ImagePtr RangeSlider::lowerHandleImage(ControlState state) const {
    return valueForState(lowerHandleImages_, state).value_or(nullptr);
}

void RangeSlider::setUpperHandleImage(ImagePtr image, ControlState state) {
    setValueForState(upperHandleImages_, state, std::move(image));
}

ImagePtr RangeSlider::upperHandleImage(ControlState state) const {
    return valueForState(upperHandleImages_, state).value_or(nullptr);
}

Rect RangeSlider::lowerThumbRect() const {
    return geometry().thumbRect(lower_);
}

Rect RangeSlider::upperThumbRect() const {
    return geometry().thumbRect(upper_);
}

// The finger takes the nearer thumb; on a tie (thumbs together) the one it can move towards.
bool RangeSlider::beginTracking(Point location) {
    lowerAtBegin_ = lower_;
    upperAtBegin_ = upper_;
    const SliderTrack track = geometry();
    const bool onLower = track.grabs(lower_, location);
    const bool onUpper = track.grabs(upper_, location);
    if (!onLower && !onUpper) return false;
    const double dl = std::abs(location.x - track.xForValue(lower_));
    const double du = std::abs(location.x - track.xForValue(upper_));
    // With both thumbs at x 100, a touch at 95 takes the lower one, and a touch at 100 or 105 the
    // upper one.
    if (onLower && onUpper && dl == du)
        dragging_ = location.x < track.xForValue(lower_) ? Thumb::Lower : Thumb::Upper;
    else
        dragging_ = (onLower && (!onUpper || dl < du)) ? Thumb::Lower : Thumb::Upper;
    return true;
}

void RangeSlider::track(Point location) {
    // Clamping can leave a value as it was, so the old values are compared before an action is
    // sent.
    const double lower = lower_, upper = upper_;
    if (dragging_ == Thumb::Lower) setLowerValue(valueForX(location.x));
    if (dragging_ == Thumb::Upper) setUpperValue(valueForX(location.x));
    if (continuous_ && (lower != lower_ || upper != upper_))
        sendActions(ControlEvent::ValueChanged);
}

bool RangeSlider::continueTracking(Point location) {
    track(location);
    return true;
}

void RangeSlider::endTracking(Point location) {
    // The last move needs dragging_, so it is applied before that is cleared.
    track(location);
    dragging_ = Thumb::None;
    // A drag that comes back to the values noted in beginTracking sends nothing here.
    if (!continuous_ && (lower_ != lowerAtBegin_ || upper_ != upperAtBegin_))
        sendActions(ControlEvent::ValueChanged);
}

bool RangeSlider::takesPrecedenceOver(const GestureRecognizer& recognizer) const {
    return isPanElsewhere(recognizer);
}

std::string RangeSlider::describeExtra() const {
    std::ostringstream out;
    out << "range=" << lower_ << ".." << upper_;
    return out.str();
}

}  // namespace sys
