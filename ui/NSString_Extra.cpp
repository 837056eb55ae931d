/*
 * Two ways to append a value to a text: appendObject picks the form by the value's kind and can
 * refuse, while appendNumber always uses a fixed six-decimal form.
 */
#include "ui/NSString_Extra.h"

#include <cstdio>
#include <vector>

#include "ui/NumberStringValue.h"

std::optional<std::string> appendObject(std::string_view text, const sys::Value& object) {
    if (object.isString()) return std::string(text) + object.asString();
    if (const std::optional<std::string> number = numberStringValue(object)) {
        return std::string(text) + *number;
    }
    return std::nullopt;
}

std::string appendNumber(std::string_view text, double number) {
    // The first call only measures, and its length leaves out the terminating zero, hence the
    // extra byte. 1e20 needs 28 characters, so a small fixed buffer would not do for large
    // doubles.
    const int length = std::snprintf(nullptr, 0, "%f", number);
    std::vector<char> digits(static_cast<std::size_t>(length) + 1);
    std::snprintf(digits.data(), digits.size(), "%f", number);
    return std::string(text) + digits.data();
}
