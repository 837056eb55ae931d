#include "platform/uikit/CairoSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace sys {
namespace {

// What the conversion must give: each channel times alpha over 255, rounded to the nearest.
std::uint32_t premultipliedWord(const std::uint8_t* p) {
    const auto times = [a = std::uint32_t{p[3]}](std::uint32_t v) { return (v * a + 127) / 255; };
    return std::uint32_t{p[3]} << 24 | times(p[0]) << 16 | times(p[1]) << 8 | times(p[2]);
}

int wrongPixels(const PixelBuffer& pixels) {
    const cairo::SurfacePtr surface = cairo::surfaceFromPixels(pixels);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    int wrong = 0;
    for (int y = 0; y < pixels.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < pixels.width; ++x) {
            const std::uint32_t expected = premultipliedWord(pixels.at(x, y));
            if (row[x] != expected && ++wrong < 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << row[x] << " for "
                              << expected;
            }
        }
    }
    return wrong;
}

// Every colour value at every alpha becomes cairo's premultiplied word; rows of opaque, clear
// and mixed pixels, and a width that leaves pixels over a whole number of blocks.
TEST(CairoSupportTest, PicturesBecomeCairosPremultipliedWordsRoundedToTheNearest) {
    for (const int width : {256, 263}) {
        PixelBuffer pixels(width, 256 + 2);
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int c = x % 256;
                std::uint8_t* p = pixels.at(x, y);
                p[0] = static_cast<std::uint8_t>(c);
                p[1] = static_cast<std::uint8_t>(255 - c);
                p[2] = static_cast<std::uint8_t>(c ^ 0x5A);
                // The last two rows mix opaque and clear pixels in one block.
                p[3] = static_cast<std::uint8_t>(y < 256 ? y : (x % 3 == 0 ? 0 : 255));
            }
        }
        EXPECT_EQ(wrongPixels(pixels), 0) << width << " wide";
    }
}

}  // namespace
}  // namespace sys
