#pragma once

#include <cstdint>
#include <string>

namespace sys {

// Where the reading of the service's archive of an account's messages got to: on after the
// message the archive calls `after`; from the time `since` on (milliseconds since 1970, by the
// service's clock; 0: from the archive's start) when `after` is empty or the archive no longer
// holds it (it expired).
struct IMArchivePosition {
    std::string after;
    std::int64_t since = 0;

    friend bool operator==(const IMArchivePosition&, const IMArchivePosition&) = default;
};

}  // namespace sys
