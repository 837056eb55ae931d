#pragma once

#include <functional>
#include <string>

#include "platform/uikit/Geometry.h"

// The dimmed overlay a role home shows once on the device, with a picture that points at the
// role's main action; a tap takes it away.
class HomeIntroOverlay {
public:
    // The picture's centre for the overlay's size and the picture's own size.
    using Placement = std::function<sys::Point(sys::Size overlay, sys::Size image)>;

    // Puts the overlay, the size of the root navigation stack's view, on the key window.
    static void show(const std::string& image, const Placement& placement);
};
