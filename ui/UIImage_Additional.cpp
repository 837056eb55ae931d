/*
 * Draws turned and blurred copies of an image in bitmap contexts. The blur first refuses unusable
 * input, then renders the image at the screen's scale, filters that buffer and draws the result
 * over a second, unfiltered drawing of the image. Both rotation functions share one path, the one
 * in degrees.
 */
#include "ui/UIImage_Additional.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/foundation/Log.h"
#include "platform/uikit/BitmapContext.h"
#include "platform/uikit/ImageProcessing.h"
#include "platform/uikit/Screen.h"

namespace {

// A radius up to this value, or a saturation factor this close to 1, counts as no change and its
// filter is skipped.
constexpr double kFloatEpsilon = 1.1920929e-7;

std::string describe(const sys::Image& image) {
    char text[96];
    // The output is cut to fit the buffer, so a long image name shortens the log text instead of
    // overrunning it.
    std::snprintf(text, sizeof text, "<Image %s %.2f x %.2f @%gx>", image.name().c_str(),
                  image.size().width, image.size().height, image.scale());
    return text;
}

// Fixed point with 256 standing for 1, matching the divisor passed to multiplyByMatrix. A value of
// 0.60625 becomes 155; results must stay below 128 to fit 16 bits.
std::int16_t matrixEntry(double value) {
    return static_cast<std::int16_t>(std::lround(value * 256));
}

// The saturation matrix of the luminance weights for blue 0.0722, green 0.7152 and red 0.2126,
// rows and columns in the buffer's red, green, blue, alpha order.
std::array<std::int16_t, 16> saturationMatrix(double s) {
    // With s = 1 the rounded entries form the identity (0.9999 * 256 = 255.97 becomes 256); with s
    // = 0 the three outputs are equal, which is grey. At s = 0.5 the red row is 155, 27, 27. The
    // last row and column pass alpha through unchanged.
    const double red[] = {0.2126 + 0.7873 * s, 0.2126 - 0.2126 * s, 0.2126 - 0.2126 * s};
    const double green[] = {0.7152 - 0.7152 * s, 0.7152 + 0.2848 * s, 0.7152 - 0.7152 * s};
    const double blue[] = {0.0722 - 0.0722 * s, 0.0722 - 0.0722 * s, 0.0722 + 0.9278 * s};
    // Row j: how source channel j feeds red, green and blue (the published matrix lists the
    // channels blue, green, red; reordered here for RGBA buffers).
    return {matrixEntry(red[0]),
            matrixEntry(red[1]),
            matrixEntry(red[2]),
            0,
            matrixEntry(green[0]),
            matrixEntry(green[1]),
            matrixEntry(green[2]),
            0,
            matrixEntry(blue[0]),
            matrixEntry(blue[1]),
            matrixEntry(blue[2]),
            0,
            0,
            0,
            0,
            256};
}

}  // namespace

int blurBoxSize(double radiusInPixels) {
    int size = static_cast<int>(
        std::floor(radiusInPixels * 3 * std::sqrt(2 * std::numbers::pi) / 4 + 0.5));
    // An odd box has a middle pixel, so the blur does not shift the picture. A radius of 18 gives
    // 34 and becomes 35; a tiny radius gives 0 and becomes 1.
    if (size % 2 == 0) ++size;
    return size;
}

sys::ImagePtr imageRotatedByDegrees(const sys::Image& image, double degrees) {
    const double radians = degrees * std::numbers::pi / 180;
    const sys::Size size = image.size();
    // Only the size of the turned rectangle is used, as turning about the corner also moves its
    // origin. At 90 degrees 40 x 20 becomes 20 x 40.
    const sys::Rect turned =
        sys::AffineTransform::rotation(radians).apply(sys::Rect{0, 0, size.width, size.height});
    sys::BitmapContext context(turned.size, 1);
    // The origin moves to the canvas centre before the rotation, and the image is drawn around
    // that origin; in another order it would turn about a corner and leave the canvas.
    context.translateBy(turned.width() / 2, turned.height() / 2);
    context.rotateBy(radians);
    context.drawImage(image, {-size.width / 2, -size.height / 2, size.width, size.height});
    return context.image();
}

sys::ImagePtr imageRotatedByRadians(const sys::Image& image, double radians) {
    return imageRotatedByDegrees(image, radians * 180 / std::numbers::pi);
}

sys::ImagePtr blurredImageWithRadius(const sys::Image& image, double radius,
                                     std::optional<sys::Color> tintColor,
                                     double saturationDeltaFactor, const sys::Image* maskImage) {
    const sys::Size size = image.size();
    if (size.width < 1 || size.height < 1) {
        char text[64];
        std::snprintf(text, sizeof text, "(%.2f x %.2f)", size.width, size.height);
        sys::Log::write(std::string("*** error: invalid size: ") + text +
                        ". Both dimensions must be >= 1: " + describe(image));
        return nullptr;
    }
    if (image.pixels().empty()) {
        sys::Log::write("*** error: image must be backed by a CGImage: " + describe(image));
        return nullptr;
    }
    // The mask is checked even when no blur follows and it would not be used.
    if (maskImage && maskImage->pixels().empty()) {
        sys::Log::write("*** error: maskImage must be backed by a CGImage: " +
                        describe(*maskImage));
        return nullptr;
    }

    const double scale = sys::Screen::main().scale();
    const sys::Rect area{0, 0, size.width, size.height};
    const bool hasBlur = radius > kFloatEpsilon;
    const bool hasSaturationChange = std::fabs(saturationDeltaFactor - 1) > kFloatEpsilon;

    sys::ImagePtr effect;
    if (hasBlur || hasSaturationChange) {
        sys::BitmapContext input(size, scale);
        input.drawImage(image, area);
        sys::PixelBuffer pixels = input.pixels();
        if (hasBlur) {
            // The radius is in points and the buffer in pixels: 6 points at scale 2 are 12 pixels,
            // a box of 23.
            const int box = blurBoxSize(radius * scale);
            for (int pass = 0; pass < 3; ++pass) {
                // A pass that yields nothing keeps the buffer of the pass before.
                if (auto blurred = sys::ImageProcessing::boxBlur(pixels, box)) {
                    pixels = std::move(*blurred);
                }
            }
        }
        if (hasSaturationChange) {
            if (auto saturated = sys::ImageProcessing::multiplyByMatrix(
                    pixels, saturationMatrix(saturationDeltaFactor), 256)) {
                pixels = std::move(*saturated);
            }
        }
        effect = sys::Image::withPixels(std::move(pixels), scale);
    }

    sys::BitmapContext output(size, scale);
    // The plain image lies underneath so that it shows wherever the mask holds back the blurred
    // one.
    output.drawImage(image, area);
    if (hasBlur) {
        // The saved state confines the mask to the blurred drawing; without the restore the tint
        // would be clipped too.
        output.saveState();
        if (maskImage) output.clipToMask(*maskImage, area);
        // The effect cannot be null here, because hasBlur alone is enough to have built it.
        output.drawImage(*effect, area);
        output.restoreState();
    }
    if (tintColor) output.fillRect(area, *tintColor);
    return output.image();
}
