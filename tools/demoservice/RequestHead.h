#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace demoservice {

// What the connection layer reads of a request's head before the request goes to the parser:
// where the head ends, how its body is framed, and what it asks for.

// The end of the head (the first byte after its blank line) in `bytes`, if it is all there.
std::optional<std::size_t> headEnd(std::string_view bytes);

bool equalsIgnoringCase(std::string_view a, std::string_view b);

// The text without the blanks (spaces and tabs) around it.
std::string_view trimmed(std::string_view text);

// The first value of a header field in a request head, without surrounding blanks.
std::optional<std::string_view> headerField(std::string_view head, std::string_view name);

// How a request's body is framed, and so when it is all in.
struct BodyFraming {
    enum class Kind {
        None,     // no body: neither a length nor chunks (whatever the method)
        Length,   // `length` bytes
        Chunked,  // chunks up to the last, empty one
        // Refused (400): a length that is no number, two lengths that differ, chunks beside a
        // length, another transfer coding, or a field line that is no "name: value"
        Bad,
    };
    Kind kind = Kind::None;
    // Length: as declared; a number too large for the machine is the largest length.
    std::size_t length = 0;
};
BodyFraming bodyFramingOf(std::string_view head);

// The method and the percent-decoded path of a request head's first line.
std::pair<std::string_view, std::string> methodAndPath(std::string_view head);

}  // namespace demoservice
