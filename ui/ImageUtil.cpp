/*
 * Makes images by drawing into a bitmap context or by filling a pixel buffer. fitImage asks
 * fitSize for the target size and leaves the drawing to scaleImage, while fixOrientation sets a
 * transform and draws the stored picture through it. Contexts take their size in points plus a
 * scale, so the scale passed decides how many pixels the result has.
 */
#include "ui/ImageUtil.h"

#include <numbers>

#include "platform/uikit/BitmapContext.h"
#include "platform/uikit/ImageProcessing.h"
#include "platform/uikit/Screen.h"

sys::ImagePtr ImageUtil::imageWithColor(sys::Color color, double side) {
    sys::BitmapContext context({side, side}, 1);
    context.fillRect({0, 0, side, side}, color);
    return context.image();
}

sys::ImagePtr ImageUtil::imageWithWidth(std::int64_t width, std::int64_t height,
                                        const std::uint8_t* imgInfo) {
    // Also null for null bytes or for more pixels than the image type allows. The test comes
    // before the sizes are narrowed to int and before the bytes are read.
    if (width <= 0 || height <= 0 || !imgInfo || width * height > sys::Image::maxDecodedPixels) {
        return nullptr;
    }
    sys::PixelBuffer pixels(static_cast<int>(width), static_cast<int>(height));
    // Source and buffer share the same offsets, four bytes a pixel, so the source rows must be
    // packed without gaps.
    for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) {
        pixels.rgba[i] = imgInfo[i];
        pixels.rgba[i + 1] = imgInfo[i + 1];
        pixels.rgba[i + 2] = imgInfo[i + 2];
        pixels.rgba[i + 3] = 255;  // no alpha: the fourth byte is not used
    }
    return sys::Image::withPixels(std::move(pixels));
}

sys::ImagePtr ImageUtil::captureViewImage(const sys::View* view) {
    if (!view) return nullptr;
    return sys::snapshotImage(*view, sys::Screen::main().scale());
}

sys::ImagePtr ImageUtil::scaleImage(const sys::Image& image, sys::Size size) {
    sys::BitmapContext context(size, sys::Screen::main().scale());
    context.drawImage(image, {0, 0, size.width, size.height});
    return context.image();
}

sys::ImagePtr ImageUtil::fitImage(const sys::Image& image, sys::Size size) {
    return scaleImage(image, fitSize(image, size));
}

sys::Size ImageUtil::fitSize(const sys::Image& image, sys::Size box) {
    const double w =
        image.pixels().empty() ? image.size().width * image.scale() : image.pixels().width;
    const double h =
        image.pixels().empty() ? image.size().height * image.scale() : image.pixels().height;
    const double W = box.width;
    const double H = box.height;
    // Cross products tell which side limits without dividing. For 400 x 200 in a 100 x 100 box,
    // 400 * 100 > 200 * 100, so the width fills the box and the height is 100 * 200 / 400 = 50.
    if (w * H > h * W) return {W, W * h / w};
    if (w * H < h * W) return {H * w / h, H};
    return {W, H};
}

sys::ImagePtr ImageUtil::fixOrientation(const sys::ImagePtr& image, ImageOrientation orientation) {
    if (!image || orientation == ImageOrientation::Up) return image;
    const bool sideways = orientation == ImageOrientation::Left ||
                          orientation == ImageOrientation::Right ||
                          orientation == ImageOrientation::LeftMirrored ||
                          orientation == ImageOrientation::RightMirrored;
    // The picture is stored turned; w x h is the size it is meant to be seen at.
    const sys::Size stored = image->size();
    const double w = sideways ? stored.height : stored.width;
    const double h = sideways ? stored.width : stored.height;
    const double pi = std::numbers::pi;
    using T = sys::AffineTransform;

    // Turns in the drawing context's own coordinates (y grows downwards).
    T turn;
    switch (orientation) {
        case ImageOrientation::Down:
        case ImageOrientation::DownMirrored:
            // A turn about the origin carries the picture to negative coordinates; the translation
            // brings it back into the context.
            turn = T::rotation(pi).concat(T::translation(w, h));
            break;
        case ImageOrientation::Left:
        case ImageOrientation::LeftMirrored:
            turn = T::rotation(-pi / 2).concat(T::translation(0, h));
            break;
        case ImageOrientation::Right:
        case ImageOrientation::RightMirrored:
            // A 40 x 30 picture stored as Right is seen at 30 x 40: (x, y) goes to (30 - y, x), so
            // the stored top left corner lands at the top right.
            turn = T::rotation(pi / 2).concat(T::translation(w, 0));
            break;
        default:
            break;
    }
    // A mirrored picture is first flipped across its own vertical middle.
    T mirror;
    switch (orientation) {
        case ImageOrientation::UpMirrored:
        case ImageOrientation::DownMirrored:
            mirror = T::scale(-1, 1).concat(T::translation(w, 0));
            break;
        case ImageOrientation::LeftMirrored:
        case ImageOrientation::RightMirrored:
            // The flip happens in the stored picture, whose width is h here because the sides are
            // swapped.
            mirror = T::scale(-1, 1).concat(T::translation(h, 0));
            break;
        default:
            break;
    }
    sys::BitmapContext context({w, h}, image->scale());
    // Flip first, turn second; both must be set before the drawing they apply to.
    context.concat(mirror.concat(turn));
    context.drawImage(*image, {0, 0, stored.width, stored.height});
    return context.image();
}
