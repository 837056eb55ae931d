#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/demoservice/Store.h"

namespace demoservice {

// The first reply to each request that carried a "nonce", kept for a day per caller and
// route: a replay of the request (a client's retry, a double tap, a resend) is answered with
// that reply and changes nothing again. A payment's is kept the whole day, however many other
// requests come (each is a payment, which its own limits bound); of the other requests that
// carry one, a caller's newest kKeptPerCaller replies are kept (the callers signed out count as
// one), so fresh nonces cannot fill the disk within the day.
class RequestNonces {
public:
    static constexpr const char* kSchema =
        "CREATE TABLE IF NOT EXISTS request_nonces ("
        " caller TEXT NOT NULL,"
        " path TEXT NOT NULL,"
        " nonce TEXT NOT NULL,"
        " err_code INTEGER NOT NULL,"
        " reply TEXT NOT NULL,"
        " at INTEGER NOT NULL,"
        " PRIMARY KEY (caller, path, nonce));"
        "CREATE TABLE IF NOT EXISTS payment_nonces ("
        " caller TEXT NOT NULL,"
        " path TEXT NOT NULL,"
        " nonce TEXT NOT NULL,"
        " err_code INTEGER NOT NULL,"
        " reply TEXT NOT NULL,"
        " at INTEGER NOT NULL,"
        " PRIMARY KEY (caller, path, nonce));"
        "CREATE INDEX IF NOT EXISTS payment_nonces_by_time ON payment_nonces (at)";
    static constexpr std::int64_t kKeptSeconds = 24 * 3600;
    static constexpr std::size_t kMaxLength = 128;
    static constexpr std::int64_t kKeptPerCaller = 1000;

    enum class Keeping {
        ForTheDay,        // a payment's
        NewestPerCaller,  // any other request's
    };

    struct FirstReply {
        std::int64_t errCode = 0;
        std::string body;
    };

    static std::optional<FirstReply> find(Store& store, const std::string& caller,
                                          const std::string& path, const std::string& nonce,
                                          std::int64_t now);
    static void keep(Store& store, const std::string& caller, const std::string& path,
                     const std::string& nonce, const FirstReply& reply, std::int64_t now,
                     Keeping keeping);
};

}  // namespace demoservice
