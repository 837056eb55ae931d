#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sys {

// A range of text in UTF-16 code units, as the platform counts characters (an emoji outside
// the basic plane is two units, a Chinese character one).
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;

    std::size_t end() const { return location + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;

    // The length of UTF-8 text in UTF-16 units.
    static std::size_t utf16Length(std::string_view utf8);
    // The byte offset in `utf8` of UTF-16 offset `utf16Offset` (clamped to the end; an offset
    // inside a surrogate pair gives the start of that character).
    static std::size_t utf8Offset(std::string_view utf8, std::size_t utf16Offset);
    // `utf8` with `range` (clamped to the text) replaced by `replacement`.
    static std::string replace(std::string_view utf8, TextRange range,
                               std::string_view replacement);
    // The text in `range` (clamped).
    static std::string substring(std::string_view utf8, TextRange range);
};

}  // namespace sys
