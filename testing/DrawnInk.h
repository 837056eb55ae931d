#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/uikit/Geometry.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/View.h"

namespace testing {

// Where `part` leaves marks in `root` as drawn: the box, in `root`'s bounds coordinates, of the
// pixels of `root` (drawn at `scale`) that differ between `part` shown and hidden; empty when
// none do. What lies under `part` counts where `part` covers it, so the box is the ink a person
// sees, not the frame the view was given.
inline sys::Rect drawnInk(const sys::View& root, sys::View& part, double scale = 4) {
    sys::Renderer renderer;
    const bool hidden = part.isHidden();
    part.setHidden(false);
    const sys::ImagePtr shown = renderer.snapshot(root, scale);
    part.setHidden(true);
    const sys::ImagePtr without = renderer.snapshot(root, scale);
    part.setHidden(hidden);
    const sys::PixelBuffer& a = shown->pixels();
    const sys::PixelBuffer& b = without->pixels();
    int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (std::memcmp(a.at(x, y), b.at(x, y), 4) == 0) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y);
            x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return {};
    const sys::Rect bounds = root.bounds();
    return {bounds.x() + x0 / scale, bounds.y() + y0 / scale, (x1 - x0 + 1) / scale,
            (y1 - y0 + 1) / scale};
}

}  // namespace testing
