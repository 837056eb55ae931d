#pragma once

#include <cstddef>

namespace sys {

// What one request may take: the size of its reply once decoded (a compressed reply counts by
// what it inflates to) and the time from its start to its last byte. A request that passes
// either fails cleanly (HttpErrorCode::kReplyTooLarge, HttpErrorCode::kTimedOut) and frees what
// it had received.
struct HttpLimits {
    // The defaults are those of the "api" kind.
    std::size_t maxReplyBytes = std::size_t{8} << 20;
    double deadlineSeconds = 60;

    // The limits of each kind of request, read from sys::Config: "<kind>_reply_limit_bytes" and
    // "<kind>_deadline_seconds" for the kinds "api" (8 MiB, 60 s), "image" (16 MiB, 60 s) and
    // "clip" (16 MiB, 120 s). A setting that is not a positive number keeps the default.
    static HttpLimits api();
    static HttpLimits images();
    static HttpLimits clips();
};

}  // namespace sys
