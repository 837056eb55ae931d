#include "account/StringTrimming.h"

#include <array>

namespace {

// Unicode white space beyond ASCII, as UTF-8: NEL, no-break space, the spaces U+2000 to U+200A,
// line and paragraph separators, narrow no-break space, medium mathematical space, ideographic
// space.
constexpr std::array<std::string_view, 19> kWideSpaces{
    "\u00A0", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005",
    "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F",
    "\u3000", "\u1680", "\u180E", "\u2028", "\u2029"};
constexpr std::string_view kNextLine = "\u0085";

bool isLineBreak(std::string_view piece) {
    return piece == "\n" || piece == "\r" || piece == "\v" || piece == "\f" || piece == kNextLine ||
           piece == "\u2028" || piece == "\u2029";
}

// The length of the white-space character `text` starts with (0 when none); line breaks count
// only when `withNewlines`.
std::size_t leadingSpace(std::string_view text, bool withNewlines) {
    if (text.empty()) return 0;
    if (text[0] == ' ' || text[0] == '\t') return 1;
    for (const std::string_view piece :
         {std::string_view("\n"), std::string_view("\r"), std::string_view("\v"),
          std::string_view("\f"), kNextLine}) {
        if (text.starts_with(piece)) return withNewlines ? piece.size() : 0;
    }
    for (const std::string_view wide : kWideSpaces) {
        if (text.starts_with(wide)) return !withNewlines && isLineBreak(wide) ? 0 : wide.size();
    }
    return 0;
}

std::size_t trailingSpace(std::string_view text, bool withNewlines) {
    for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
        const std::string_view tail = text.substr(text.size() - length);
        if (leadingSpace(tail, withNewlines) == length) return length;
    }
    return 0;
}

std::string trimmed(std::string_view text, bool withNewlines) {
    while (const std::size_t n = leadingSpace(text, withNewlines)) text.remove_prefix(n);
    while (const std::size_t n = trailingSpace(text, withNewlines)) text.remove_suffix(n);
    return std::string(text);
}

}  // namespace

std::string trimmingWhitespace(std::string_view text) {
    return trimmed(text, false);
}

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
    return trimmed(text, true);
}
