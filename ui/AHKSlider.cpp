/*
 * Touch tracking turns a drag into a list of timed values. A touch that begins clears the list and
 * opens an entry, a move closes the newest entry and opens another, and the release closes the
 * last one before looking for a resting value to return to. The base slider handles each touch
 * first, so the entries hold the value it has already updated.
 */
#include "ui/AHKSlider.h"

#include <cmath>

#include "platform/uikit/Animation.h"

AHKSlider::AHKSlider(sys::Rect frame, double trackHeight)
    : sys::Slider(frame), trackHeight_(trackHeight) {}

void AHKSlider::addNewEntry() {
    AHKSliderEntry entry;
    entry.value = static_cast<float>(value());
    entry.startingTime = sys::Animation::currentMediaTime();
    entries_.push_back(entry);
}

void AHKSlider::updateLastEntryDuration() {
    if (entries_.empty()) return;
    AHKSliderEntry& last = entries_.back();
    last.duration = sys::Animation::currentMediaTime() - last.startingTime;
}

void AHKSlider::correctValueIfNeeded() {
    // Equal ends would make the division below a division by zero.
    const double range = std::fabs(maximumValue() - minimumValue());
    if (range == 0) return;
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        // The newest entry held long enough decides alone: if it is too far away, older ones are
        // not tried.
        if (entry->duration <= kRestSeconds) continue;
        const double distance =
            std::fabs(static_cast<double>(entry->value) - value()) / range * frame().width();
        if (distance < kSnapPoints) {
            setValue(entry->value, true);
            sendActions(sys::ControlEvent::ValueChanged);
        }
        return;
    }
}

sys::Rect AHKSlider::trackRectForBounds(sys::Rect bounds) const {
    const double h = trackHeight_ > 2 ? trackHeight_ : 2;
    return {bounds.x(), (bounds.height() - h) / 2, bounds.width(), h};
}

bool AHKSlider::beginTracking(sys::Point location) {
    if (!sys::Slider::beginTracking(location)) return false;
    entries_.clear();
    addNewEntry();
    return true;
}

bool AHKSlider::continueTracking(sys::Point location) {
    if (!sys::Slider::continueTracking(location)) return false;
    updateLastEntryDuration();
    addNewEntry();
    return true;
}

void AHKSlider::endTracking(sys::Point location) {
    sys::Slider::endTracking(location);
    // Must come before the correction, or the last entry would still have duration 0 and be passed
    // over.
    updateLastEntryDuration();
    correctValueIfNeeded();
}
