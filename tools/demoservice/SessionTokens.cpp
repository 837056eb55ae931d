/*
 * Creates sign-in tokens and resolves them to users through the hash in the sessions table. Each
 * sign-in also clears out old rows, so no separate cleanup is needed here.
 */
#include "tools/demoservice/SessionTokens.h"

#include <random>

#include "platform/foundation/Digest.h"

namespace demoservice {

std::string SessionTokens::issue(Store& store, std::int64_t uid, std::int64_t now) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string token;
    for (int i = 0; i < 32; ++i) token += kHex[random() % 16];
    store.run("DELETE FROM sessions WHERE expires_at <= ?", {now});
    store.run("INSERT INTO sessions (token_hash, uid, expires_at) VALUES (?, ?, ?)",
              {sys::Digest::sha1Hex(token), uid, now + kLifetimeSeconds});
    // Runs after the insert so that the new token counts: a 21st sign-in drops the oldest. Among
    // tokens of the same second, the higher rowid is kept.
    store.run(
        "DELETE FROM sessions WHERE uid = ?1 AND rowid NOT IN (SELECT rowid FROM sessions"
        " WHERE uid = ?1 ORDER BY expires_at DESC, rowid DESC LIMIT ?2)",
        {uid, kPerUser});
    return token;
}

std::optional<std::int64_t> SessionTokens::userFor(Store& store, std::string_view token,
                                                   std::int64_t now) {
    if (token.empty()) return std::nullopt;
    const auto row =
        store.queryOne("SELECT uid FROM sessions WHERE token_hash = ? AND expires_at > ?",
                       {sys::Digest::sha1Hex(token), now});
    if (!row) return std::nullopt;
    return row->get("uid").asInt();
}

}  // namespace demoservice
