/*
 * Splits an absolute URL into its parts, writes it back and resolves references against a base.
 * parse() cuts from the outside in: scheme, fragment, query, authority, and what is left is the
 * path. resolve() parses the base, replaces the parts the reference gives and returns text(), so
 * its result has the host in lower case unless the reference brings its own scheme or authority.
 */
#include "platform/foundation/URL.h"

#include <cctype>
#include <vector>

namespace sys {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool isSchemeChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '+' || c == '-' || c == '.';
}

std::optional<std::string> schemeOf(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
    // A colon further on does not make a scheme: in "d.html?t=1:2" the "?" before it is refused.
    for (char c : text.substr(0, colon)) {
        if (!isSchemeChar(c)) return std::nullopt;
    }
    return lower(text.substr(0, colon));
}

// "/a/b/../c/./d" -> "/a/c/d".
std::string removeDotSegments(std::string_view path) {
    std::vector<std::string_view> segments;
    const bool absolute = path.starts_with('/');
    std::string_view rest = absolute ? path.substr(1) : path;
    bool endsWithSlash = false;
    while (true) {
        const auto slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        endsWithSlash = false;
        if (segment == "..") {
            // At the root there is nothing to drop, so surplus ".." segments are ignored: "/../x"
            // becomes "/x".
            if (!segments.empty()) segments.pop_back();
            endsWithSlash = true;
        } else if (segment == ".") {
            endsWithSlash = true;
        } else {
            segments.push_back(segment);
        }
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) out += '/';
        out += segments[i];
    }
    // A final "." or ".." names a directory: "/a/b/.." becomes "/a/". An empty last segment, as in
    // "/a/", already brings its slash.
    if (endsWithSlash && !out.ends_with('/')) out += '/';
    return out;
}

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
    for (char c : text) {
        // The cast matters where char is signed: bytes of UTF-8 text would be negative and be
        // refused as control characters.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return std::nullopt;
    }
    auto scheme = schemeOf(text);
    if (!scheme) return std::nullopt;
    URL url;
    url.scheme = std::move(*scheme);
    // Lowering keeps the length, so the scheme's size still marks the colon in `text`.
    std::string_view rest = text.substr(url.scheme.size() + 1);

    // The fragment goes first, because a "?" after the "#" belongs to it.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        url.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (rest.starts_with("//")) {
        url.hasAuthority = true;
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
        // User information is dropped and not stored, so text() cannot give it back.
        if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
            authority.remove_prefix(at + 1);
        }
        // A colon inside the brackets of an IPv6 address is no port: "[::1]" has none, while
        // "[::1]:80" gives "80".
        const auto colon = authority.rfind(':');
        if (colon != std::string_view::npos &&
            authority.find(']', colon) == std::string_view::npos) {
            url.port = std::string(authority.substr(colon + 1));
            authority = authority.substr(0, colon);
        }
        url.writtenHost = std::string(authority);
        url.host = lower(authority);
    }
    url.path = std::string(rest);
    return url;
}

std::string URL::text() const {
    std::string out = scheme + ":";
    if (hasAuthority) out += "//" + host;
    if (!port.empty()) out += ":" + port;
    out += path;
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

std::string URL::resolve(std::string_view base, std::string_view reference) {
    if (schemeOf(reference)) return std::string(reference);
    auto url = parse(base);
    if (!url) return {};
    if (reference.starts_with("//")) return url->scheme + ":" + std::string(reference);
    // The base's fragment is not inherited, even by an empty reference.
    url->fragment.reset();
    if (reference.empty()) return url->text();
    if (reference.starts_with('#')) {
        url->fragment = std::string(reference.substr(1));
        return url->text();
    }
    std::string_view path = reference;
    std::optional<std::string> fragment;
    if (const auto hash = path.find('#'); hash != std::string_view::npos) {
        fragment = std::string(path.substr(hash + 1));
        path = path.substr(0, hash);
    }
    std::optional<std::string> query;
    if (const auto question = path.find('?'); question != std::string_view::npos) {
        query = std::string(path.substr(question + 1));
        path = path.substr(0, question);
    }
    // Only a query or a fragment follows: the base's path stays, and its query too unless the
    // reference has one.
    if (path.empty()) {
        if (query) url->query = query;
    } else if (path.starts_with('/')) {
        url->path = removeDotSegments(path);
        url->query = query;
    } else {
        std::string directory = url->path.substr(0, url->path.rfind('/') + 1);
        if (directory.empty()) directory = "/";
        url->path = removeDotSegments(directory + std::string(path));
        url->query = query;
    }
    url->fragment = fragment;
    return url->text();
}

}  // namespace sys
