// Request heads as the demo service's connection layer reads them before any parser: where the
// head ends, how the body is framed, the method and the path never fail badly, and a body
// length is taken only from one valid Content-Length; a refusal always has a field to blame.
#include <algorithm>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "tools/demoservice/RequestHead.h"

namespace {

// Some line between the request line and the blank line is no "name: value" with a bare name.
bool hasAFieldLineOfAnotherShape(std::string_view head) {
    std::size_t start = head.find('\n');
    while (start != std::string_view::npos && ++start < head.size()) {
        const std::size_t end = std::min(head.find('\n', start), head.size());
        std::string_view line = head.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty()) return false;
        const std::string_view name = line.substr(0, line.find(':'));
        if (name.size() == line.size() || name.empty() ||
            name.find_first_of(" \t") != std::string_view::npos) {
            return true;
        }
        start = end;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using demoservice::BodyFraming;
    const std::string_view bytes = fuzz::textOf(data, size);
    const auto end = demoservice::headEnd(bytes);
    if (!end) {
        FUZZ_CHECK(bytes.find("\n\n") == std::string_view::npos);
        return 0;
    }
    FUZZ_CHECK(*end <= bytes.size());
    const std::string_view head = bytes.substr(0, *end);
    FUZZ_CHECK(head.ends_with("\n\n") || head.ends_with("\r\n\r\n"));

    const BodyFraming framing = demoservice::bodyFramingOf(head);
    const auto length = demoservice::headerField(head, "Content-Length");
    switch (framing.kind) {
        case BodyFraming::Kind::None:
            FUZZ_CHECK(!length);
            break;
        case BodyFraming::Kind::Length:
            FUZZ_CHECK(length && !length->empty());
            FUZZ_CHECK(length->find_first_not_of("0123456789") == std::string_view::npos);
            break;
        case BodyFraming::Kind::Bad:
            FUZZ_CHECK(length || demoservice::headerField(head, "Transfer-Encoding") ||
                       hasAFieldLineOfAnotherShape(head));
            break;
        case BodyFraming::Kind::Chunked:
            FUZZ_CHECK(demoservice::headerField(head, "Transfer-Encoding"));
            break;
    }
    const auto [method, path] = demoservice::methodAndPath(head);
    FUZZ_CHECK(method.size() <= head.size());
    (void)path;
    (void)demoservice::headerField(head, "Expect");
    return 0;
}
