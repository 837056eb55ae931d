#include "chat/Emoji.h"

#include <gtest/gtest.h>

TEST(EmojiTest, CodePointsBecomeFourBytes) {
    EXPECT_EQ(Emoji::emojiWithCode(0x1F60A), "\xF0\x9F\x98\x8A");
    const auto all = Emoji::allEmoji();
    ASSERT_EQ(all.size(), 35u);
    for (const auto& face : all) EXPECT_EQ(face.size(), 4u) << face;
}

TEST(EmojiTest, TheLastCharacterIsRemovedWhole) {
    struct Case {
        const char* text;
        std::size_t last;
    };
    for (const Case& c : {
             Case{"", 0}, Case{"ab", 1}, Case{"你好", 3}, Case{"a😊", 4},
             Case{"a❤️", 6},               // heart and variation selector
             Case{"👍🏽", 8},              // thumb and skin tone
             Case{"x👨‍👩‍👧", 18},  // a family joined by zero-width joiners
             Case{"e\xCC\x81", 3},             // e and a combining accent
             Case{"a\xFF", 1},                 // a stray byte goes alone
         }) {
        EXPECT_EQ(Emoji::lastCharacterLength(c.text), c.last) << c.text;
    }
}
