/*
 * Tries empty, mixed, boundary and malformed texts against the accepted range.
 */
#include "ui/NSString_Valid.h"

#include <gtest/gtest.h>

namespace {

TEST(NSStringValidTest, IsChineseOnlyForCommonHanCharacters) {
    struct Case {
        const char* text;
        bool chinese;
    };
    // "一" and "龥" are the two ends of the range and "龦" is one past it; the last case is a
    // three-byte character cut off after two bytes.
    for (const Case& c :
         {Case{"", false}, Case{"中文", true}, Case{"中a", false}, Case{"中 文", false},
          Case{"一龥", true}, Case{"龦", false}, Case{"中。", false}, Case{"\xE4\xB8", false}}) {
        EXPECT_EQ(isChinese(c.text), c.chinese) << c.text;
    }
}

}  // namespace
