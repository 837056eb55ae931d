#pragma once

#include <cstdint>

namespace demoservice {

// The envelope's "errCode" values. 200 and 1 are what the client acts on (success, and the
// expired login that signs the user out); every other code reaches the caller's fail block
// with errMsg as the text to show.
inline constexpr std::int64_t kSuccess = 200;
inline constexpr std::int64_t kLoginExpired = 1;
inline constexpr std::int64_t kBadRequest = 400;       // missing or malformed parameters
inline constexpr std::int64_t kBadSignature = 403;     // "s" missing or wrong
inline constexpr std::int64_t kNotFound = 404;         // unknown path or record
inline constexpr std::int64_t kWrongMethod = 405;      // GET where POST is expected, or back
inline constexpr std::int64_t kTooLarge = 413;         // body over the limit
inline constexpr std::int64_t kTooManyRequests = 429;  // a limit on tries or requests reached
inline constexpr std::int64_t kInternalError = 500;    // the service's own fault
inline constexpr std::int64_t kBusy = 503;             // every worker and the queue are taken

}  // namespace demoservice
