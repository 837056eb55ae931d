#pragma once

#include <optional>
#include <string_view>

#include "platform/uikit/Color.h"

// An opaque colour from six hexadecimal digits (red, green, blue), optionally behind "#",
// "0x" or both, blanks around the digits ignored; none for anything else.
std::optional<sys::Color> colorWithHexString(std::string_view text);
std::optional<sys::Color> colorWithHexString(std::string_view text, double alpha);

// The colour named in the app's colour-name table, in any letter case: the platform colours
// as "_black", "_red", ... , the entries of the bundled "Utility.bundle/colors-with-names.plist",
// and "transparent". The table is built on the first call.
std::optional<sys::Color> colorWithName(std::string_view name);
std::optional<sys::Color> colorWithName(std::string_view name, double alpha);

// Every component but alpha replaced by 1 minus itself.
sys::Color inverseColor(const sys::Color& color);
