/*
 * Converts texts byte by byte or through ICU, POSIX regex and the platform's digests, keeping no
 * state between calls. decomposeUrl splits a query into pieces and runs urlDecode on the values,
 * while composeUrl goes the other way through urlEncode. Bad input is answered with an empty
 * optional, false, the unchanged text or a zero digit, depending on the function.
 */
#include "ui/LibUtil.h"

#include <regex.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "platform/foundation/Digest.h"
#include "platform/foundation/PercentEscape.h"
#include "ui/NSMutableDictionary_Shortcuts.h"
#include "ui/NumberStringValue.h"

namespace {

// -1 marks a character that is no hex digit: urlDecode rejects the text on it, hex2Int turns it
// into 0.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Asks ICU only for the converted length, with no room to write. Valid text therefore ends in the
// overflow status, or in the not-terminated warning when it is empty; malformed bytes end in a
// different error.
bool isUtf8(std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    return status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING ||
           U_SUCCESS(status);
}

// Gives at least one piece: "" yields one empty piece and "a&" yields "a" and "". The pieces are
// views into the text, so they must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

std::string LibUtil::sha1(std::string_view text) {
    std::string hex = sys::Digest::sha1Hex(text);
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return hex;
}

std::string LibUtil::md5(std::string_view text) {
    // Without a NUL, find gives npos and substr keeps the whole text.
    return sys::Digest::md5Hex(text.substr(0, text.find('\0')));
}

std::string LibUtil::urlEncode(std::string_view text) {
    return sys::percentEscape(text, "-._~");
}

std::optional<std::string> LibUtil::urlDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be inside the text: in "abc%4" the escape starts at 3 and 3 + 2 reaches
        // the size 5, so it is refused.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Checked once the whole text is decoded, because one character can be spread over several
    // escapes.
    if (!isUtf8(out)) return std::nullopt;
    return out;
}

std::optional<sys::Dictionary> LibUtil::decomposeUrl(std::string_view query) {
    sys::Dictionary params;
    params.reserve(10);
    for (const std::string_view piece : split(query, '&')) {
        const std::vector<std::string_view> parts = split(piece, '=');
        if (parts.size() != 2) continue;
        const std::optional<std::string> value = urlDecode(parts[1]);
        setObjectOrNil(params, parts[0], value ? sys::Value(*value) : sys::Value());
    }
    if (params.empty()) return std::nullopt;
    return params;
}

std::optional<std::string> LibUtil::composeUrl(const sys::Dictionary& params) {
    std::string query;
    for (const auto& [key, value] : params) {
        std::optional<std::string> text =
            value.isString() ? std::optional(value.asString()) : numberStringValue(value);
        if (!text) continue;
        // The pair closes with "&", so the finished query keeps a trailing one.
        query += urlEncode(key) + "=" + urlEncode(*text) + "&";
    }
    if (query.empty()) return std::nullopt;
    return query;
}

std::string& LibUtil::replaceMatchesInString(std::string& text, std::string_view pattern,
                                             std::string_view replacement) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    const std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, parseError, status));
    if (U_FAILURE(status)) return text;
    // The matcher refers to this string and to the compiled pattern rather than copying them, so
    // both must outlive it.
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    const std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    if (U_FAILURE(status)) return text;
    const icu::UnicodeString result =
        matcher->replaceAll(icu::UnicodeString::fromUTF8(replacement), status);
    if (U_FAILURE(status)) return text;
    std::string out;
    result.toUTF8String(out);
    text = std::move(out);
    return text;
}

bool LibUtil::RegExpMatch(std::string_view text, std::string_view pattern) {
    regex_t expression;
    // The views need not end in a NUL, which the C functions require, hence the string copies.
    if (regcomp(&expression, std::string(pattern).c_str(), REG_EXTENDED | REG_NOSUB) != 0) {
        return false;
    }
    const bool matched = regexec(&expression, std::string(text).c_str(), 0, nullptr, 0) == 0;
    // Reached only after a successful compile, the one case with something to free.
    regfree(&expression);
    return matched;
}

std::int64_t LibUtil::hex2Int(std::string_view text) {
    // Unsigned, so that overflow wraps in a defined way; the sign appears only in the final cast.
    std::uint64_t result = 0;
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        // Moves i past the whole character. Malformed bytes give a negative c, which counts as
        // digit 0.
        U8_NEXT(text.data(), i, length, c);
        const int digit = (c >= 0 && c < 0x80) ? std::max(hexValue(static_cast<char>(c)), 0) : 0;
        // A character beyond the basic plane is two UTF-16 units: two places.
        if (c > 0xFFFF) result *= 16;
        result = result * 16 + static_cast<std::uint64_t>(digit);
    }
    return static_cast<std::int64_t>(result);
}
