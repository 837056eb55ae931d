/*
 * Checks blur, saturation and rotation, and the ImageUtil helpers for fitting, capturing and
 * orientation, by reading single pixels of small drawn pictures. A picture half red and half blue
 * shows by the colour at one point whether halves were mixed or turned. The tests that blur set
 * the screen scale to 1, so that points and pixels agree and the box sizes are known.
 */
#include "ui/UIImage_Additional.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/foundation/Log.h"
#include "platform/uikit/BitmapContext.h"
#include "platform/uikit/Screen.h"
#include "testing/SandboxTest.h"
#include "ui/ImageUtil.h"

namespace {

class ImageExtensionsTest : public testing::SandboxTest {};

// A picture half red (left), half blue.
sys::ImagePtr halves(double w, double h) {
    sys::BitmapContext context({w, h}, 1);
    context.fillRect({0, 0, w / 2, h}, sys::Color::rgba(1, 0, 0));
    context.fillRect({w / 2, 0, w / 2, h}, sys::Color::rgba(0, 0, 1));
    return context.image();
}

TEST_F(ImageExtensionsTest, BlurBoxGrowsWithTheScreensScale) {
    // Before rounding down the sums are about 11.78, 23.06 and 34.34; the last gives 34, which is
    // raised to the odd 35.
    EXPECT_EQ(blurBoxSize(6 * 1), 11);
    EXPECT_EQ(blurBoxSize(6 * 2), 23);
    EXPECT_EQ(blurBoxSize(6 * 3), 35);
}

TEST_F(ImageExtensionsTest, BlurMixesTheHalvesTintsAndRefusesBadInput) {
    sys::Screen::main().setScaleForTesting(1);
    const auto image = halves(40, 20);
    const auto blurred = blurredImageWithRadius(*image, 6, std::nullopt, 1.0, nullptr);
    ASSERT_NE(blurred, nullptr);
    EXPECT_EQ(blurred->size(), image->size());
    // Column 19 is the last red one. A box of 11 reaches 5 pixels to each side, 15 after three
    // passes, so blue arrives here but not at column 0, which is 20 columns away from it.
    const std::uint8_t* middle = blurred->pixels().at(19, 10);
    EXPECT_GT(middle[0], 40) << "red and blue meet in the middle";
    EXPECT_GT(middle[2], 40);
    EXPECT_EQ(blurred->pixels().at(0, 10)[2], 0) << "far from the edge nothing mixes";

    // No blur and no tint: the picture as it was, even with the saturation asked to change.
    for (const double factor : {1.0, 0.0}) {
        const auto same = blurredImageWithRadius(*image, 0, std::nullopt, factor, nullptr);
        EXPECT_EQ(same->pixels().rgba, image->pixels().rgba);
    }
    const auto tinted = blurredImageWithRadius(*image, 0, sys::Color::white(0, 0.5), 1, nullptr);
    // Half of 255 is 127.5, so the tolerance of 1 accepts either rounding.
    EXPECT_NEAR(tinted->pixels().at(0, 0)[0], 128, 1) << "red under black at half alpha";

    sys::Log::Capture log;
    // The radius is a usable one, so the width of 0.5 is the only reason for the refusal.
    EXPECT_EQ(blurredImageWithRadius(*sys::Image::blank({0.5, 10}), 6, std::nullopt, 1, nullptr),
              nullptr);
    EXPECT_TRUE(
        log.contains("*** error: invalid size: (0.50 x 10.00). Both dimensions must be >= 1"));
}

TEST_F(ImageExtensionsTest, HalfSaturationKeepsEachPrimaryItsOwnHue) {
    sys::Screen::main().setScaleForTesting(1);
    struct Case {
        sys::Color colour;
        std::array<int, 3> expected;  // red, green, blue at half saturation
    };
    // The values are the matrix rows at factor 0.5 applied to a full channel: red keeps 0.60625 *
    // 255 = 155 and gives 0.1063 * 255 = 27 to each of the others. Rows and columns swapped would
    // fail, as the three primaries spread by different amounts.
    for (const Case& c : {Case{sys::Color::rgba(1, 0, 0), {155, 27, 27}},
                          Case{sys::Color::rgba(0, 1, 0), {91, 219, 91}},
                          Case{sys::Color::rgba(0, 0, 1), {9, 9, 137}}}) {
        SCOPED_TRACE(c.expected[0]);
        sys::BitmapContext context({40, 40}, 1);
        context.fillRect({0, 0, 40, 40}, c.colour);
        const auto plain = context.image();
        // Some blur is needed because a saturation change alone is not drawn. On a single colour
        // it alters nothing at the centre: radius 1 gives a box of 3, which reaches 3 pixels in
        // three passes, far from the borders.
        const auto greyer = blurredImageWithRadius(*plain, 1, std::nullopt, 0.5, nullptr);
        ASSERT_NE(greyer, nullptr);
        const std::uint8_t* pixel = greyer->pixels().at(20, 20);
        for (int channel = 0; channel < 3; ++channel) {
            // The tolerance of 2 leaves room for the rounding of matrix entries and pixel values.
            EXPECT_NEAR(pixel[channel], c.expected[channel], 2) << "channel " << channel;
        }
    }
}

TEST_F(ImageExtensionsTest, RotationAndFitting) {
    const auto image = halves(40, 20);
    const auto turned = imageRotatedByRadians(*image, 3.141592653589793);
    EXPECT_EQ(turned->size(), (sys::Size{40, 20}));
    // This point was red before the half turn, so full blue proves that the content moved and not
    // just the canvas.
    EXPECT_EQ(turned->pixels().at(2, 10)[2], 255) << "blue is on the left now";
    const auto quarter = imageRotatedByDegrees(*image, 90);
    // Compared with a tolerance because the cosine of 90 degrees does not come out as exactly zero
    // in floating point.
    EXPECT_NEAR(quarter->size().width, 20, 1e-9);
    EXPECT_NEAR(quarter->size().height, 40, 1e-9);

    struct Case {
        sys::Size picture, box, fit;
    };
    // The tighter side sets the factor: 300 x 300 in 100 x 50 is limited by the height, 50 / 300,
    // and gives 50 x 50.
    for (const Case& c :
         {Case{{200, 100}, {100, 100}, {100, 50}}, Case{{100, 200}, {100, 100}, {50, 100}},
          Case{{300, 300}, {100, 50}, {50, 50}}}) {
        EXPECT_EQ(ImageUtil::fitSize(*sys::Image::blank(c.picture), c.box), c.fit);
    }
    EXPECT_EQ(ImageUtil::captureViewImage(nullptr), nullptr);
    // Compares pointers, so an upright image must come back as the same object and not as a copy.
    EXPECT_EQ(ImageUtil::fixOrientation(image, ImageOrientation::Up), image);
    const auto upright = ImageUtil::fixOrientation(halves(400, 300), ImageOrientation::Right);
    // A quarter turn swaps the sides, so 400 x 300 becomes 300 x 400.
    EXPECT_EQ(upright->size(), (sys::Size{300, 400}));
    EXPECT_EQ(upright->pixels().at(150, 10)[0], 255) << "the left half is on top once upright";
}

}  // namespace
