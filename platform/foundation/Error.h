#pragma once

#include <cstdint>
#include <string>

namespace sys {

// A failure as the client sees it: the domain is the text to show, the code the service's.
struct Error {
    std::string domain;
    std::int64_t code = 0;
    friend bool operator==(const Error&, const Error&) = default;
};

}  // namespace sys
