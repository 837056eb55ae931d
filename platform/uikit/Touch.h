#pragma once

#include <memory>

#include "platform/uikit/Geometry.h"

namespace sys {

class View;

// One finger on the screen, as delivered to touchesBegan/Moved/Ended.
struct Touch {
    Point windowLocation;
    int tapCount = 1;
    std::weak_ptr<View> view;
    // The clock time of the last change.
    double timestamp = 0;
    // The location in `inView`'s coordinates (window coordinates when null).
    Point locationInView(const View* inView) const;
};

}  // namespace sys
