#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/Slider.h"
#include "ui/AHKSliderEntry.h"

// A slider with a settable track thickness that remembers where the thumb rested while it was
// dragged: a release that moved the thumb only a little off a value it rested on for more
// than 0.05 s puts it back there.
class AHKSlider : public sys::Slider {
public:
    // Resting longer than this counts.
    static constexpr double kRestSeconds = 0.05;
    // A release closer than this to the resting place (in points) goes back to it.
    static constexpr double kSnapPoints = 12;

    AHKSlider() = default;
    AHKSlider(sys::Rect frame, double trackHeight);

    double trackHeight() const { return trackHeight_; }
    void setTrackHeight(double height) { trackHeight_ = height; }
    // Oldest first; from the start of one touch to the start of the next.
    std::vector<AHKSliderEntry>& entries() { return entries_; }
    void setEntries(std::vector<AHKSliderEntry> entries) { entries_ = std::move(entries); }

    // An entry of the current value, starting now.
    void addNewEntry();
    // The newest entry lasted until now.
    void updateLastEntryDuration();
    // Back to the newest value rested on longer than kRestSeconds when the release is within
    // kSnapPoints of it: set animated, with one value-changed event.
    void correctValueIfNeeded();

    // The track: `trackHeight` thick (at least 2), centred on the bounds' height.
    sys::Rect trackRectForBounds(sys::Rect bounds) const override;

protected:
    bool beginTracking(sys::Point location) override;
    bool continueTracking(sys::Point location) override;
    void endTracking(sys::Point location) override;

private:
    double trackHeight_ = 0;
    std::vector<AHKSliderEntry> entries_;
};
