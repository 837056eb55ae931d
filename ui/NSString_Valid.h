#pragma once

#include <string_view>

// Whether the text is one or more characters, each between U+4E00 and U+9FA5.
bool isChinese(std::string_view text);
