#pragma once

#include <algorithm>

#include "platform/uikit/Geometry.h"

namespace sys {

// The horizontal track of a slider: a thumb's centre travels from half a thumb inside the
// track's left end (the minimum value) to half a thumb inside its right end (the maximum
// value), and the thumb sits centred on the track's height.
class SliderTrack {
public:
    static constexpr double kThumbSize = 31;
    // How far around a thumb a finger still grabs it.
    static constexpr double kGrabSlop = 10;

    // `track` in the slider's coordinates; a slider's bounds give a track through its middle.
    SliderTrack(double minimum, double maximum, Rect track)
        : minimum_(minimum), maximum_(maximum), track_(track) {}

    // Where the centre of the thumb for `value` is.
    double xForValue(double value) const {
        const double span = maximum_ - minimum_;
        return track_.x() + kThumbSize / 2 + (span > 0 ? (value - minimum_) / span : 0) * length();
    }
    // The value a finger at `x` asks for, within the range.
    double valueForX(double x) const {
        const double travel = length();
        const double fraction =
            travel > 0 ? std::clamp((x - track_.x() - kThumbSize / 2) / travel, 0.0, 1.0) : 0;
        return minimum_ + fraction * (maximum_ - minimum_);
    }
    Rect thumbRect(double value) const {
        return {xForValue(value) - kThumbSize / 2, track_.midY() - kThumbSize / 2, kThumbSize,
                kThumbSize};
    }
    bool grabs(double value, Point location) const {
        return thumbRect(value).insetBy(-kGrabSlop, -kGrabSlop).contains(location);
    }

private:
    double length() const { return std::max(0.0, track_.width() - kThumbSize); }

    double minimum_;
    double maximum_;
    Rect track_;
};

}  // namespace sys
