/*
 * Runs the rectangle helpers on one sample rectangle and compares each result with a rectangle
 * written out in full.
 */
#include "ui/RectFunctions.h"

#include <gtest/gtest.h>

namespace {

TEST(RectFunctionsTest, EachChangesOneValue) {
    const sys::Rect r{10, 0, 100, 20};
    struct Case {
        const char* name;
        sys::Rect result;
        sys::Rect expected;
    };
    // Keeping the right edge moves x as well: the edge stands at 10 + 100 = 110, so a width of 40
    // starts at 70.
    for (const Case& c : {Case{"width", RectWithWidth(r, 40), {10, 0, 40, 20}},
                          Case{"keepingRight", RectWithWidthKeepingRight(r, 40), {70, 0, 40, 20}},
                          Case{"up", RectMovedUp(r, 5), {10, -5, 100, 20}},
                          Case{"down", RectMovedDown(r, 5), {10, 5, 100, 20}},
                          Case{"left", RectMovedLeft(r, 5), {5, 0, 100, 20}},
                          Case{"right", RectMovedRight(r, 5), {15, 0, 100, 20}}}) {
        EXPECT_EQ(c.result, c.expected) << c.name;
    }
}

}  // namespace
