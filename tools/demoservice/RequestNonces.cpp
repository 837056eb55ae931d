#include "tools/demoservice/RequestNonces.h"

namespace demoservice {

std::optional<RequestNonces::FirstReply> RequestNonces::find(Store& store,
                                                             const std::string& caller,
                                                             const std::string& path,
                                                             const std::string& nonce,
                                                             std::int64_t now) {
    const auto row = store.queryOne(
        "SELECT err_code, reply FROM payment_nonces"
        " WHERE caller = ?1 AND path = ?2 AND nonce = ?3 AND at > ?4"
        " UNION ALL SELECT err_code, reply FROM request_nonces"
        " WHERE caller = ?1 AND path = ?2 AND nonce = ?3 AND at > ?4 LIMIT 1",
        {caller, path, nonce, now - kKeptSeconds});
    if (!row) return std::nullopt;
    return FirstReply{row->get("err_code").asInt(), row->get("reply").asString()};
}

void RequestNonces::keep(Store& store, const std::string& caller, const std::string& path,
                         const std::string& nonce, const FirstReply& reply, std::int64_t now,
                         Keeping keeping) {
    store.run("DELETE FROM payment_nonces WHERE at <= ?", {now - kKeptSeconds});
    store.run("DELETE FROM request_nonces WHERE at <= ?", {now - kKeptSeconds});
    if (keeping == Keeping::ForTheDay) {
        store.run(
            "INSERT OR REPLACE INTO payment_nonces (caller, path, nonce, err_code, reply, at)"
            " VALUES (?, ?, ?, ?, ?, ?)",
            {caller, path, nonce, reply.errCode, reply.body, now});
        return;
    }
    store.run(
        "INSERT OR REPLACE INTO request_nonces (caller, path, nonce, err_code, reply, at)"
        " VALUES (?, ?, ?, ?, ?, ?)",
        {caller, path, nonce, reply.errCode, reply.body, now});
    store.run(
        "DELETE FROM request_nonces WHERE caller = ?1 AND rowid NOT IN (SELECT rowid FROM"
        " request_nonces WHERE caller = ?1 ORDER BY at DESC, rowid DESC LIMIT ?2)",
        {caller, kKeptPerCaller});
}

}  // namespace demoservice
