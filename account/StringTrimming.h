#pragma once

#include <string>
#include <string_view>

// Blanks and tabs (including the Unicode spaces) cut from both ends of the text.
std::string trimmingWhitespace(std::string_view text);
// Blanks, tabs and line breaks (including the Unicode ones) cut from both ends of the text.
std::string trimmingWhitespaceAndNewlines(std::string_view text);
