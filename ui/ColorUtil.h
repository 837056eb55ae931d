#pragma once

#include <cstdint>

#include "platform/uikit/Color.h"

// Colours from integers.
class ColorUtil {
public:
    ColorUtil() = delete;

    // Components on the 0 to 255 scale, alpha too.
    static sys::Color colorWithRed(std::int64_t red, std::int64_t green, std::int64_t blue,
                                   std::int64_t alpha);
    // The low 32 bits as 0xAARRGGBB; an alpha byte of 0 counts as opaque, so 0xRRGGBB is
    // opaque.
    static sys::Color colorWithInt(std::int64_t value);
};
