#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/uikit/Image.h"

namespace sys {

class View;

// Whole-buffer operations on RGBA8 pixels. Each channel is treated alike, in buffer order
// (red, green, blue, alpha); the source is never changed.
class ImageProcessing {
public:
    // Each pixel becomes the average of the kernelWidth x kernelHeight box around it, rounded
    // to the nearest value; pixels beyond the edges repeat the nearest edge pixel. None when a
    // kernel side is not a positive odd number.
    static std::optional<PixelBuffer> boxBlur(const PixelBuffer& source, int kernelWidth,
                                              int kernelHeight);
    static std::optional<PixelBuffer> boxBlur(const PixelBuffer& source, int kernelSize) {
        return boxBlur(source, kernelSize, kernelSize);
    }

    // Each pixel p (channels p[0..3]) becomes, per channel i,
    //   (sum over j of (p[j] + preBias[j]) * matrix[j * 4 + i] + postBias[i]) / divisor
    // with the division truncated toward zero and the result clamped to 0..255: row j of the
    // matrix says how source channel j feeds the four results. None when the divisor is 0.
    static std::optional<PixelBuffer> multiplyByMatrix(
        const PixelBuffer& source, const std::array<std::int16_t, 16>& matrix, std::int32_t divisor,
        const std::array<std::int16_t, 4>& preBias = {},
        const std::array<std::int32_t, 4>& postBias = {});
};

// A picture of `view` and its subviews as the renderer draws them: its bounds' size at `scale`
// pixels per point (0: the main screen's), on a transparent ground.
ImagePtr snapshotImage(const View& view, double scale = 0);

}  // namespace sys
