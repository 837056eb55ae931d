#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sys {

// UTF-8 checks shared by the readers and writers of text formats (JSON, property lists).
class Utf8 {
public:
    Utf8() = delete;

    // Length of the well-formed sequence starting at byte `i` (1 for ASCII), or 0 when the
    // bytes there are not one: overlong forms, surrogates and values past U+10FFFF are not.
    static std::size_t sequenceLength(std::string_view text, std::size_t i);
    static bool isValid(std::string_view text);
    // Appends the UTF-8 form of a Unicode scalar value; false (nothing appended) for a
    // surrogate or a value past U+10FFFF.
    static bool append(std::string& out, char32_t codePoint);
};

}  // namespace sys
