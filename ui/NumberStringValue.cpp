#include "ui/NumberStringValue.h"

#include <cstdio>

std::optional<std::string> numberStringValue(const sys::Value& value) {
    if (value.isBool()) return value.asBool() ? "1" : "0";
    if (value.isInt()) return std::to_string(value.asInt());
    if (!value.isDouble()) return std::nullopt;
    char text[64];
    std::snprintf(text, sizeof text, "%.16g", value.asDouble());
    return text;
}
