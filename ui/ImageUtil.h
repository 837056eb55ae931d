#pragma once

#include <cstdint>

#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/View.h"

// How a camera picture's pixels stand relative to the way it is meant to be seen.
enum class ImageOrientation {
    Up,
    Down,
    Left,
    Right,
    UpMirrored,
    DownMirrored,
    LeftMirrored,
    RightMirrored
};

// Image helpers; each draws a new image.
class ImageUtil {
public:
    // A square of side x side points at scale 1 filled with the colour.
    static sys::ImagePtr imageWithColor(sys::Color color, double side);
    // A picture of width x height pixels from RGBX bytes (the fourth byte unused); none when the
    // sizes are not positive. The bytes are copied.
    static sys::ImagePtr imageWithWidth(std::int64_t width, std::int64_t height,
                                        const std::uint8_t* imgInfo);
    // The view drawn at its frame's size at the screen's scale; none for no view.
    static sys::ImagePtr captureViewImage(const sys::View* view);
    // The image stretched into a new image of that size at the screen's scale.
    static sys::ImagePtr scaleImage(const sys::Image& image, sys::Size size);
    // The image stretched into the largest size of its proportions inside `size`.
    static sys::ImagePtr fitImage(const sys::Image& image, sys::Size size);
    // The largest size of the image's proportions (its pixels) inside the box.
    static sys::Size fitSize(const sys::Image& image, sys::Size box);
    // The picture redrawn upright: the image itself when it already stands up.
    static sys::ImagePtr fixOrientation(const sys::ImagePtr& image, ImageOrientation orientation);
};
