/*
 * Runs all seven suffixes and the inputs that must come back unchanged through one table of cases.
 */
#include "ui/NSString_ImageAdjust.h"

#include <gtest/gtest.h>

namespace {

TEST(NSStringImageAdjustTest, AppendsTheSuffixOfTheTypeAtTheVeryEnd) {
    struct Case {
        const char* url;
        std::int64_t type;
        const char* adjusted;
    };
    // The suffix goes after a query too, not before it. 7 is the first type past the table, -1
    // lies below it, and an empty URL stays empty even with the valid type 2.
    for (const Case& c :
         {Case{"http://i/a.jpg", 0, "http://i/a.jpg-h300"},
          Case{"http://i/a.jpg", 1, "http://i/a.jpg-h450"},
          Case{"http://i/a.jpg", 2, "http://i/a.jpg-w150"},
          Case{"http://i/a.jpg?x=1", 3, "http://i/a.jpg?x=1-w190"}, Case{"u", 4, "u-w290"},
          Case{"u", 5, "u-w320h480"}, Case{"u", 6, "u-w640"}, Case{"u", 7, "u"}, Case{"u", -1, "u"},
          Case{"", 2, ""}}) {
        EXPECT_EQ(imageUrlAdjustWithType(c.url, c.type), c.adjusted) << c.url << " " << c.type;
    }
}

}  // namespace
