/*
 * Compares colours built from packed integers and from separate components with their expected
 * values.
 */
#include "ui/ColorUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorUtilTest, IntegerReadsAsAlphaRedGreenBlue) {
    struct Case {
        std::int64_t value;
        sys::Color expected;
    };
    // Covers a missing alpha byte, a partial one (0x80 is 128 of 255), zero, and a bit above the
    // low 32, which must be ignored.
    for (const Case& c : {Case{0x999999, sys::Color::rgb255(153, 153, 153)},
                          Case{0x80FF0000, sys::Color::rgb255(255, 0, 0, 128 / 255.0)},
                          Case{0, sys::Color::black()}, Case{0xffffff, sys::Color::whiteColor()},
                          Case{0x1'00EC2505, sys::Color::rgb255(0xEC, 0x25, 0x05)}}) {
        EXPECT_EQ(ColorUtil::colorWithInt(c.value), c.expected) << std::hex << c.value;
    }
}

TEST(ColorUtilTest, ComponentsOnTheByteScale) {
    EXPECT_EQ(ColorUtil::colorWithRed(255, 0, 51, 255), sys::Color::rgba(1, 0, 0.2, 1));
    // Here alpha 0 stays transparent, whereas colorWithInt(0) gives opaque black.
    EXPECT_EQ(ColorUtil::colorWithRed(0, 0, 0, 0), sys::Color::clear());
}

}  // namespace
