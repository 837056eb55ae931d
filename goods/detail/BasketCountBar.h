#pragma once

#include <cstddef>
#include <memory>

#include "platform/uikit/Control.h"

namespace sys {
class ImageView;
class Label;
class ViewController;
}  // namespace sys

// The liked basket's count on the right of a navigation bar: a hanger with a red dot that
// carries the count; the whole area is one button.
struct BasketCountBar {
    std::shared_ptr<sys::ImageView> redDot;
    std::shared_ptr<sys::Label> countLabel;

    // Puts the 60 x 44 area, after a fixed space of -10, on the right of the screen's bar.
    static BasketCountBar install(sys::ViewController& screen, sys::Control::Action action);
    // No count and no dot below 1.
    void show(std::size_t count) const;
};
