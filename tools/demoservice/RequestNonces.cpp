/*
 * Keeps replies by caller, path and nonce in two tables, one for payments and one for other
 * requests, and tells by digest whether a nonce came back with the same request. prepare has to
 * run before find and keep, which need its tables and their `request` column. What is passed to
 * keep as `request` has to be a digest from identify, or find will not match the replay.
 */
#include "tools/demoservice/RequestNonces.h"

#include <algorithm>
#include <span>

#include "platform/foundation/Digest.h"

namespace demoservice {
namespace {

// Each value with its length first, so that no two lists of values read the same.
void append(std::string& text, std::string_view value) {
    // The values "ab" and "c" give "2:ab1:c", while "a" and "bc" give "1:a2:bc".
    text += std::to_string(value.size());
    text += ':';
    text += value;
}

// What the digests of the service's earlier versions left out (no request then asked for its
// replay alone).
constexpr const char* kEarlierLeftOut[] = {"s", "token", RequestNonces::kReplayOnlyKey};

// The SHA-1 of the parameters but those `leftOut` names, and of the files.
std::string digestOf(const FormParams& params, const std::vector<UploadedFile>& files,
                     std::span<const char* const> leftOut) {
    // The "|" marks keep plain parameters, bracketed ones and files apart: an entry starts with a
    // digit, so a "|" there ends the group. With a=1 alone the text is "1:a1:1||".
    std::string text;
    for (const auto& [key, value] : params.plain()) {
        if (std::find(leftOut.begin(), leftOut.end(), std::string_view(key)) != leftOut.end()) {
            continue;
        }
        append(text, key);
        append(text, value);
    }
    text += '|';
    for (const auto& [key, value] : params.bracketed()) {
        append(text, key);
        append(text, value);
    }
    text += '|';
    for (const UploadedFile& file : files) {
        append(text, file.name);
        append(text, file.bytes);
    }
    return sys::Digest::sha1Hex(text);
}

}  // namespace

void RequestNonces::prepare(Store& store) {
    store.execute(kSchema);
    for (const char* table : {"request_nonces", "payment_nonces"}) {
        // The missing column marks an older table. The old replies go before the column is added:
        // if the work stops in between, the next run repeats both steps.
        const auto columns = store.columns(table);
        if (std::find(columns.begin(), columns.end(), "request") != columns.end()) continue;
        // Replies kept without their request could answer another request, and a sign-in's
        // held its secrets. A payment's stays, refusing its nonce for the rest of the day.
        if (std::string_view(table) == "request_nonces")
            store.execute("DELETE FROM request_nonces");
        // Payments kept so far get '', which equals no SHA-1 text, so find reports them as another
        // request's.
        store.execute(std::string("ALTER TABLE ") + table +
                      " ADD COLUMN request TEXT NOT NULL DEFAULT ''");
    }
}

RequestNonces::Identity RequestNonces::identify(const FormParams& params,
                                                const std::vector<UploadedFile>& files) {
    return {digestOf(params, files, kLeftOutOfIdentity), digestOf(params, files, kEarlierLeftOut)};
}

bool RequestNonces::replayOnly(const FormParams& params) {
    return params.find(kReplayOnlyKey).value_or("") == "1";
}

std::optional<RequestNonces::Kept> RequestNonces::find(Store& store, const std::string& caller,
                                                       const std::string& path,
                                                       const std::string& nonce,
                                                       const Identity& request, std::int64_t now) {
    // Rows past their age are ignored here even if keep has not deleted them yet. With now =
    // 100000, a reply in request_nonces from 13600 is too old and one from 13601 still answers.
    const auto row = store.queryOne(
        "SELECT err_code, reply, request FROM payment_nonces"
        " WHERE caller = ?1 AND path = ?2 AND nonce = ?3 AND at > ?5"
        " UNION ALL SELECT err_code, reply, request FROM request_nonces"
        " WHERE caller = ?1 AND path = ?2 AND nonce = ?3 AND at > ?4 LIMIT 1",
        {caller, path, nonce, now - kKeptSeconds, now - kPaymentKeptSeconds});
    if (!row) return std::nullopt;
    const std::string kept = row->get("request").asString();
    // A nonce known under another digest gives sameRequest = false and an empty reply, while an
    // unknown nonce gives no value at all.
    if (kept != request.digest && kept != request.earlierDigest) return Kept{};
    return Kept{true, {row->get("err_code").asInt(), row->get("reply").asString()}};
}

void RequestNonces::keep(Store& store, const std::string& caller, const std::string& path,
                         const std::string& nonce, const std::string& request,
                         const FirstReply& reply, std::int64_t now, Keeping keeping) {
    store.run("DELETE FROM payment_nonces WHERE at <= ?", {now - kPaymentKeptSeconds});
    store.run("DELETE FROM request_nonces WHERE at <= ?", {now - kKeptSeconds});
    if (keeping == Keeping::ForTheWeek) {
        store.run(
            "INSERT OR REPLACE INTO payment_nonces"
            " (caller, path, nonce, err_code, reply, at, request) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {caller, path, nonce, reply.errCode, reply.body, now, request});
        return;
    }
    // A second keep under the same key overwrites the reply, so the first one lasts only if find
    // is asked before.
    store.run(
        "INSERT OR REPLACE INTO request_nonces"
        " (caller, path, nonce, err_code, reply, at, request) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {caller, path, nonce, reply.errCode, reply.body, now, request});
    // The limit counts the caller's replies over all paths; rowid decides which is newer among
    // those of the same second.
    store.run(
        "DELETE FROM request_nonces WHERE caller = ?1 AND rowid NOT IN (SELECT rowid FROM"
        " request_nonces WHERE caller = ?1 ORDER BY at DESC, rowid DESC LIMIT ?2)",
        {caller, kKeptPerCaller});
}

}  // namespace demoservice
