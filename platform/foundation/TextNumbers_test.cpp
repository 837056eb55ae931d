/*
 * Checks the reads against tables of text and expected value, with the text printed on a failure.
 * The rows cover white space, signs, trailing characters and the limits of the range.
 */
#include "platform/foundation/TextNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace sys {
namespace {

TEST(TextNumbersTest, IntegerReadsTheLeadingDigitsClampedToTheRange) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // The rows around kMax and kMin lie on both sides of each limit. "- 5" is 0 because a blank
    // may not stand between sign and digits, and "0x1F" stops at the x.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"", 0},
        {"abc", 0},
        {"  42abc", 42},
        {"\t\n-17", -17},
        {"+8", 8},
        {"12.7", 12},
        {"- 5", 0},
        {"0x1F", 0},
        {"9223372036854775807", kMax},
        {"9223372036854775808", kMax},
        {"18446744073709551616", kMax},
        {"99999999999999999999999", kMax},
        {"-9223372036854775808", kMin},
        {"-9223372036854775809", kMin},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(TextNumbers::integerValue(text), expected) << '"' << text << '"';
    }
}

TEST(TextNumbersTest, DoubleReadsTheLeadingDecimalNumber) {
    // An incomplete exponent is ignored ("7e+" is 7), a comma ends the number ("12,5" is 12) and a
    // second sign leaves no number ("+-5" is 0).
    const std::pair<const char*, double> cases[] = {
        {"", 0},       {"x1", 0},          {"  3.25kg", 3.25}, {"-0.5", -0.5}, {"+2", 2},
        {"1e3", 1000}, {"1.5E-2x", 0.015}, {"7e", 7},          {"7e+", 7},     {".5", 0.5},
        {"5.", 5},     {".", 0},           {"0x10", 0},        {"inf", 0},     {"nan", 0},
        {"12,5", 12},  {"+-5", 0},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_DOUBLE_EQ(TextNumbers::doubleValue(text), expected) << '"' << text << '"';
    }
    EXPECT_TRUE(std::isinf(TextNumbers::doubleValue("1e999")));
    EXPECT_EQ(TextNumbers::doubleValue("1e-999"), 0.0);
    EXPECT_EQ(TextNumbers::floatValue("0.1"), 0.1f);
    // 1e39 fits a double but is beyond the largest float, about 3.4e38.
    EXPECT_TRUE(std::isinf(TextNumbers::floatValue("1e39")));
}

TEST(TextNumbersTest, BoolLooksAtTheFirstCharacterAfterSignAndZeros) {
    // "0001" and "-0009" are decided by the digit after the zeros, "0.5" by its point.
    const std::pair<const char*, bool> cases[] = {
        {"1", true},   {"true", true},   {"YES", true},   {"0001", true},
        {"  y", true}, {"T", true},      {"-0009", true}, {"0", false},
        {"no", false}, {"false", false}, {"", false},     {"000", false},
        {"  ", false}, {"+", false},     {"0.5", false},  {"abc", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(TextNumbers::boolValue(text), expected) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace sys
