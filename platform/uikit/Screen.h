#pragma once

#include "platform/uikit/Geometry.h"

namespace sys {

// The device's main screen: 320 x 568 points at scale 2, the size the layouts were drawn for.
class Screen {
public:
    static Screen& main();

    Rect bounds() const { return {0, 0, size_.width, size_.height}; }
    double scale() const { return scale_; }
    // The current mode in pixels (bounds x scale): 640 x 1136 by default.
    Size currentModeSize() const { return {size_.width * scale_, size_.height * scale_}; }

    void setSizeForTesting(Size points) { size_ = points; }
    void setScaleForTesting(double scale) { scale_ = scale; }
    void resetForTesting();

    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

private:
    Screen() = default;

    Size size_{320, 568};
    double scale_ = 2;
};

}  // namespace sys
