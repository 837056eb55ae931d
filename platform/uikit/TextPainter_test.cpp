#include "platform/uikit/TextPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

}  // namespace
}  // namespace sys
