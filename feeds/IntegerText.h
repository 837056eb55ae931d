#pragma once

#include <cctype>
#include <cstdint>
#include <string_view>

// The whole number a count text starts with, as the service's texts are read: leading spaces,
// an optional sign, then digits; 0 when no digit follows. Saturates instead of overflowing.
inline std::int64_t integerValueOfText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = INT64_MAX / 10 - 1;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        if (value > kLimit) break;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}
