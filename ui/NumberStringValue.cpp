/*
 * Sends doubles through printf formatting and leaves integers and booleans to the value's own
 * number text.
 */
#include "ui/NumberStringValue.h"

#include <cstdio>

std::optional<std::string> numberStringValue(const sys::Value& value) {
    if (!value.isNumber()) return std::nullopt;
    if (!value.isDouble()) return value.numberText();
    char text[64];
    // Sixteen digits hide binary noise: 0.1 + 0.2 comes out as "0.3", where seventeen would show
    // 0.30000000000000004.
    std::snprintf(text, sizeof text, "%.16g", value.asDouble());
    return text;
}
