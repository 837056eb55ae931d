/*
 * Draws small view trees with screenShotForBlur and checks single pixels of the result. Each view
 * covers whole points, so at scale 1 a point in the root's coordinates is the pixel with the same
 * coordinates.
 */
#include "ui/UIView_ScreenShot.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Screen.h"
#include "testing/SandboxTest.h"

namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Copies the four bytes of one pixel in red, green, blue, alpha order; x and y count pixels from
// the top left and must lie inside the image.
Rgba pixel(const sys::Image& image, int x, int y) {
    const std::uint8_t* p = image.pixels().at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

using UIViewScreenShotTest = testing::SandboxTest;

TEST_F(UIViewScreenShotTest, PictureOfTheTreeAtOnePixelPerPoint) {
    // At the screen's scale the picture would be 12 by 8 pixels; the 6 by 4 expected below shows
    // that this scale is not used.
    sys::Screen::main().setScaleForTesting(2);
    // The origin of 50, 50 must not shift the drawing: the root's own top left corner is pixel 0,
    // 0.
    auto root = std::make_shared<sys::View>(sys::Rect{50, 50, 6, 4});
    root->setBackgroundColor(sys::Color::rgba(1, 0, 0, 1));
    auto blue = std::make_shared<sys::View>(sys::Rect{1, 1, 2, 1});
    blue->setBackgroundColor(sys::Color::rgba(0, 0, 1, 1));
    root->addSubview(blue);
    auto hidden = std::make_shared<sys::View>(sys::Rect{0, 3, 6, 1});
    hidden->setBackgroundColor(sys::Color::rgba(0, 1, 0, 1));
    hidden->setHidden(true);
    root->addSubview(hidden);
    // A clipping box whose picture reaches outside it.
    auto box = std::make_shared<sys::View>(sys::Rect{4, 0, 1, 1});
    box->setClipsToBounds(true);
    auto picture =
        std::make_shared<sys::ImageView>(sys::Image::blank({1, 1}, 1, sys::Color::whiteColor()));
    // Twice the box's side, so unclipped it would also paint pixel 5, 1 of the root white;
    // clipped, only 4, 0 is white.
    picture->setFrame({0, 0, 2, 2});
    box->addSubview(picture);
    root->addSubview(box);

    const auto shot = screenShotForBlur(*root);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->size(), (sys::Size{6, 4}));
    EXPECT_EQ(shot->scale(), 1);
    EXPECT_EQ(pixel(*shot, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(*shot, 1, 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixel(*shot, 2, 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixel(*shot, 0, 3), (Rgba{255, 0, 0, 255}));  // the hidden view is not drawn
    EXPECT_EQ(pixel(*shot, 4, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixel(*shot, 5, 1), (Rgba{255, 0, 0, 255}));  // clipped
}

TEST_F(UIViewScreenShotTest, UncoveredAreasStayTransparent) {
    const auto root = std::make_shared<sys::View>(sys::Rect{0, 0, 3, 3});
    auto half = std::make_shared<sys::View>(sys::Rect{0, 0, 3, 1});
    half->setBackgroundColor(sys::Color::rgba(0, 0, 0, 1));
    // Opaque black at half alpha gives 0.5 * 255 = 127.5, rounded to 128. The root has no
    // background, so the rows below this strip stay empty.
    half->setAlpha(0.5);
    root->addSubview(half);
    const auto shot = screenShotForBlur(*root);
    EXPECT_EQ(pixel(*shot, 1, 2), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel(*shot, 1, 0)[3], 128);
}

}  // namespace
