#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

// The text followed by a text value or by a number's text; none for any other value.
std::optional<std::string> appendObject(std::string_view text, const sys::Value& object);
// The text followed by the value with six decimals ("abc", 1.5 -> "abc1.500000").
std::string appendNumber(std::string_view text, double number);
