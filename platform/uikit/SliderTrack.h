#pragma once

#include <algorithm>

#include "platform/uikit/Geometry.h"

namespace sys {

// The horizontal track of a slider in a view of some size: a thumb's centre travels from half
// a thumb inside the left edge (the minimum value) to half a thumb inside the right edge (the
// maximum value), and the thumb sits centred in the height.
class SliderTrack {
public:
    static constexpr double kThumbSize = 31;
    // How far around a thumb a finger still grabs it.
    static constexpr double kGrabSlop = 10;

    SliderTrack(double minimum, double maximum, Size size)
        : minimum_(minimum), maximum_(maximum), size_(size) {}

    // Where the centre of the thumb for `value` is.
    double xForValue(double value) const {
        const double span = maximum_ - minimum_;
        return kThumbSize / 2 + (span > 0 ? (value - minimum_) / span : 0) * length();
    }
    // The value a finger at `x` asks for, within the range.
    double valueForX(double x) const {
        const double track = length();
        const double fraction = track > 0 ? std::clamp((x - kThumbSize / 2) / track, 0.0, 1.0) : 0;
        return minimum_ + fraction * (maximum_ - minimum_);
    }
    Rect thumbRect(double value) const {
        return {xForValue(value) - kThumbSize / 2, (size_.height - kThumbSize) / 2, kThumbSize,
                kThumbSize};
    }
    bool grabs(double value, Point location) const {
        return thumbRect(value).insetBy(-kGrabSlop, -kGrabSlop).contains(location);
    }

private:
    double length() const { return std::max(0.0, size_.width - kThumbSize); }

    double minimum_;
    double maximum_;
    Size size_;
};

}  // namespace sys
