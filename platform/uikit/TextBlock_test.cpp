/*
 * Places short strings and compares the resulting pieces, lines and carets with known values. The
 * numbers rest on the metric's fixed proportions, such as a 10-point line being 12 high, so a
 * change to the metric changes what is expected here. joined() reduces a placement to one string,
 * which lets the breaking and cutting tests list their cases as plain text.
 */
#include "platform/uikit/TextBlock.h"

#include <gtest/gtest.h>

namespace sys {
namespace {

// Puts "|" where the y of the box changes, so pieces of one line run together whatever their
// style. An empty line has no piece and leaves no mark.
std::string joined(const TextBlock::Placement& placement) {
    std::string out;
    for (std::size_t i = 0; i < placement.pieces.size(); ++i) {
        if (i > 0 && placement.pieces[i].box.y() != placement.pieces[i - 1].box.y()) out += "|";
        out += placement.pieces[i].text;
    }
    return out;
}

TEST(TextBlockTest, LinesAndSizesAreTheMetricsOwn) {
    const Font font = Font::system(10);
    struct Case {
        const char* text;
        double width;
        const char* lines;
    };
    // The blank at a break is not shown, and Chinese text breaks without one: two characters fit
    // in 25 points, three do not.
    const Case cases[] = {
        {"hello world", 0, "hello world"},      {"hello world", 30, "hello|world"},
        {"中文字体测试", 25, "中文|字体|测试"}, {"ab\ncd", 100, "ab|cd"},
        {"女神 stylist", 45, "女神|stylist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TextBlock text(c.text, font, Color::black());
        TextSetting setting;
        // Starting at the top puts the first line at y 0, so the bottom of the last line is the
        // height of the block. Centring in 1000 points would shift it.
        setting.vertical = TextSetting::Vertical::Top;
        const auto placement = text.place({0, 0, c.width, 1000}, setting);
        EXPECT_EQ(joined(placement), c.lines);
        const Size measured = Font::measure(c.text, font, {c.width, 0});
        double width = 0, bottom = 0;
        for (const auto& line : placement.lines) {
            width = std::max(width, line.width);
            bottom = line.y + line.height;
        }
        EXPECT_DOUBLE_EQ(width, measured.width);
        EXPECT_DOUBLE_EQ(bottom, measured.height);
    }
}

TEST(TextBlockTest, CutLinesEndAsTheBreakModeSays) {
    // Digits all have one advance (5.51 points at 10 points), so the count that fits is plain
    // to read: "…" is 10, six digits and "…" fit in 45, eight digits alone.
    const Font font = Font::system(10);
    struct Case {
        LineBreakMode mode;
        const char* shown;
    };
    const Case cases[] = {
        {LineBreakMode::TruncateTail, "012345…"},   {LineBreakMode::TruncateHead, "…567890"},
        {LineBreakMode::TruncateMiddle, "012…890"}, {LineBreakMode::Clip, "01234567"},
        {LineBreakMode::WordWrap, "01234567"},
    };
    for (const Case& c : cases) {
        const TextBlock text("012345678901234567890", font, Color::black());
        TextSetting setting;
        // Unwrapped, the 21 digits form one line of 115.71 points, so it is the width that cuts
        // it.
        setting.wraps = false;
        setting.lineBreakMode = c.mode;
        const auto placement = text.place({0, 0, 45, 12}, setting);
        EXPECT_EQ(joined(placement), c.shown);
        ASSERT_EQ(placement.lines.size(), 1u);
        EXPECT_LE(placement.lines[0].width, 45);
    }
    // The last line shown while more lines follow ends with "…" too: "one two" is 36.23 wide,
    // "three four" 45.51, "three…" 33.97.
    const TextBlock long_("one two three four", font, Color::black());
    TextSetting twoLines;
    twoLines.maxLines = 2;
    twoLines.lineBreakMode = LineBreakMode::TruncateTail;
    // "three" would fit in 40 points by itself; it gets its "…" because "four" is left over after
    // the second line.
    EXPECT_EQ(joined(long_.place({0, 0, 40, 100}, twoLines)), "one two|three…");
}

TEST(TextBlockTest, AlignmentAndVerticalCentring) {
    // "x" is half the point size: "xxxx" is 20 x 12.
    const TextBlock text("xxxx", Font::system(10), Color::black());
    struct Case {
        TextAlignment alignment;
        double x;
    };
    // The text is 20 wide in a box of 100 that starts at 10, which leaves 80 spare: half of it
    // gives x 50, all of it 90. Vertical centring is the default, so y is 100 + (40 - 12) / 2 =
    // 114.
    for (const Case& c : {Case{TextAlignment::Left, 10}, Case{TextAlignment::Center, 50},
                          Case{TextAlignment::Right, 90}, Case{TextAlignment::Natural, 10}}) {
        TextSetting setting;
        setting.alignment = c.alignment;
        const auto placement = text.place({10, 100, 100, 40}, setting);
        ASSERT_EQ(placement.pieces.size(), 1u);
        EXPECT_EQ(placement.pieces[0].box, (Rect{c.x, 114, 20, 12}));
        EXPECT_EQ(placement.pieces[0].alignment, c.alignment);
    }
}

TEST(TextBlockTest, AttributedRunsBecomePiecesOnOneBaseline) {
    AttributedString price("¥199 起");
    // Ranges are a start and a length: {1, 3} is "199", {0, 4} is "¥199" and {4, 2} is " 起". The
    // attributes therefore change at 1 and at 4, which gives three pieces.
    price.setFont(Font::boldSystem(20), {1, 3});
    price.setColor(Color::rgba(1, 0, 0), {0, 4});
    const TextShadow shadow{Color::black(), {2, 2}, 1};
    price.setShadow(shadow, {4, 2});
    EXPECT_EQ(price.shadowAt(4), shadow);
    EXPECT_EQ(price.shadowAt(3), std::nullopt);
    const TextBlock text(price, Font::system(10), Color::black());
    TextSetting setting;
    setting.vertical = TextSetting::Vertical::Top;
    // The empty rectangle sets no limits, so the whole price stays on one line.
    const auto placement = text.place({0, 0, 0, 0}, setting);
    ASSERT_EQ(placement.pieces.size(), 3u);
    const PlacedText& yen = placement.pieces[0];
    const PlacedText& digits = placement.pieces[1];
    const PlacedText& rest = placement.pieces[2];
    EXPECT_EQ(yen.text, "¥");
    EXPECT_EQ(yen.font, Font::system(10));
    EXPECT_EQ(yen.color, Color::rgba(1, 0, 0));
    EXPECT_EQ(digits.text, "199");
    EXPECT_EQ(digits.font, Font::boldSystem(20));
    EXPECT_EQ(rest.text, " 起");
    EXPECT_EQ(rest.color, Color::black());
    EXPECT_EQ(rest.shadow, shadow) << "a shadow comes along with its characters";
    EXPECT_EQ(digits.shadow, std::nullopt);
    // Side by side at the metric's advances (a digit is 0.551 x the point size), one line as
    // tall as its largest font.
    EXPECT_DOUBLE_EQ(digits.box.x(), yen.box.maxX());
    EXPECT_DOUBLE_EQ(rest.box.x(), digits.box.maxX());
    EXPECT_NEAR(digits.box.width(), 3 * 11.02, 1e-9);
    for (const PlacedText& piece : placement.pieces) {
        // The 10-point pieces report 24 and 20 as well, because height and font size here belong
        // to the line and not to the piece.
        EXPECT_DOUBLE_EQ(piece.box.height(), 24);
        EXPECT_DOUBLE_EQ(piece.lineFontSize, 20);
    }
}

TEST(TextBlockTest, CaretStandsBeforeTheGivenCharacter) {
    // "x" is half the point size: three fit in 15.
    const TextBlock text("xx\nxxxx", Font::system(10), Color::black());
    TextSetting setting;
    setting.vertical = TextSetting::Vertical::Top;
    const auto placement = text.place({0, 0, 15, 0}, setting);  // "xx" | "xxx" | "x"
    ASSERT_EQ(placement.lines.size(), 3u);
    struct Case {
        std::size_t index;
        Point at;
    };
    // Index 2 is the newline itself, so its caret stands after "xx". Index 6 ends "xxx" and begins
    // the last line, and goes to the latter. Index 7 equals size(), one past the last glyph, and
    // still has a place.
    for (const Case& c : {Case{0, {0, 0}}, Case{2, {10, 0}}, Case{3, {0, 12}}, Case{5, {10, 12}},
                          Case{6, {0, 24}}, Case{7, {5, 24}}}) {
        const auto caret = text.caretRect(placement, c.index);
        ASSERT_TRUE(caret) << c.index;
        EXPECT_EQ(caret->origin, c.at) << c.index;
        EXPECT_EQ(caret->height(), 12);
    }
    // A height of 12 holds one line, and index 7 is on the third.
    EXPECT_FALSE(text.caretRect(text.place({0, 0, 15, 12}, setting), 7));  // not shown
}

}  // namespace
}  // namespace sys
