/*
 * Blurs and recolours whole pixel buffers and takes pictures of views. The blur keeps a running
 * sum that gains one sample and loses one at each step, so its cost per pixel does not grow with
 * the kernel. The matrix works on each pixel alone. Both write to a new buffer and return none for
 * arguments they cannot use.
 */
#include "platform/uikit/ImageProcessing.h"

#include <algorithm>
#include <vector>

#include "platform/uikit/Renderer.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/View.h"

namespace sys {

namespace {

// An odd side has a centre pixel with equally many on both sides: 5 gives a radius of 2.
bool validKernelSide(int side) {
    return side > 0 && side % 2 == 1;
}

}  // namespace

std::optional<PixelBuffer> ImageProcessing::boxBlur(const PixelBuffer& source, int kernelWidth,
                                                    int kernelHeight) {
    if (!validKernelSide(kernelWidth) || !validKernelSide(kernelHeight)) return std::nullopt;
    const int width = source.width, height = source.height;
    PixelBuffer out(width, height);
    // Must come before the sums: with a width or height of 0 the clamps below would get an upper
    // bound of -1, under their lower bound.
    if (source.empty()) return out;
    const int rx = kernelWidth / 2, ry = kernelHeight / 2;

    // Sums along rows first, then sums of those down the columns: the exact box sum, divided
    // once at the end.
    std::vector<std::uint32_t> rowSums(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        std::uint32_t sum[4] = {0, 0, 0, 0};
        // Fills the window for x = 0. With a radius of 1 and pixels a, b, ... it holds a + a + b.
        for (int k = -rx; k <= rx; ++k) {
            const std::uint8_t* p = source.at(std::clamp(k, 0, width - 1), y);
            for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
        for (int x = 0; x < width; ++x) {
            std::uint32_t* dst = rowSums.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            std::copy(sum, sum + 4, dst);
            const std::uint8_t* leaving = source.at(std::clamp(x - rx, 0, width - 1), y);
            const std::uint8_t* entering = source.at(std::clamp(x + rx + 1, 0, width - 1), y);
            // The difference may be negative. It wraps when added to the unsigned sum, and the
            // result still comes out right.
            for (int c = 0; c < 4; ++c) sum[c] += entering[c] - leaving[c];
        }
    }
    const std::uint64_t area = static_cast<std::uint64_t>(kernelWidth) * kernelHeight;
    auto rowSum = [&](int x, int y) {
        return rowSums.data() +
               (static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * width + x) * 4;
    };
    for (int x = 0; x < width; ++x) {
        std::uint64_t sum[4] = {0, 0, 0, 0};
        for (int k = -ry; k <= ry; ++k) {
            const std::uint32_t* s = rowSum(x, k);
            for (int c = 0; c < 4; ++c) sum[c] += s[c];
        }
        for (int y = 0; y < height; ++y) {
            std::uint8_t* dst = out.at(x, y);
            // Adding half the area rounds to nearest: a sum of 255 over 9 cells gives (255 + 4) /
            // 9 = 28.
            for (int c = 0; c < 4; ++c)
                dst[c] = static_cast<std::uint8_t>((sum[c] + area / 2) / area);
            const std::uint32_t* leaving = rowSum(x, y - ry);
            const std::uint32_t* entering = rowSum(x, y + ry + 1);
            // The order matters: entering - leaving alone would wrap at 32 bits and spoil the
            // 64-bit sum.
            for (int c = 0; c < 4; ++c) sum[c] = sum[c] + entering[c] - leaving[c];
        }
    }
    return out;
}

std::optional<PixelBuffer> ImageProcessing::multiplyByMatrix(
    const PixelBuffer& source, const std::array<std::int16_t, 16>& matrix, std::int32_t divisor,
    const std::array<std::int16_t, 4>& preBias, const std::array<std::int32_t, 4>& postBias) {
    if (divisor == 0) return std::nullopt;
    PixelBuffer out(source.width, source.height);
    const std::size_t count = static_cast<std::size_t>(source.width) * source.height;
    for (std::size_t n = 0; n < count; ++n) {
        const std::uint8_t* p = source.rgba.data() + n * 4;
        std::uint8_t* q = out.rgba.data() + n * 4;
        for (int i = 0; i < 4; ++i) {
            std::int64_t sum = postBias[i];
            for (int j = 0; j < 4; ++j) {
                sum += (std::int64_t{p[j]} + preBias[j]) * matrix[j * 4 + i];
            }
            q[i] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(sum / divisor, 0, 255));
        }
    }
    return out;
}

ImagePtr snapshotImage(const View& view, double scale) {
    // Negative scales fall back to the main screen's too, not just 0.
    return Renderer().snapshot(view, scale > 0 ? scale : Screen::main().scale());
}

}  // namespace sys
