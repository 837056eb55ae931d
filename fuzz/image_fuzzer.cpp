// Downloaded pictures (JPEG and PNG, told apart by their signature; each has its own seeds): a
// picture decodes within the download limit or not at all, and a small one survives a PNG round
// trip exactly.
#include "fuzz/FuzzCheck.h"
#include "platform/uikit/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const sys::Data bytes(data, data + size);
    const sys::ImagePtr image = sys::Image::decode(bytes, 2, sys::Image::maxDownloadedPixels);
    if (!image) return 0;
    const sys::PixelBuffer& pixels = image->pixels();
    FUZZ_CHECK(!pixels.empty());
    FUZZ_CHECK(std::int64_t{pixels.width} * pixels.height <= sys::Image::maxDownloadedPixels);
    FUZZ_CHECK(pixels.rgba.size() == std::size_t(pixels.width) * pixels.height * 4);
    if (std::int64_t{pixels.width} * pixels.height <= 4096) {
        const sys::ImagePtr again = sys::Image::decode(image->pngData());
        FUZZ_CHECK(again);
        FUZZ_CHECK(again->pixels().rgba == pixels.rgba);
    }
    return 0;
}
