/*
 * Flips a stored flag when a finger lifts near the control, and forces one fixed size on every
 * frame it is given.
 */
#include "platform/uikit/Switch.h"

namespace sys {

Switch::Switch() {
    setFrame({0, 0, kSize.width, kSize.height});
}

Switch::Switch(Rect frame) {
    // Goes through the override below, so the size in the given frame is dropped here too.
    setFrame(frame);
}

void Switch::setOn(bool on, bool animated) {
    (void)animated;  // the thumb's slide is not modelled; the value changes at once
    on_ = on;
}

void Switch::setFrame(Rect frame) {
    Control::setFrame({frame.origin, kSize});
}

Size Switch::sizeThatFits(Size size) const {
    (void)size;
    return kSize;
}

void Switch::endTracking(Point location) {
    if (!isNearby(location)) return;
    // Flipped before the event goes out, so handlers read the new state.
    setOn(!on_, true);
    sendActions(ControlEvent::ValueChanged);
}

bool Switch::takesPrecedenceOver(const GestureRecognizer& recognizer) const {
    return isSingleTapElsewhere(recognizer) || isPanElsewhere(recognizer);
}

std::string Switch::describeExtra() const {
    const std::string base = Control::describeExtra();
    return (base.empty() ? "" : base + " ") + (on_ ? "on" : "off");
}

}  // namespace sys
