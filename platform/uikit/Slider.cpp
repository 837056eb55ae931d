/*
 * Holds a value clamped to a range and changes it as a finger drags the thumb. Positions and
 * values are converted by a SliderTrack built afresh from the current range and
 * trackRectForBounds, so overriding that method moves the thumb, its grab area and the value
 * mapping together. beginTracking records the starting value, which endTracking needs to decide
 * whether a slider that is not continuous sends its one event.
 */
#include "platform/uikit/Slider.h"

#include <algorithm>
#include <sstream>

#include "platform/uikit/SwipeGestureRecognizer.h"

namespace sys {

Slider::Slider(Rect frame) : Control(frame) {}

void Slider::setValue(double value, bool animated) {
    (void)animated;
    value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_));
}

void Slider::setMinimumValue(double v) {
    minimum_ = v;
    // The maximum is pushed along so that the range cannot invert: from 0..1, a minimum of 5 gives
    // 5..5 and a value of 5.
    if (maximum_ < minimum_) maximum_ = minimum_;
    setValue(value_);
}

void Slider::setMaximumValue(double v) {
    maximum_ = v;
    if (minimum_ > maximum_) minimum_ = maximum_;
    setValue(value_);
}

void Slider::setThumbImage(ImagePtr image, ControlState state) {
    setValueForState(thumbImages_, state, std::move(image));
}

ImagePtr Slider::thumbImage(ControlState state) const {
    return valueForState(thumbImages_, state).value_or(nullptr);
}

Rect Slider::trackRectForBounds(Rect bounds) const {
    return {bounds.x(), bounds.y() + (bounds.height() - kTrackHeight) / 2, bounds.width(),
            kTrackHeight};
}

Rect Slider::thumbRect() const {
    return geometry().thumbRect(value_);
}

double Slider::valueForX(double x) const {
    return geometry().valueForX(x);
}

// Only a touch on the thumb (with some room around it) drags it.
bool Slider::beginTracking(Point location) {
    valueAtBegin_ = value_;
    return geometry().grabs(value_, location);
}

void Slider::track(Point location) {
    const double before = value_;
    setValue(valueForX(location.x));
    // Dragging beyond an end leaves the clamped value as it was and sends nothing.
    if (continuous_ && value_ != before) sendActions(ControlEvent::ValueChanged);
}

bool Slider::continueTracking(Point location) {
    track(location);
    return true;
}

void Slider::endTracking(Point location) {
    track(location);
    // A continuous slider has already sent its last change from track.
    if (!continuous_ && value_ != valueAtBegin_) sendActions(ControlEvent::ValueChanged);
}

Size Slider::sizeThatFits(Size size) const {
    return {size.width > 0 ? size.width : 118, kThumbSize};
}

bool Slider::takesPrecedenceOver(const GestureRecognizer& recognizer) const {
    if (isPanElsewhere(recognizer)) return true;
    const auto* swipe = dynamic_cast<const SwipeGestureRecognizer*>(&recognizer);
    return swipe && swipe->view().get() != this &&
           (swipe->direction() & (SwipeDirectionLeft | SwipeDirectionRight));
}

std::string Slider::describeExtra() const {
    std::ostringstream out;
    out << "value=" << value_;
    const std::string base = Control::describeExtra();
    return base.empty() ? out.str() : base + " " + out.str();
}

}  // namespace sys
