/*
 * Draws onto small canvases and compares chosen pixels with colours worked out by hand, so the
 * geometry, blending and pixel formats of BitmapContext are pinned to exact numbers. Most tests
 * build a context, set a transform or clip, draw, and then read back through pixel or
 * expectPixels, which take pixel positions rather than points. Shapes are mostly laid on whole
 * pixels so that results are exact; where an edge covers part of a pixel or colours mix, a small
 * tolerance or a range is used instead. Path's own hit test and bounding box are checked here too.
 */
#include "platform/uikit/BitmapContext.h"

#include <gtest/gtest.h>

#include <array>
#include <numbers>

#include "platform/uikit/TestPixels.h"

namespace sys {
namespace {

// Takes pixels, not points: at scale 2, point (2, 3) starts at pixel (4, 6). The bytes come back
// as straight RGBA, so a half transparent red reads 255, 0, 0, 128.
Rgba pixel(const BitmapContext& context, int x, int y) {
    const std::uint8_t* p = context.pixels().at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// EXPECT rather than ASSERT, so a wrong probe is reported with its position and the remaining ones
// are still checked.
void expectPixels(const BitmapContext& context, std::initializer_list<Probe> probes) {
    for (const Probe& p : probes) {
        EXPECT_EQ(pixel(context, p.x, p.y), p.expected) << "at " << p.x << "," << p.y;
    }
}

// 2 x 2 picture: red, green / blue, white.
ImagePtr quadrants() {
    PixelBuffer pixels(2, 2);
    const Rgba colours[] = {kRed, kGreen, kBlue, kWhite};
    // Colours go in row by row, four bytes to a pixel: i = 2 writes bytes 8 to 11, which is blue
    // at (0, 1).
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 4; ++c)
            pixels.rgba[i * 4 + c] = static_cast<std::uint8_t>(colours[i][c]);
    }
    return Image::withPixels(std::move(pixels));
}

TEST(BitmapContextTest, EachImageDrawsItsOwnPixelsAlsoAfterAnotherWasDrawnAndFreed) {
    BitmapContext context({2, 2}, 1);
    // Red comes back after blue, so a conversion left from either earlier picture would show up as
    // a wrong colour.
    for (const Color colour : {Color::rgba(1, 0, 0), Color::rgba(0, 0, 1), Color::rgba(1, 0, 0)}) {
        // Each picture is made afresh (and the previous one freed), so a kept conversion of an
        // earlier picture must never stand in for it.
        context.drawImage(*Image::withPixels(PixelBuffer(2, 2, colour)), {0, 0, 2, 2});
        EXPECT_EQ(pixel(context, 1, 1), (Rgba{static_cast<int>(colour.red * 255), 0,
                                              static_cast<int>(colour.blue * 255), 255}));
    }
    const ImagePtr kept = quadrants();
    // The second round draws the same living image again, so a conversion that was kept has to
    // give the same pixels as a fresh one.
    for (int round = 0; round < 2; ++round) {
        context.drawImage(*kept, {0, 0, 2, 2});
        expectPixels(context, {{0, 0, kRed}, {1, 0, kGreen}, {0, 1, kBlue}, {1, 1, kWhite}});
    }
}

TEST(BitmapContextTest, FillsThroughTheTransformAtTheContextScale) {
    BitmapContext context({10, 10}, 2);
    ASSERT_EQ(context.pixels().width, 20);
    context.translateBy(2, 3);
    context.fillRect({0, 0, 4, 1}, Color::rgba(1, 0, 0));
    // Points (2..6, 3..4) are pixels (4..12, 6..8).
    expectPixels(context, {{4, 6, kRed},
                           {11, 7, kRed},
                           {3, 6, kClear},
                           {12, 6, kClear},
                           {4, 5, kClear},
                           {4, 8, kClear}});
    // An image's size is in points: 20 pixels at scale 2 give 10.
    EXPECT_EQ(context.image()->size(), (Size{10, 10}));
    EXPECT_EQ(context.image()->scale(), 2);
}

TEST(BitmapContextTest, DrawsStraightIntoOpaquePixelsItDoesNotOwn) {
    // A window's surface: 0x00RRGGBB words, its top byte left as the window system keeps it.
    std::array<std::uint32_t, 8 * 4> words{};
    // The stride is 8 pixels of 4 bytes, 32 in all, and 8 x 4 pixels at scale 2 make a canvas of 4
    // x 2 points.
    auto context = BitmapContext::onto(reinterpret_cast<std::uint8_t*>(words.data()), 8, 4, 32, 2);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->size(), (Size{4, 2}));
    context->fillRect({0, 0, 2, 2}, Color::rgba(1, 0, 0));
    // The top byte is masked off because it is undefined in a context onto opaque pixels.
    EXPECT_EQ(words[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(words[3] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(words[4] & 0xFFFFFF, 0u) << "right of the fill, untouched";
    // The untouched word is zero, yet it reads back with alpha 255: these pixels carry no alpha,
    // so they count as opaque black.
    expectPixels(*context, {{0, 0, kRed}, {5, 3, {0, 0, 0, 255}}});
    // Rows longer than the width cairo asks for are not taken.
    EXPECT_FALSE(BitmapContext::onto(reinterpret_cast<std::uint8_t*>(words.data()), 7, 4, 32, 2));
}

TEST(BitmapContextTest, RotationTurnsClockwiseAboutTheOrigin) {
    BitmapContext context({20, 20});
    context.translateBy(10, 10);
    // With y pointing down, a quarter turn takes (x, y) to (-y, x). The bar 0..8 by 0..2 becomes
    // -2..0 by 0..8 about (10, 10), which is pixel columns 8 and 9, rows 10 to 17.
    context.rotateBy(std::numbers::pi / 2);
    context.fillRect({0, 0, 8, 2}, Color::rgba(0, 0, 1));
    // The bar along +x now points down the screen.
    expectPixels(context, {{9, 15, kBlue}, {8, 15, kBlue}, {15, 9, kClear}, {10, 15, kClear}});
}

TEST(BitmapContextTest, ClipToRoundedRectSparesTheCornersUntilRestored) {
    BitmapContext context({20, 20});
    context.saveState();
    // The corner arc has its centre at (8, 8). The inner corner of pixel (1, 1) is (2, 2), about
    // 8.5 away and outside the radius of 8, while the outer corner of pixel (3, 3) is about 7.1
    // away, so that pixel is wholly inside.
    context.clipToRoundedRect({0, 0, 20, 20}, 8);
    context.fillRect({0, 0, 20, 20}, Color::rgba(0, 1, 0));
    expectPixels(context, {{0, 0, kClear},
                           {19, 19, kClear},
                           {1, 1, kClear},
                           {10, 10, kGreen},
                           {10, 0, kGreen},
                           {0, 10, kGreen},
                           {3, 3, kGreen}});
    context.restoreState();
    // Pixel (0, 0) was cut off by the arc, so it can turn red only if the restore dropped the
    // clip.
    context.fillRect({0, 0, 1, 1}, Color::rgba(1, 0, 0));
    expectPixels(context, {{0, 0, kRed}});
}

TEST(BitmapContextTest, FillRulesDecideHoles) {
    Path frame;
    frame.addRect({0, 0, 10, 10});
    frame.addRect({3, 3, 4, 4});  // same direction: a hole only by parity
    struct Case {
        FillRule rule;
        bool centreFilled;
    };
    // The centre lies in both rectangles, so its winding count is 2: not zero, hence filled, but
    // even, hence a hole by parity. Point (1, 1) has count 1 and is inside under both rules.
    for (const Case& c : {Case{FillRule::NonZero, true}, Case{FillRule::EvenOdd, false}}) {
        // The hit test and the drawn pixels are held to the same answer, so the two cannot drift
        // apart.
        EXPECT_EQ(frame.contains({5, 5}, c.rule), c.centreFilled);
        EXPECT_TRUE(frame.contains({1, 1}, c.rule));
        EXPECT_FALSE(frame.contains({11, 5}, c.rule));
        BitmapContext context({10, 10});
        context.fillPath(frame, Color::rgba(1, 0, 0), c.rule);
        expectPixels(context, {{5, 5, c.centreFilled ? kRed : kClear}, {1, 1, kRed}});
    }
}

TEST(BitmapContextTest, PathShapesContainTheirInside) {
    const Path ellipse = Path::ellipse({0, 0, 20, 10});
    const Path rounded = Path::roundedRect({0, 0, 20, 20}, 100);  // radius limited to 10: a disc
    struct Case {
        const Path* path;
        Point point;
        bool inside;
    };
    // For the ellipse, (1, 1) gives 0.81 + 0.64 = 1.45, more than 1 and so outside. For the disc
    // about (10, 10), (1.5, 1.5) is about 12 away, beyond the radius of 10.
    const Case cases[] = {
        {&ellipse, {10, 5}, true},  {&ellipse, {1, 1}, false},     {&ellipse, {19.5, 5}, true},
        {&rounded, {10, 10}, true}, {&rounded, {1.5, 1.5}, false}, {&rounded, {10, 0.5}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.path->contains(c.point), c.inside);
    // Curves keep to the box they were made in, also after a transform.
    auto expectBox = [](const Path& path, Rect expected) {
        const Rect box = path.boundingBox();
        EXPECT_NEAR(box.x(), expected.x(), 1e-9);
        EXPECT_NEAR(box.y(), expected.y(), 1e-9);
        EXPECT_NEAR(box.width(), expected.width(), 1e-9);
        EXPECT_NEAR(box.height(), expected.height(), 1e-9);
    };
    expectBox(ellipse, {0, 0, 20, 10});
    expectBox(ellipse.applying(AffineTransform::translation(5, 1)), {5, 1, 20, 10});
    Path open;
    open.moveTo({0, 0});
    open.lineTo({10, 0});
    open.lineTo({0, 10});  // filled as if closed
    // The implied closing edge runs from (0, 10) back to (0, 0), leaving the triangle where x + y
    // is below 10: (2, 2) sums to 4, (8, 8) to 16.
    EXPECT_TRUE(open.contains({2, 2}));
    EXPECT_FALSE(open.contains({8, 8}));
}

TEST(BitmapContextTest, StrokeCoversHalfTheWidthEachSide) {
    BitmapContext context({20, 20});
    Path line;
    line.moveTo({2, 10});
    line.lineTo({18, 10});
    // A width of 2 about y = 10 covers 9..11, exactly pixel rows 9 and 10.
    context.strokePath(line, Color::rgba(1, 1, 1), 2);
    expectPixels(
        context,
        {{10, 9, kWhite}, {10, 10, kWhite}, {10, 8, kClear}, {10, 11, kClear}, {0, 9, kClear}});
    // The round end reaches one point past the end, covering part of that pixel.
    const int capAlpha = pixel(context, 1, 9)[3];
    EXPECT_GT(capAlpha, 0);
    EXPECT_LT(capAlpha, 255);
}

TEST(BitmapContextTest, EdgesAreAntiAliasedByCoverage) {
    BitmapContext context({4, 1}, 2);
    context.fillRect({0, 0, 1.25, 1}, Color::rgba(0, 0, 1));
    // Pixels 0 and 1 lie inside, pixel 2 is half covered, pixel 3 untouched.
    expectPixels(context, {{0, 0, kBlue}, {1, 1, kBlue}, {3, 0, kClear}});
    // Half of 255 is 127.5, so the tolerance admits rounding either way.
    EXPECT_NEAR(pixel(context, 2, 0)[3], 128, 1);
    EXPECT_EQ(pixel(context, 2, 0)[2], 255);  // straight colour: still pure blue
}

TEST(BitmapContextTest, TransparencyLayerBlendsItsContentOnce) {
    BitmapContext context({4, 1}, 1, Color::rgba(1, 1, 1));
    // Inside the layer both fills are opaque black, so the overlap is no darker than the rest and
    // white drops to about 128 everywhere. Halving each fill separately would leave the overlap
    // near 64.
    context.beginTransparencyLayer(0.5);
    context.fillRect({0, 0, 3, 1}, Color::rgba(0, 0, 0));
    context.fillRect({1, 0, 3, 1}, Color::rgba(0, 0, 0));  // overlaps pixels 1 and 2
    context.endTransparencyLayer();
    context.endTransparencyLayer();  // unmatched: nothing
    for (int x = 0; x < 4; ++x) EXPECT_NEAR(pixel(context, x, 0)[0], 128, 1) << x;
}

TEST(BitmapContextTest, DegenerateTransformDrawsNothingAndKeepsTheContextUsable) {
    BitmapContext context({4, 4});
    context.saveState();
    // A zero scale flattens the x axis and leaves a matrix without an inverse. Errors in cairo
    // stick to its context, so the green fill further down proves that none was left behind.
    context.scaleBy(0, 1);
    context.fillRect({0, 0, 4, 4}, Color::rgba(1, 0, 0));
    context.restoreState();
    context.restoreState();  // unmatched: nothing
    expectPixels(context, {{2, 2, kClear}});
    context.fillRect({0, 0, 4, 4}, Color::rgba(0, 1, 0));
    expectPixels(context, {{2, 2, kGreen}});
    EXPECT_EQ(context.currentTransform(), AffineTransform{});
}

TEST(BitmapContextTest, NativePixelsArePremultipliedArgbWords) {
    BitmapContext context({1, 1});
    context.fillRect({0, 0, 1, 1}, Color::rgba(1, 0, 0, 0.5));
    const auto native = context.nativePixels();
    ASSERT_EQ(native.width, 1);
    // Read as a whole word, so the shifts below hold in either byte order.
    const std::uint32_t word = *reinterpret_cast<const std::uint32_t*>(native.data);
    EXPECT_EQ(word >> 24, 128u);
    // Red is premultiplied: full red at alpha 0.5 is stored as 128, where pixels() would give 255.
    EXPECT_EQ((word >> 16) & 0xFF, 128u);
    EXPECT_EQ(word & 0xFFFF, 0u);
}

TEST(BitmapContextTest, DrawsImagesStretchedIntoTheRect) {
    BitmapContext nearest({8, 8});
    // Each source pixel becomes a 2 x 2 block: red starts at (2, 2), green at (4, 2), blue at (2,
    // 4) and white at (4, 4).
    nearest.drawImage(*quadrants(), {2, 2, 4, 4}, Interpolation::Nearest);
    expectPixels(nearest, {{2, 2, kRed},
                           {3, 3, kRed},
                           {4, 2, kGreen},
                           {2, 5, kBlue},
                           {5, 5, kWhite},
                           {1, 1, kClear},
                           {6, 6, kClear}});

    // Bilinear sampling blends neighbours; the centre of a 2x stretch is an even mix of all four.
    BitmapContext smooth({3, 3});
    smooth.drawImage(*quadrants(), {0, 0, 3, 3}, Interpolation::Bilinear);
    // The centre of this pixel, 1.5 of 3, falls at 1.0 of 2 in the picture, where the four source
    // pixels meet, so each weighs a quarter.
    const Rgba centre = pixel(smooth, 1, 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(centre[c], (kRed[c] + kGreen[c] + kBlue[c] + kWhite[c]) / 4.0, 1);
    // This pixel samples at about 0.33, nearer the border than the first source centre at 0.5.
    // Pure red means the edge colour is carried on, not mixed with transparency.
    EXPECT_EQ(pixel(smooth, 0, 0), kRed);
}

TEST(BitmapContextTest, DrawImageFollowsTheTransformAndClip) {
    BitmapContext context({4, 4});
    context.translateBy(4, 4);
    // Together the two steps send (x, y) to (4 - x, 4 - y), so the picture's top left pixel lands
    // at (3, 3).
    context.rotateBy(std::numbers::pi);  // upside down about the far corner
    // Set after the turn, the clip turns too and leaves canvas rows 2 and 3 open.
    context.clipToRect({0, 0, 4, 2});    // the top half of the picture
    context.drawImage(*quadrants(), {0, 0, 4, 4}, Interpolation::Nearest);
    expectPixels(context, {{3, 3, kRed}, {0, 3, kGreen}, {3, 0, kClear}, {0, 0, kClear}});
}

TEST(BitmapContextTest, ResizableImagesKeepTheirCaps) {
    // 3 x 3: a blue frame around a white centre, caps of one pixel.
    PixelBuffer pixels(3, 3, Color::rgba(0, 0, 1));
    std::fill_n(pixels.at(1, 1), 4, 255);
    const ImagePtr frame = Image::withPixels(std::move(pixels))->resizable({1, 1, 1, 1});
    BitmapContext context({10, 6});
    // With the caps kept at one pixel, the white centre fills columns 1 to 8 and rows 1 to 4. A
    // plain stretch would make the frame over three pixels wide and turn (1, 1) blue.
    context.drawImage(*frame, {0, 0, 10, 6}, Interpolation::Nearest);
    expectPixels(context, {{0, 0, kBlue},
                           {9, 5, kBlue},
                           {5, 0, kBlue},
                           {0, 3, kBlue},
                           {1, 1, kWhite},
                           {8, 4, kWhite},
                           {5, 3, kWhite}});
}

TEST(BitmapContextTest, TranslucentPaintBlendsOverWhatIsThere) {
    auto context = BitmapContext::over(PixelBuffer(2, 2, Color::rgba(1, 1, 1)));
    // Black at 0.2 leaves 0.8 of the white: 255 x 0.8 = 204, and the alpha stays full.
    context.fillRect({0, 0, 1, 2}, Color::rgba(0, 0, 0, 0.2));
    expectPixels(context, {{0, 0, {204, 204, 204, 255}}, {1, 0, kWhite}});
    BitmapContext empty({1, 1});
    empty.fillRect({0, 0, 1, 1}, Color::rgba(1, 0, 0, 0.5));
    expectPixels(empty, {{0, 0, {255, 0, 0, 128}}});
}

TEST(BitmapContextTest, MaskClipFollowsTheMaskAlpha) {
    PixelBuffer mask(2, 1, Color::clear());
    // The colour bytes stay zero, so this also shows that the mask works by alpha and not by
    // brightness.
    mask.at(1, 0)[3] = 255;
    BitmapContext context({4, 2});
    context.clipToMask(*Image::withPixels(std::move(mask)), {0, 0, 4, 1});
    // The two mask pixels stretch to two columns each, with a hard step between columns 1 and 2.
    // Row 1 lies outside the mask's rectangle and stays clear even below the opaque half.
    context.fillRect({0, 0, 4, 2}, Color::rgba(1, 0, 0));
    expectPixels(context,
                 {{0, 0, kClear}, {1, 0, kClear}, {2, 0, kRed}, {3, 0, kRed}, {3, 1, kClear}});
}

}  // namespace
}  // namespace sys
