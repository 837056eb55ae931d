#include "platform/uikit/TextPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace sys {
namespace {

constexpr double kInkScale = 4;  // pixels per point: ink widths to a quarter point

// The width in points from the first to the last column the piece inks, drawn in a context of
// its own with the piece's box moved to (4, 4).
double inkWidth(TextPainter& painter, PlacedText piece, double boxWidth) {
    piece.box = {4, 4, boxWidth, piece.box.height()};
    BitmapContext context({piece.box.maxX() + 8, piece.box.maxY() + 8}, kInkScale);
    painter.draw(context, piece);
    const PixelBuffer& pixels = context.pixels();
    int first = pixels.width, last = -1;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            if (pixels.rgba[(static_cast<std::size_t>(y) * pixels.width + x) * 4 + 3] == 0)
                continue;
            first = std::min(first, x);
            last = std::max(last, x);
        }
    }
    return last < first ? 0 : (last - first + 1) / kInkScale;
}

// A long unspaced run of wide Latin letters in a narrow box wraps by the widths the font draws
// ("M" and "m" are far wider than half the point size), so each line is drawn at its natural
// width inside the box instead of being squeezed into it.
TEST(TextPainterTest, LongLatinTextWrapsAtItsDrawnWidthAndIsNotSqueezed) {
    const std::string text = "MMMMWWWWmmmmmmABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr double kBoxWidth = 120;
    constexpr double kSize = 20;
    // At half the point size per character the text would take this many lines.
    const auto halfEmLines =
        static_cast<std::size_t>(std::ceil(text.size() * kSize / 2 / kBoxWidth));
    TextPainter painter;
    for (const Font& font : {Font::system(kSize), Font::boldSystem(kSize)}) {
        SCOPED_TRACE(font.name);
        const TextBlock block(text, font, Color::black());
        TextSetting setting;
        setting.vertical = TextSetting::Vertical::Top;
        const auto placement = block.place({0, 0, kBoxWidth, 1000}, setting);
        EXPECT_GT(placement.lines.size(), halfEmLines);
        ASSERT_EQ(placement.pieces.size(), placement.lines.size());
        std::string shown;
        for (const PlacedText& piece : placement.pieces) {
            SCOPED_TRACE(piece.text);
            shown += piece.text;
            EXPECT_LE(piece.box.width(), kBoxWidth);
            // Room to spare: the painter draws the glyphs at the font's own width.
            const double natural = inkWidth(painter, piece, 4 * kBoxWidth);
            const double placed = inkWidth(painter, piece, piece.box.width());
            EXPECT_GT(natural, piece.box.width() * 0.8);
            EXPECT_NEAR(placed, natural, natural * 0.02 + 1 / kInkScale);  // a pixel of rounding
            EXPECT_LE(natural, kBoxWidth);
        }
        EXPECT_EQ(shown, text);
    }
}

// What a white text leaves on a mid-grey ground at 2 pixels a point: the box of its white
// pixels, the box of the dark ones (only a black shadow makes any) and how many pixels are
// between the shadow's black and the ground (the shadow's soft edge), in points.
struct WhiteTextInk {
    Rect white;
    Rect dark;
    int soft = 0;
};

WhiteTextInk whiteTextInk(TextPainter& painter, std::optional<TextShadow> shadow) {
    constexpr double kScale = 2;
    PlacedText piece;
    piece.box = {10, 10, 140, 20};
    piece.text = "Shadow 影子 fig";
    piece.font = Font::system(14);
    piece.color = Color::whiteColor();
    piece.shadow = shadow;
    BitmapContext context({170, 45}, kScale, Color::rgb255(128, 128, 128));
    painter.draw(context, piece);
    const PixelBuffer& pixels = context.pixels();
    struct Box {
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
        void add(int x, int y) {
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
        Rect points() const {
            if (x1 < 0) return {};
            return {x0 / kScale, y0 / kScale, (x1 - x0 + 1) / kScale, (y1 - y0 + 1) / kScale};
        }
    } white, dark;
    WhiteTextInk ink;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            const int red = pixels.at(x, y)[0];
            if (red > 220) white.add(x, y);
            if (red < 60) dark.add(x, y);
            if (red >= 20 && red <= 100) ++ink.soft;
        }
    }
    ink.white = white.points();
    ink.dark = dark.points();
    return ink;
}

TEST(TextPainterTest, AShadowIsDrawnBlurredAndOffsetUnderTheText) {
    TextPainter painter;
    const WhiteTextInk plain = whiteTextInk(painter, std::nullopt);
    ASSERT_FALSE(plain.white.isEmpty());
    EXPECT_TRUE(plain.dark.isEmpty()) << "no shadow, nothing dark";

    const WhiteTextInk far = whiteTextInk(painter, TextShadow{Color::black(), {2, 2}, 1});
    const WhiteTextInk near = whiteTextInk(painter, TextShadow{Color::black(), {1, 1}, 1});
    const WhiteTextInk sharp = whiteTextInk(painter, TextShadow{Color::black(), {2, 2}, 0});
    EXPECT_EQ(far.white, plain.white) << "the text itself stays where it was";
    for (const WhiteTextInk* shadowed : {&far, &near, &sharp}) {
        ASSERT_FALSE(shadowed->dark.isEmpty());
        // Right of and below the text, by the offset (and a little blur).
        EXPECT_GT(shadowed->dark.minX(), plain.white.minX());
        EXPECT_GT(shadowed->dark.minY(), plain.white.minY());
        EXPECT_GE(shadowed->dark.maxX(), plain.white.maxX());
        EXPECT_GE(shadowed->dark.maxY(), plain.white.maxY());
        EXPECT_LT(shadowed->dark.maxX(), plain.white.maxX() + 4);
        EXPECT_LT(shadowed->dark.maxY(), plain.white.maxY() + 4);
    }
    EXPECT_GE(far.dark.maxX(), plain.white.maxX() + 1);
    EXPECT_GE(far.dark.maxY(), plain.white.maxY() + 1);
    EXPECT_NEAR(far.dark.maxX() - near.dark.maxX(), 1, 0.5);
    EXPECT_NEAR(far.dark.maxY() - near.dark.maxY(), 1, 0.5);
    EXPECT_GT(far.soft, sharp.soft * 3 / 2) << "the blur softens the shadow's edges";
}

}  // namespace
}  // namespace sys
