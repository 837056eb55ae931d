/*
 * Reads a number or a truth value from the start of a text, without reporting errors. doubleValue
 * and floatValue share readDecimal, which lets decimalPrefix cut out the number before
 * std::from_chars converts it. integerValue and boolValue walk the characters themselves.
 */
#include "platform/foundation/TextNumbers.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

namespace sys {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view skipSpace(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    return text.substr(i);
}

// The longest prefix of `text` (after white space) that is a decimal number with optional
// sign, fraction and exponent; empty when there is none. A leading "+" is left out.
std::string_view decimalPrefix(std::string_view text) {
    // "+1.5e-2x" gives "1.5e-2": the plus is dropped because std::from_chars does not accept it,
    // while a minus stays.
    text = skipSpace(text);
    std::size_t i = 0;
    std::size_t start = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '+') start = 1;
        ++i;
    }
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    // Digits on either side of the point will do, so "5." and ".5" are numbers and "." is not.
    if (digits == 0) return {};
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        // The exponent is taken only when a digit follows: "7e+" reads as 7.
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            i = j;
        }
    }
    return text.substr(start, i - start);
}

template <class F>
F readDecimal(std::string_view text) {
    const std::string_view number = decimalPrefix(text);
    if (number.empty()) return 0;
    F value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // std::from_chars leaves `value` unchanged when out of range, so its 0 cannot tell overflow
    // from underflow.
    if (error == std::errc::result_out_of_range) {
        // Overflow reads as infinity, underflow as (signed) zero or the nearest subnormal.
        const std::string copy(number);
        if constexpr (std::is_same_v<F, float>) return std::strtof(copy.c_str(), nullptr);
        return std::strtod(copy.c_str(), nullptr);
    }
    return error == std::errc{} ? value : F{0};
}

}  // namespace

std::int64_t TextNumbers::integerValue(std::string_view text) {
    text = skipSpace(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // Accumulate towards the sign's side so that the minimum itself is reachable.
    std::int64_t result = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        if (negative) {
            // Checked before multiplying, since signed overflow is undefined. At
            // -922337203685477580 a further 8 gives exactly kMin; with 9 the limit becomes
            // -922337203685477579, so the result is clamped.
            if (result < (kMin + digit) / 10) return kMin;
            result = result * 10 - digit;
        } else {
            // The same check upwards: at 922337203685477580 a 7 still fits and an 8 returns kMax.
            if (result > (kMax - digit) / 10) return kMax;
            result = result * 10 + digit;
        }
    }
    return result;
}

double TextNumbers::doubleValue(std::string_view text) {
    return readDecimal<double>(text);
}

float TextNumbers::floatValue(std::string_view text) {
    return readDecimal<float>(text);
}

bool TextNumbers::boolValue(std::string_view text) {
    text = skipSpace(text);
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    // Nothing left after the zeros: "", "+" and "000" are false.
    if (i == text.size()) return false;
    const char c = text[i];
    // In "0.5" the point is the deciding character, so it reads as false although the number is
    // not zero.
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}  // namespace sys
