#include "platform/uikit/TextRange.h"

#include <algorithm>

#include "platform/uikit/TextLayout.h"

namespace sys {

namespace {

// The byte length of the UTF-8 sequence that starts with `lead` (1 for a malformed byte).
std::size_t sequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// UTF-16 units of the character that starts at `i`, and its byte length.
std::pair<std::size_t, std::size_t> character(std::string_view s, std::size_t i) {
    const std::size_t bytes =
        std::min(sequenceLength(static_cast<unsigned char>(s[i])), s.size() - i);
    const std::u32string decoded = TextLayout::decodeUtf8(s.substr(i, bytes));
    // A malformed sequence decodes to several replacement characters: count only the first byte.
    if (decoded.size() != 1) return {1, 1};
    return {decoded[0] > 0xFFFF ? 2 : 1, bytes};
}

}  // namespace

std::size_t TextRange::utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto [u, bytes] = character(utf8, i);
        units += u;
        i += bytes;
    }
    return units;
}

std::size_t TextRange::utf8Offset(std::string_view utf8, std::size_t utf16Offset) {
    std::size_t units = 0, i = 0;
    while (i < utf8.size()) {
        const auto [u, bytes] = character(utf8, i);
        if (units + u > utf16Offset) break;
        units += u;
        i += bytes;
    }
    return i;
}

std::string TextRange::replace(std::string_view utf8, TextRange range,
                               std::string_view replacement) {
    const std::size_t begin = utf8Offset(utf8, range.location);
    const std::size_t end = std::max(begin, utf8Offset(utf8, range.end()));
    std::string out;
    out.reserve(utf8.size() + replacement.size());
    out.append(utf8.substr(0, begin));
    out.append(replacement);
    out.append(utf8.substr(end));
    return out;
}

std::string TextRange::substring(std::string_view utf8, TextRange range) {
    const std::size_t begin = utf8Offset(utf8, range.location);
    const std::size_t end = std::max(begin, utf8Offset(utf8, range.end()));
    return std::string(utf8.substr(begin, end - begin));
}

}  // namespace sys
