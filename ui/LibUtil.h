#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

// Stateless text helpers: digests, URL escapes, query texts, regular expressions, hex numbers.
class LibUtil {
public:
    LibUtil() = delete;

    // SHA-1 of the UTF-8 bytes: 40 upper-case hex digits.
    static std::string sha1(std::string_view text);
    // MD5 of the UTF-8 bytes up to the first NUL: 32 lower-case hex digits.
    static std::string md5(std::string_view text);

    // Every byte outside letters, digits and "-._~" as "%XX" (a space is "%20").
    static std::string urlEncode(std::string_view text);
    // None when an escape is malformed or the bytes are not UTF-8. "+" stays "+".
    static std::optional<std::string> urlDecode(std::string_view text);

    // "a=1&b=%E4%B8%AD" -> {a: "1", b: "中"}: keys as they are, values decoded; pieces without
    // exactly one "=" are skipped and a value that does not decode removes its key. None when
    // no key is left.
    static std::optional<sys::Dictionary> decomposeUrl(std::string_view query);
    // Escaped "key=value&" for every text or number value (others are skipped); none when
    // nothing was written.
    static std::optional<std::string> composeUrl(const sys::Dictionary& params);

    // Replaces every match of an ICU pattern by the template ("$1" names a group), in place;
    // the text is left as it is when the pattern or the template is not valid.
    static std::string& replaceMatchesInString(std::string& text, std::string_view pattern,
                                               std::string_view replacement);
    // Whether a POSIX extended expression matches anywhere in the UTF-8 bytes; false when the
    // pattern does not compile.
    static bool RegExpMatch(std::string_view text, std::string_view pattern);

    // Hex digits to a number, one place per UTF-16 unit: a character that is no hex digit
    // counts as 0 ("0x1F" is 31). Wraps past 64 bits.
    static std::int64_t hex2Int(std::string_view text);
};
