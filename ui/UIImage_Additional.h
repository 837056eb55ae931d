#pragma once

#include <optional>

#include "platform/uikit/Color.h"
#include "platform/uikit/Image.h"

// Image operations that draw a new image and leave the given one as it is.

// The image turned about its centre (positive: clockwise on screen), on a canvas the size of
// the turned image's bounding box, at scale 1.
sys::ImagePtr imageRotatedByDegrees(const sys::Image& image, double degrees);
sys::ImagePtr imageRotatedByRadians(const sys::Image& image, double radians);

// The blur under the side panels and the share panel: three box blurs approximating a Gaussian
// of `radius` points (at the screen's scale), a saturation change by `saturationDeltaFactor`,
// the blurred picture clipped to `maskImage`, then `tintColor` laid over everything. Without
// blur the saturation change is computed but not drawn. None (and a log line) for an image
// under one point wide or high, or one without pixels, or a mask without pixels.
sys::ImagePtr blurredImageWithRadius(const sys::Image& image, double radius,
                                     std::optional<sys::Color> tintColor,
                                     double saturationDeltaFactor, const sys::Image* maskImage);

// The box side used for a blur radius in pixels: floor(r * 3 * sqrt(2 pi) / 4 + 0.5), odd.
int blurBoxSize(double radiusInPixels);
