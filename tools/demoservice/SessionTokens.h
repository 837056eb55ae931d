#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/demoservice/Store.h"

namespace demoservice {

// Sign-in tokens. A token is 32 random hex digits handed out once; the store keeps only its
// SHA-1, so a copy of the store signs nobody in. A user keeps his newest kPerUser tokens:
// signing in again and again (WeChat's grant is anyone's) signs the oldest out rather than
// filling the store.
class SessionTokens {
public:
    static constexpr std::int64_t kLifetimeSeconds = 30 * 24 * 3600;
    static constexpr std::int64_t kPerUser = 20;
    static constexpr const char* kSchema =
        "CREATE TABLE IF NOT EXISTS sessions ("
        " token_hash TEXT PRIMARY KEY,"
        " uid INTEGER NOT NULL,"
        " expires_at INTEGER NOT NULL)";

    // A new token for the user, valid for kLifetimeSeconds from `now`.
    static std::string issue(Store& store, std::int64_t uid, std::int64_t now);
    // The user of a token that exists and has not expired.
    static std::optional<std::int64_t> userFor(Store& store, std::string_view token,
                                               std::int64_t now);
};

}  // namespace demoservice
