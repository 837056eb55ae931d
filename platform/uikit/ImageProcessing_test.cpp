/*
 * Checks the blur, the colour matrix and view snapshots against values worked out by hand. The
 * blur tests use a black square with one white pixel, so each result shows directly how often that
 * pixel was counted. The matrix tests share one row of three pixels chosen to include zero, full
 * and partly transparent alpha. The snapshot test needs the sandbox fixture because it changes the
 * main screen's scale.
 */
#include "platform/uikit/ImageProcessing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/uikit/Screen.h"
#include "platform/uikit/View.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

PixelBuffer blackWithWhiteAt(int size, int x, int y) {
    PixelBuffer pixels(size, size, Color::black());
    // Fills three channels only; alpha keeps the 255 it has from black.
    std::fill_n(pixels.at(x, y), 3, 255);
    return pixels;
}

TEST(ImageProcessingTest, BoxBlurSpreadsABrightPixelOverTheBox) {
    const auto blurred = ImageProcessing::boxBlur(blackWithWhiteAt(7, 3, 3), 3);
    ASSERT_TRUE(blurred);
    // One white cell among nine: 255 / 9 = 28.33, so 28.
    const int share = static_cast<int>(std::lround(255.0 / 9));
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const bool inBox = std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1;
            const std::uint8_t* p = blurred->at(x, y);
            EXPECT_EQ(p[0], inBox ? share : 0) << x << "," << y;
            EXPECT_EQ(p[1], p[0]);
            // Opaque everywhere, so averaging the alpha must give 255 again, at the edges as well.
            EXPECT_EQ(p[3], 255);
        }
    }
}

TEST(ImageProcessingTest, BoxBlurExtendsEdgesAndAcceptsWideKernels) {
    // In a corner, the edge pixel stands in for the four missing neighbours of each side.
    struct Case {
        int kernelWidth, kernelHeight;
        int cornerWeight;  // how many of the box's cells repeat the corner pixel
    };
    // At the corner, offsets of 0 and below all land on the corner pixel. A side of 3 counts it
    // twice and a side of 5 three times, so 3 x 3 gives 2 * 2 = 4 and 5 x 5 gives 3 * 3 = 9. For 5
    // x 1 the result is 255 * 3 / 5 = 153.
    for (const Case& c : {Case{3, 3, 4}, Case{5, 1, 3}, Case{1, 5, 3}, Case{5, 5, 9}}) {
        const auto blurred =
            ImageProcessing::boxBlur(blackWithWhiteAt(6, 0, 0), c.kernelWidth, c.kernelHeight);
        ASSERT_TRUE(blurred);
        const double area = c.kernelWidth * c.kernelHeight;
        EXPECT_EQ(blurred->at(0, 0)[0], std::lround(255.0 * c.cornerWeight / area));
    }
}

TEST(ImageProcessingTest, BoxBlurRefusesKernelsWithoutACentre) {
    const PixelBuffer pixels(4, 4, Color::black());
    for (int side : {0, -3, 2, 4}) EXPECT_FALSE(ImageProcessing::boxBlur(pixels, side));
    // An empty picture is no error: the result is present and empty.
    EXPECT_TRUE(ImageProcessing::boxBlur(PixelBuffer(), 3));
}

PixelBuffer samples() {
    PixelBuffer pixels(3, 1);
    const std::uint8_t values[] = {200, 100, 50, 255, 0, 0, 0, 128, 12, 250, 31, 0};
    std::copy(std::begin(values), std::end(values), pixels.rgba.begin());
    return pixels;
}

TEST(ImageProcessingTest, IdentityMatrixKeepsEveryPixel) {
    std::array<std::int16_t, 16> identity{};
    // Steps of 5 walk the diagonal of the 4 x 4 matrix. 256 over a divisor of 256 is a factor of
    // exactly 1.
    for (int i = 0; i < 4; ++i) identity[i * 5] = 256;
    const auto result = ImageProcessing::multiplyByMatrix(samples(), identity, 256);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->rgba, samples().rgba);
}

TEST(ImageProcessingTest, SaturationZeroMatrixGivesGreyOfTheLuminance) {
    // Row j says what source channel j adds to each result: its luminance weight to R, G, B.
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    std::array<std::int16_t, 16> matrix{};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i)
            matrix[j * 4 + i] = static_cast<std::int16_t>(std::lround(weights[j] * 256));
    }
    // Alpha feeds only itself, so it passes through unchanged.
    matrix[15] = 256;
    const PixelBuffer source = samples();
    const auto grey = ImageProcessing::multiplyByMatrix(source, matrix, 256);
    ASSERT_TRUE(grey);
    for (int x = 0; x < 3; ++x) {
        const std::uint8_t* s = source.at(x, 0);
        const std::uint8_t* p = grey->at(x, 0);
        const double luminance = weights[0] * s[0] + weights[1] * s[1] + weights[2] * s[2];
        EXPECT_NEAR(p[0], luminance, 1.5);
        EXPECT_EQ(p[1], p[0]);
        EXPECT_EQ(p[2], p[0]);
        EXPECT_EQ(p[3], s[3]);
    }
}

TEST(ImageProcessingTest, BiasesApplyAroundTheProductAndResultsClamp) {
    std::array<std::int16_t, 16> swapRedBlue{};
    swapRedBlue[0 * 4 + 2] = 1;  // red feeds blue
    swapRedBlue[2 * 4 + 0] = 1;  // blue feeds red
    swapRedBlue[1 * 4 + 1] = 1;
    swapRedBlue[3 * 4 + 3] = 1;
    // The pre-bias belongs to the source channel and the post-bias to the result. The 10 added to
    // red therefore turns up in blue: 200 + 10 = 210. Green gets 100 + 100 and alpha 255 - 200.
    const auto result = ImageProcessing::multiplyByMatrix(samples(), swapRedBlue, 1, {10, 0, 0, 0},
                                                          {0, 100, 0, -200});
    ASSERT_TRUE(result);
    const std::uint8_t* first = result->at(0, 0);
    EXPECT_EQ(first[0], 50);
    EXPECT_EQ(first[1], 200);
    EXPECT_EQ(first[2], 210);
    EXPECT_EQ(first[3], 55);
    EXPECT_EQ(result->at(2, 0)[1], 255);  // 250 + 100 clamps
    EXPECT_EQ(result->at(1, 0)[3], 0);    // 128 - 200 clamps
    EXPECT_FALSE(ImageProcessing::multiplyByMatrix(samples(), swapRedBlue, 0));
}

class SnapshotTest : public testing::SandboxTest {};

TEST_F(SnapshotTest, SnapshotOfAnEmptyViewIsATransparentPictureOfItsBoundsAtTheScreenScale) {
    const auto view = std::make_shared<View>(Rect{5, 5, 100, 50});
    struct Case {
        double screenScale, scale;
        int pixelWidth;
    };
    // A scale of 0 takes the screen's, so 100 points become 200 or 300 pixels; the last case shows
    // that a given scale wins over the screen's.
    for (const Case& c : {Case{2, 0, 200}, Case{3, 0, 300}, Case{2, 1, 100}}) {
        Screen::main().setScaleForTesting(c.screenScale);
        const ImagePtr image = snapshotImage(*view, c.scale);
        // The size stays in points whatever the scale, and the frame's origin plays no part.
        EXPECT_EQ(image->size(), (Size{100, 50}));
        EXPECT_EQ(image->pixels().width, c.pixelWidth);
        EXPECT_EQ(image->pixels().rgba[3], 0);
    }
}

}  // namespace
}  // namespace sys
