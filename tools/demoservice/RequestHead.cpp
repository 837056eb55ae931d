#include "tools/demoservice/RequestHead.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <system_error>

#include "platform/foundation/PercentEscape.h"

namespace demoservice {
namespace {

// Calls `visit(value)` for every field of the name in the head, the value without blanks.
template <typename Visit>
void forEachField(std::string_view head, std::string_view name, Visit visit) {
    std::size_t start = head.find('\n');  // past the request line
    while (start != std::string_view::npos && start + 1 < head.size()) {
        ++start;
        const std::size_t end = std::min(head.find('\n', start), head.size());
        const std::string_view line = head.substr(start, end - start);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && equalsIgnoringCase(line.substr(0, colon), name)) {
            std::string_view value = line.substr(colon + 1);
            const std::size_t first = value.find_first_not_of(" \t");
            value = first == std::string_view::npos ? std::string_view() : value.substr(first);
            if (!visit(value.substr(0, value.find_last_not_of(" \t\r") + 1))) return;
        }
        start = end;
    }
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<std::size_t> headEnd(std::string_view bytes) {
    const std::size_t crlf = bytes.find("\r\n\r\n");
    const std::size_t lf = bytes.find("\n\n");
    const std::size_t end = std::min(crlf == std::string_view::npos ? crlf : crlf + 4,
                                     lf == std::string_view::npos ? lf : lf + 2);
    if (end == std::string_view::npos) return std::nullopt;
    return end;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

std::optional<std::string_view> headerField(std::string_view head, std::string_view name) {
    std::optional<std::string_view> found;
    forEachField(head, name, [&](std::string_view value) {
        found = value;
        return false;
    });
    return found;
}

// Every field line is "name: value", the name without blanks: a blank before the colon, or a
// line folded onto the one before, could make a field one reader sees and another does not.
bool fieldsWellFormed(std::string_view head) {
    std::size_t start = head.find('\n');  // past the request line
    while (start != std::string_view::npos && start + 1 < head.size()) {
        ++start;
        const std::size_t end = std::min(head.find('\n', start), head.size());
        std::string_view line = head.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty()) break;  // the blank line ending the head
        const std::size_t colon = line.find(':');
        if (colon == 0 || colon == std::string_view::npos ||
            line.substr(0, colon).find_first_of(" \t") != std::string_view::npos) {
            return false;
        }
        start = end;
    }
    return true;
}

BodyFraming bodyFramingOf(std::string_view head) {
    if (!fieldsWellFormed(head)) return {BodyFraming::Kind::Bad, 0};
    std::optional<std::string_view> declared;
    bool bad = false;
    forEachField(head, "Content-Length", [&](std::string_view value) {
        // Digits only: no sign, no list; the same length twice is still one length.
        bad = !allDigits(value) || (declared && *declared != value);
        declared = value;
        return !bad;
    });
    if (bad) return {BodyFraming::Kind::Bad, 0};
    int encodings = 0;
    bool chunked = false;
    forEachField(head, "Transfer-Encoding", [&](std::string_view value) {
        ++encodings;
        chunked = equalsIgnoringCase(value, "chunked");
        return true;
    });
    if (encodings > 0) {
        // Chunks alone, once: a length beside them, or another coding, leaves two readings of
        // where the body ends (the way one request is smuggled inside another).
        if (encodings > 1 || !chunked || declared) return {BodyFraming::Kind::Bad, 0};
        return {BodyFraming::Kind::Chunked, 0};
    }
    // Without a length or chunks a request has no body, whatever its method: the client is
    // not waited for until it closes.
    if (!declared) return {BodyFraming::Kind::None, 0};
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(declared->data(), declared->end(), length);
    if (error == std::errc::result_out_of_range) length = std::numeric_limits<std::size_t>::max();
    return {BodyFraming::Kind::Length, length};
}

std::pair<std::string_view, std::string> methodAndPath(std::string_view head) {
    const std::string_view line = head.substr(0, head.find_first_of("\r\n"));
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return {line, {}};
    std::string_view target = line.substr(space + 1);
    target = target.substr(0, target.find(' '));
    return {line.substr(0, space), sys::percentDecode(target.substr(0, target.find('?')))};
}

}  // namespace demoservice
