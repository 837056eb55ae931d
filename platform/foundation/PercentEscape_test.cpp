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
    const Case cases[] = {
        {"aZ09-._~", "-._~", '\0', "aZ09-._~"}, {"a b&c=d/%", "-._~", '\0', "a%20b%26c%3Dd%2F%25"},
        {"a b+c", ".-_~", '+', "a+b%2Bc"},      {"/?:@", "/?:@", '\0', "/?:@"},
        {"中", "", '\0', "%E4%B8%AD"},          {"", "", '\0', ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(percentEscape(c.text, c.kept, c.blank), c.escaped) << c.text;
    }
}

}  // namespace
}  // namespace sys
