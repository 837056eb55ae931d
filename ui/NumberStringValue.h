#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

// The text a number value gives when turned into text: integers in decimal, booleans "1" or
// "0", doubles with up to 16 significant digits and no trailing zeros ("3", "1.5", "1e+20").
// None for anything that is not a number.
std::optional<std::string> numberStringValue(const sys::Value& value);
