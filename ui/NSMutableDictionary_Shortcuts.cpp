/*
 * Each setter boxes one scalar into a number value and stores it under an owned copy of the key,
 * replacing an earlier entry. setInteger and setUnsignedInteger go through setLongLong and
 * setUnsignedLongLong, so the choice between a signed integer and a double is made in one place.
 * setObjectOrNil is the one setter here that can also take a key away.
 */
#include "ui/NSMutableDictionary_Shortcuts.h"

#include <charconv>
#include <limits>
#include <string>

void setFloat(sys::Dictionary& dictionary, std::string_view key, float value) {
    // The float's own shortest text read back as a double, so 0.1f is 0.1 (not
    // 0.100000001490116) wherever the number is written out.
    char text[32];
    // With no precision given, to_chars writes the fewest digits that still read back as the same
    // float. The text is not null-terminated, so written.ptr is its only end mark.
    const auto written = std::to_chars(text, text + sizeof text, value);
    // The plain widening stays as the result if from_chars cannot parse the text, since it then
    // leaves boxed untouched.
    double boxed = static_cast<double>(value);
    std::from_chars(text, written.ptr, boxed);
    dictionary.set(std::string(key), boxed);
}

void setDouble(sys::Dictionary& dictionary, std::string_view key, double value) {
    dictionary.set(std::string(key), value);
}

void setLongLong(sys::Dictionary& dictionary, std::string_view key, std::int64_t value) {
    dictionary.set(std::string(key), value);
}

void setUnsignedLongLong(sys::Dictionary& dictionary, std::string_view key, std::uint64_t value) {
    constexpr auto kLargestSigned =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // 9223372036854775807 is still stored as an integer; one more becomes a double, which keeps
    // only 53 significant bits, so the low digits of such values are rounded.
    if (value <= kLargestSigned) {
        dictionary.set(std::string(key), static_cast<std::int64_t>(value));
    } else {
        dictionary.set(std::string(key), static_cast<double>(value));
    }
}

void setBool(sys::Dictionary& dictionary, std::string_view key, bool value) {
    dictionary.set(std::string(key), value);
}

void setInteger(sys::Dictionary& dictionary, std::string_view key, std::int64_t value) {
    setLongLong(dictionary, key, value);
}

void setUnsignedInteger(sys::Dictionary& dictionary, std::string_view key, std::uint64_t value) {
    setUnsignedLongLong(dictionary, key, value);
}

void setObjectOrNil(sys::Dictionary& dictionary, std::optional<std::string_view> key,
                    const sys::Value& value) {
    if (!key) return;
    if (value.isNone()) {
        dictionary.remove(*key);
    } else {
        dictionary.set(std::string(*key), value);
    }
}
