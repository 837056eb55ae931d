#include "platform/uikit/Font.h"

#include <gtest/gtest.h>

#include "platform/foundation/Utf8.h"
#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextLayout.h"
#include "platform/uikit/TextRange.h"

namespace sys {
namespace {

// With a 10-point font "x" is 5 wide (half the size; each Latin character has its own advance,
// a space 2.6), a CJK character or emoji 10, a line 12 high. The cases spell their Latin text
// with "x" so the figures stay whole.
TEST(FontTest, MeasuresWithTheFixedMetric) {
    struct Case {
        std::string text;
        Size max;
        double spacing;
        Size expected;
    };
    const Case cases[] = {
        {"", {}, 0, {0, 0}},
        {"xxxx", {}, 0, {20, 12}},
        {"你好", {}, 0, {20, 12}},
        {"x你😀", {}, 0, {25, 12}},
        {"\xff", {}, 0, {10, 12}},      // a malformed byte reads as one character
        {"\xe4\xbd", {}, 0, {20, 12}},  // a cut-off sequence: two bad bytes
        {"xx\nxx", {}, 0, {10, 24}},
        {"xx\nxx", {}, 3, {10, 27}},             // spacing between lines only
        {"x\n", {}, 0, {5, 24}},                 // a final newline opens a line
        {"xxxxx xxxxx", {40, 0}, 0, {25, 24}},   // wraps after the space
        {"xxxxx  xxxxx", {30, 0}, 0, {25, 24}},  // trailing spaces do not count
        {"xxxxxxxxxx", {20, 0}, 0, {20, 36}},    // no space: breaks between characters
        {"x xxxxxxxxxx", {20, 0}, 0, {20, 48}},  // a word longer than a line
        {"你好世界", {25, 0}, 0, {20, 24}},
        {"你", {5, 0}, 0, {5, 12}},             // too wide for the box: clipped
        {"xxxxxxxxxx", {20, 30}, 0, {20, 24}},  // cut to whole lines
        {"xxxxxxxxxx", {20, 30}, 5, {20, 29}},
        {"xxxxxxxxxx", {20, 5}, 0, {20, 12}},  // at least one line shows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Font::measure(c.text, Font::system(10), c.max, c.spacing), c.expected);
    }
}

// A line broken between characters never starts with closing punctuation ("！", "，", "）")
// nor ends with opening punctuation ("（", "《"): the character next to it moves along.
TEST(FontTest, PunctuationStaysWithTheCharacterItBelongsTo) {
    struct Case {
        std::string text;
        double width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"很高兴为你搭配！说说", 70, {"很高兴为你搭", "配！说说"}},
        {"好的，谢谢你们了", 20, {"好", "的，", "谢谢", "你们", "了"}},
        {"说说（吧）好的", 30, {"说说", "（吧）", "好的"}},
        {"我选《通勤》这套", 30, {"我选", "《通", "勤》这", "套"}},
        {"！！！", 10, {"！", "！", "！"}},  // nothing to move along: one per line
        {"abc!def", 15, {"ab", "c!d", "ef"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<TextLayout::Glyph> glyphs;
        const std::u32string text = TextLayout::decodeUtf8(c.text);
        TextLayout::appendGlyphs(glyphs, text, Font::system(10));
        std::vector<std::string> lines;
        for (const TextLayout::Line& line : TextLayout::breakLines(glyphs, c.width)) {
            std::string shown;
            for (std::size_t i = line.begin; i < line.end; ++i) Utf8::append(shown, text[i]);
            lines.push_back(shown);
        }
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(FontTest, CountsUtf16UnitsLikeThePlatform) {
    EXPECT_EQ(TextRange::utf16Length("a😀你"), 4u);
    EXPECT_EQ(TextRange::replace("a😀你", {1, 2}, "b"), "ab你");
    EXPECT_EQ(TextRange::substring("a😀你", {3, 5}), "你");  // clamped to the end
    // An offset inside the emoji's surrogate pair falls back to the emoji's start.
    EXPECT_EQ(TextRange::utf8Offset("a😀你", 2), 1u);
}

TEST(FontTest, AttributedRunsSplitMergeAndMeasureWithTheirFonts) {
    AttributedString text("xx😀你");  // "x" is half the point size
    text.setColor(Color::black(), {1, 3});
    text.setFont(Font::system(20), {4, 1});
    text.setColor(Color::black(), {0, 1});  // now the colour covers 0..4: runs merge
    const std::vector<AttributedString::Run> expected{
        {{0, 4}, std::nullopt, Color::black(), std::nullopt},
        {{4, 1}, Font::system(20), std::nullopt, std::nullopt},
    };
    EXPECT_EQ(text.runs(), expected);
    EXPECT_EQ(text.fontAt(4), Font::system(20));
    // 5 + 5 + 10 at 10 points, 20 at 20 points; the tallest glyph sets the line height.
    EXPECT_EQ(text.boundingSize({}, Font::system(10)), (Size{40, 24}));
    text.setLineSpacing(4);
    // "xx😀" fits in 25, "你" wraps to a 24-high line.
    EXPECT_EQ(text.boundingSize({25, 0}, Font::system(10)), (Size{20, 12 + 4 + 24}));

    AttributedString tail("!", Font::system(10));
    text.append(tail);
    EXPECT_EQ(text.length(), 6u);
    EXPECT_EQ(text.runs().back().range, (TextRange{5, 1}));
}

TEST(FontTest, LabelFitsItsLinesAndRoundsUp) {
    auto label = View::make<Label>();
    label->setFont(Font::system(10));
    // At 10 points "hello" is 22.19 wide, "world" 25.67, "x" 5, "y" 4.89, "z" 4.41, a space 2.6:
    // 72.56 in all; within 40 the lines are "hello", "world x" (33.27) and "y z".
    label->setText("hello world x y z");
    EXPECT_EQ(label->sizeThatFits({40, 0}), (Size{73, 12}));  // one line never wraps
    label->setNumberOfLines(0);
    EXPECT_EQ(label->sizeThatFits({40, 0}), (Size{34, 36}));
    label->setNumberOfLines(2);
    EXPECT_EQ(label->sizeThatFits({40, 0}), (Size{34, 24}));
    label->setFont(Font::system(15));  // "x" is 7.5
    label->setText("xx");
    EXPECT_EQ(label->sizeThatFits({}), (Size{15, 18}));
    label->setText("xxx");
    EXPECT_EQ(label->sizeThatFits({}), (Size{23, 18}));  // 22.5 rounds up
}

}  // namespace
}  // namespace sys
