#pragma once

#include <cstdint>
#include <string_view>

namespace sys {

// The scalar reads of a text, the way a stored or received string is read as a number. Leading
// white space is skipped and reading stops at the first character that does not belong to the
// number; no number reads as 0.
class TextNumbers {
public:
    // Optional sign and decimal digits, clamped to the 64-bit range.
    static std::int64_t integerValue(std::string_view text);
    // Decimal number with optional sign, fraction and exponent (no hex, no inf or nan); past
    // the range it reads as infinity.
    static double doubleValue(std::string_view text);
    static float floatValue(std::string_view text);
    // Optional sign and zeros, then true when the next character is Y, y, T, t or 1 to 9.
    static bool boolValue(std::string_view text);
};

}  // namespace sys
