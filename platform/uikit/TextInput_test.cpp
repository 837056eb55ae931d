/*
 * Checks the text and selection bookkeeping by itself, with no view, delegate or keyboard, using
 * characters whose UTF-8 and UTF-16 lengths differ.
 */
#include "platform/uikit/TextInput.h"

#include <gtest/gtest.h>

#include <optional>

namespace sys {
namespace {

TEST(TextInputTest, DeleteKeyTakesTheSelectionOrOneWholeCharacter) {
    struct Case {
        const char* text;
        TextRange selection;
        std::optional<TextRange> removed;
    };
    const Case cases[] = {
        {"ab😀", {4, 0}, TextRange{2, 2}},  // an emoji is two units
        {"ab你", {3, 0}, TextRange{2, 1}},
        {"abc", {1, 2}, TextRange{1, 2}},
        {"abc", {0, 0}, std::nullopt},
    };
    // A fresh input for each case keeps selections apart; the text goes in first because the
    // selection is clamped to it.
    for (const Case& c : cases) {
        TextInput input;
        input.setText(c.text);
        input.setSelectedRange(c.selection);
        EXPECT_EQ(input.rangeToDeleteBackward(), c.removed) << c.text;
    }
}

TEST(TextInputTest, RangesStayInsideTheTextAndTheCaretFollowsEdits) {
    TextInput input;
    input.setText("你好");
    EXPECT_EQ(input.selectedRange(), (TextRange{2, 0}));
    input.setSelectedRange({1, 10});
    EXPECT_EQ(input.selectedRange(), (TextRange{1, 1}));
    EXPECT_EQ(input.clamped({5, 1}), (TextRange{2, 0}));

    // Replaces "好" at 1 with three units, two for the emoji and one for "!", so the caret lands at
    // 1 + 3 = 4.
    input.replace(input.selectedRange(), "😀!");
    EXPECT_EQ(input.text(), "你😀!");
    EXPECT_EQ(input.selectedRange(), (TextRange{4, 0}));

    // Moves the caret away first, so that beginEditing has to bring it back to the end.
    input.setSelectedRange({0, 0});
    input.beginEditing();
    EXPECT_TRUE(input.isEditing());
    EXPECT_EQ(input.selectedRange(), (TextRange{4, 0}));
    input.endEditing();
    EXPECT_FALSE(input.isEditing());
}

}  // namespace
}  // namespace sys
