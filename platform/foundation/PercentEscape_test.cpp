/*
 * Checks escaping and lenient decoding through tables of cases, each failure naming its input
 * text.
 */
#include "platform/foundation/PercentEscape.h"

#include <gtest/gtest.h>

namespace sys {
namespace {

TEST(PercentEscapeTest, KeepsLettersDigitsAndTheGivenMarksOnly) {
    struct Case {
        const char* text;
        const char* kept;
        char blank;
        const char* escaped;
    };
    // With '+' as the blank, the literal plus of "a b+c" must come out as "%2B", or it would
    // decode to a blank.
    const Case cases[] = {
        {"aZ09-._~", "-._~", '\0', "aZ09-._~"}, {"a b&c=d/%", "-._~", '\0', "a%20b%26c%3Dd%2F%25"},
        {"a b+c", ".-_~", '+', "a+b%2Bc"},      {"/?:@", "/?:@", '\0', "/?:@"},
        {"中", "", '\0', "%E4%B8%AD"},          {"", "", '\0', ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(percentEscape(c.text, c.kept, c.blank), c.escaped) << c.text;
    }
}

TEST(PercentEscapeTest, DecodesEscapesAndLeavesBrokenOnesAsWritten) {
    struct Case {
        const char* text;
        char blank;
        const char* decoded;
    };
    // In "%zz%41" the first sign is copied alone and scanning goes on with the next character, so
    // the later escape still becomes 4 * 16 + 1 = 65, "A".
    const Case cases[] = {
        {"a%20b%2Bc", '\0', "a b+c"}, {"a+b", '+', "a b"},    {"a+b", '\0', "a+b"},
        {"%E4%b8%AD", '\0', "中"},    {"100%", '\0', "100%"}, {"%4", '\0', "%4"},
        {"%zz%41", '\0', "%zzA"},     {"", '\0', ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(percentDecode(c.text, c.blank), c.decoded) << c.text;
    }
}

}  // namespace
}  // namespace sys
