/*
 * Checks the emoticon conversion in both directions and the emoji panel's order. Fixed pairs pin
 * what a code turns into, a walk over the whole table pins the round trip, and chosen indexes pin
 * the panel.
 */
#include "chat/ConvertToCommonEmoticonsHelper.h"

#include <gtest/gtest.h>

#include "chat/EmojiEmoticons.h"

namespace {

using Helper = ConvertToCommonEmoticonsHelper;

TEST(ConvertToCommonEmoticonsHelperTest, CodesBecomeEmojiExactly) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"[):]", "😊"},
        {"[:p]", "😋"},
        {"[:D]", "😃"},
        {"[:d]", "[:d]"},  // codes are case-sensitive
        {"[(D)]", "👍"},
        {"[(d)]", "[(d)]"},
        {"[[):]]", "[😊]"},  // brackets around a code survive
        {"好[(F)][(F)]吗[:'(]", "好🌹🌹吗😭"},
        {"[:", "[:"},
        {"", ""},
    };
    // All cases share one expectation, so the input is added to the failure message to tell them
    // apart.
    for (const Case& c : cases) {
        EXPECT_EQ(Helper::convertToSystemEmoticons(c.text), c.shown) << c.text;
    }
}

TEST(ConvertToCommonEmoticonsHelperTest, EveryEmoticonTravelsAsItsCodeAndBack) {
    ASSERT_EQ(Helper::table().size(), 35u);
    // The letters on both sides show that only the emoji's own bytes are replaced.
    for (const auto& row : Helper::table()) {
        const std::string typed = "a" + std::string(row.emoji) + "b";
        const std::string sent = Helper::convertToCommonEmoticons(typed);
        EXPECT_EQ(sent, "a" + std::string(row.code) + "b");
        EXPECT_EQ(Helper::convertToSystemEmoticons(sent), typed);
    }
    // Outside the table: unchanged both ways.
    EXPECT_EQ(Helper::convertToCommonEmoticons("😀 hi"), "😀 hi");
    EXPECT_EQ(Helper::convertToSystemEmoticons("😀 hi"), "😀 hi");
    // This comes back the same only because it holds no code to begin with: a typed "[):]" would
    // return as 😊.
    const std::string plain = "你好 😊👍 and 😀, no codes";
    EXPECT_EQ(Helper::convertToSystemEmoticons(Helper::convertToCommonEmoticons(plain)), plain);
}

// Indexes count from 0, the rows in the name from 1: 😚 is at 29 in the table and at 30 in the
// panel, 😍 the other way round.
TEST(ConvertToCommonEmoticonsHelperTest, PanelShowsTheTableWithRowsThirtyAndThirtyOneSwapped) {
    const std::vector<std::string> panel = EmojiEmoticons::allEmoticons();
    ASSERT_EQ(panel.size(), 35u);
    EXPECT_EQ(panel[0], "😊");
    EXPECT_EQ(panel[29], "😍");
    EXPECT_EQ(panel[30], "😚");
    EXPECT_EQ(panel[34], "👍");
    EXPECT_EQ(EmojiEmoticons::grinningFace(), "😀");
    EXPECT_EQ(EmojiEmoticons::cryingCatFace(), "😿");
    EXPECT_EQ(EmojiEmoticons::faceWithNoGoodGesture(), "🙅");
    EXPECT_EQ(EmojiEmoticons::personWithFoldedHands(), "🙏");
}

}  // namespace
