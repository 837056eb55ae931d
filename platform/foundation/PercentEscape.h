#pragma once

#include <string>
#include <string_view>

namespace sys {

// Percent-escapes ("%XX", upper-case hex) every byte of the text except ASCII letters, digits
// and the characters of `kept`; a blank becomes `blank` instead when one is given.
std::string percentEscape(std::string_view text, std::string_view kept, char blank = '\0');

// The reverse, leniently: "%XX" (either case) becomes its byte, `blank` (when given) a blank;
// an escape that is cut short or not hexadecimal stays as written.
std::string percentDecode(std::string_view text, char blank = '\0');

}  // namespace sys
