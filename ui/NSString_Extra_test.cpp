/*
 * Pins which kinds of value appendObject accepts and how appendNumber formats small, negative and
 * very large doubles.
 */
#include "ui/NSString_Extra.h"

#include <gtest/gtest.h>

namespace {

TEST(NSStringExtraTest, AppendObjectTakesTextsAndNumbersOnly) {
    EXPECT_EQ(appendObject("abc", "def"), "abcdef");
    EXPECT_EQ(appendObject("n", 3), "n3");
    EXPECT_EQ(appendObject("n", 2.5), "n2.5");
    // A boolean counts as a number here and appends as a digit, not as "true".
    EXPECT_EQ(appendObject("n", true), "n1");
    for (const sys::Value& other :
         {sys::Value(), sys::Value::null(), sys::Value::array({"x"}),
          sys::Value::dictionary({{"k", "v"}}), sys::Value(sys::Date{1})}) {
        EXPECT_EQ(appendObject("abc", other), std::nullopt) << other.description();
    }
}

TEST(NSStringExtraTest, AppendNumberWritesSixDecimals) {
    EXPECT_EQ(appendNumber("abc", 1.5), "abc1.500000");
    // The value rounds to zero at six decimals, yet printf keeps the minus sign.
    EXPECT_EQ(appendNumber("", -0.0000004), "-0.000000");
    EXPECT_EQ(appendNumber("x", 1e20), "x100000000000000000000.000000");
}

}  // namespace
