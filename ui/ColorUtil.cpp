/*
 * Builds colours by dividing byte-scale components by 255; the packed form is split into bytes
 * first.
 */
#include "ui/ColorUtil.h"

namespace {

constexpr double kScale = 255;

}  // namespace

sys::Color ColorUtil::colorWithRed(std::int64_t red, std::int64_t green, std::int64_t blue,
                                   std::int64_t alpha) {
    return {static_cast<double>(red) / kScale, static_cast<double>(green) / kScale,
            static_cast<double>(blue) / kScale, static_cast<double>(alpha) / kScale};
}

sys::Color ColorUtil::colorWithInt(std::int64_t value) {
    // Drops everything above bit 31: 0x100EC2505 becomes 0x00EC2505, whose zero alpha then counts
    // as 255.
    const auto bits = static_cast<std::uint32_t>(value);
    const std::uint32_t alpha = (bits >> 24) & 0xFF;
    return colorWithRed((bits >> 16) & 0xFF, (bits >> 8) & 0xFF, bits & 0xFF,
                        alpha == 0 ? 0xFF : alpha);
}
