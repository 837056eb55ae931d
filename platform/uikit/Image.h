#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"

namespace sys {

// Decoded RGBA8 pixels, rows top to bottom, no padding. Colours are straight (not
// premultiplied) alpha.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4

    PixelBuffer() = default;
    PixelBuffer(int w, int h, Color fill = Color::clear());
    // Enough whole pixels for `points` at `scale`; a hair below the next whole pixel still counts
    // as that pixel, so 320.0000001 stays 320.
    static int extent(double points, double scale);
    // A scale that is not a positive finite number counts as 1.
    static double validScale(double scale);
    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* at(int x, int y) {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    const std::uint8_t* at(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

// An image: a bundle name and/or decoded pixels, a size in points and a scale.
// Images are immutable and shared as std::shared_ptr<const Image>.
class Image {
public:
    // A named bundle image from the resources folder (setting DRAPOLIX_RESOURCES, default the
    // repository's resources/), trying "name", "name.png", "name@2x.png" (scale 2) and
    // "name.jpg" in that order; none when missing or undecodable. Decoded images are cached.
    static std::shared_ptr<const Image> named(std::string_view name);
    static std::shared_ptr<const Image> withPixels(PixelBuffer pixels, double scale = 1,
                                                   std::string name = {});
    // A blank image of a size in points (for placeholders and snapshots).
    static std::shared_ptr<const Image> blank(Size points, double scale = 1,
                                              Color fill = Color::clear());
    // JPEG or PNG bytes (told apart by their signature); none when undecodable. Pictures of more
    // than maxDecodedPixels are refused rather than allocated. A JPEG of more than `maxPixels`
    // is decoded downscaled (by 1/2, 1/4 or 1/8, whichever fits first), so it never costs more
    // memory or time than a picture of that size; a PNG of more is refused.
    static std::shared_ptr<const Image> decode(const Data& bytes, double scale = 1,
                                               std::int64_t maxPixels = maxDecodedPixels);
    // Camera-sized pictures (the picker's, bundled images) decode whole up to this.
    static constexpr std::int64_t maxDecodedPixels = std::int64_t{1} << 26;
    // Downloaded pictures are for a phone screen: at most 2048 x 2048 pixels once decoded.
    static constexpr std::int64_t maxDownloadedPixels = std::int64_t{2048} * 2048;

    // JPEG bytes at quality 0..1; empty when the image has no pixels. JPEG has no alpha: the
    // picture is laid over black first.
    Data jpegData(double quality) const;
    // PNG bytes (RGBA); empty when the image has no pixels.
    Data pngData() const;

    const std::string& name() const { return name_; }
    // A number no other image of this process has, so converted copies can be kept by it.
    std::uint64_t identity() const { return identity_; }
    Size size() const { return size_; }  // points
    double scale() const { return scale_; }
    const PixelBuffer& pixels() const { return pixels_; }
    EdgeInsets capInsets() const { return capInsets_; }
    // The same picture, stretched between the caps when drawn larger.
    std::shared_ptr<const Image> resizable(EdgeInsets caps) const;

    Image(std::string name, Size size, double scale, PixelBuffer pixels, EdgeInsets caps = {});

private:
    std::uint64_t identity_;
    std::string name_;
    Size size_;
    double scale_ = 1;
    PixelBuffer pixels_;
    EdgeInsets capInsets_;
};

using ImagePtr = std::shared_ptr<const Image>;

// The folder of the app's bundled resources (images, property lists): setting
// DRAPOLIX_RESOURCES, default the repository's resources/.
std::filesystem::path bundleResourcesDirectory();

}  // namespace sys
