#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sys {

// The parts of an absolute URL ("scheme://authority/path?query#fragment"), kept as written:
// nothing is percent-decoded. Schemes and hosts compare in lower case.
struct URL {
    std::string scheme;         // lower case
    bool hasAuthority = false;  // "//" follows the scheme
    std::string host;           // lower case; "" when the URL has no authority
    std::string writtenHost;    // the host in the case it was written, for keys that keep case
    std::string port;           // "" when none is given
    std::string path;
    std::optional<std::string> query;     // after "?", escapes kept
    std::optional<std::string> fragment;  // after "#"

    // None when the text has no scheme ("letter, then letters, digits, '+', '-' or '.', then
    // ':'") or holds a control character or a blank.
    static std::optional<URL> parse(std::string_view text);

    // A reference as a browser resolves it against the page it appears on (scheme-relative,
    // host-relative, query-only, fragment-only and relative paths, with "." and ".." segments
    // removed). An absolute reference is returned as written; "" when `base` is no URL and the
    // reference is not absolute.
    static std::string resolve(std::string_view base, std::string_view reference);

    // The text again: scheme ":" ["//" host [":" port]] path ["?" query] ["#" fragment].
    std::string text() const;
};

}  // namespace sys
