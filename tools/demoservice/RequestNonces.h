#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/demoservice/FormParams.h"
#include "tools/demoservice/Store.h"
#include "tools/demoservice/UploadedFile.h"

namespace demoservice {

// The first reply to each request that carried a "nonce", kept per caller and route: a replay
// of the request (a client's retry, a double tap, a resend) is answered with that reply and
// changes nothing again. A payment's is kept for kPaymentKeptSeconds, however many other
// requests come (each is a payment, which its own limits bound): a client sends a payment
// whose answer was lost again for up to two days on its own boot clock, and the week leaves a
// wide margin past that, so a re-send never meets a service that forgot it and charges twice.
// Of the other requests that carry one, a caller's newest kKeptPerCaller replies are kept for a
// day (the callers signed out count as one), so fresh nonces cannot fill the disk.
//
// A replay is the same request again: the same caller, route and parameters, which the store
// keeps as a digest; the nonce of one request sent with other parameters is refused, so no one
// learns another request's reply by guessing its nonce. What the client's engine adds to every
// request (the token, the signature, the device and the versions) is no part of it: a payment
// is its nonce and what it pays, and one sent again after the app or the system was updated is
// the same payment. A request marked kReplayOnlyKey asks only for the reply kept for its nonce
// and changes nothing: an unknown nonce is refused (404), so a client unsure whether the
// service still remembers a payment asks without paying it a second time. A reply that hands
// out secrets (a sign-in's session token and IM password) is not kept: the store holds no
// secret in the clear, and the replay of such a request is answered afresh.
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
        " request TEXT NOT NULL DEFAULT '',"  // SHA-1 of the parameters, see identify
        " PRIMARY KEY (caller, path, nonce));"
        "CREATE TABLE IF NOT EXISTS payment_nonces ("
        " caller TEXT NOT NULL,"
        " path TEXT NOT NULL,"
        " nonce TEXT NOT NULL,"
        " err_code INTEGER NOT NULL,"
        " reply TEXT NOT NULL,"
        " at INTEGER NOT NULL,"
        " request TEXT NOT NULL DEFAULT '',"
        " PRIMARY KEY (caller, path, nonce));"
        "CREATE INDEX IF NOT EXISTS payment_nonces_by_time ON payment_nonces (at)";
    static constexpr std::int64_t kKeptSeconds = 24 * 3600;
    static constexpr std::int64_t kPaymentKeptSeconds = 7 * 24 * 3600;
    static constexpr std::size_t kMaxLength = 128;
    static constexpr std::int64_t kKeptPerCaller = 1000;
    static constexpr const char* kReplayOnlyKey = "replay_only";
    // What the client's engine adds to every request, and the mark of a replay alone.
    static constexpr const char* kLeftOutOfIdentity[] = {"s",       "token",   "device_os",
                                                         "version", "sys_ver", kReplayOnlyKey};

    enum class Keeping {
        ForTheWeek,  // a payment's: kPaymentKeptSeconds, a week, whatever else its caller sends
        NewestPerCaller,  // any other request's
    };

    struct FirstReply {
        std::int64_t errCode = 0;
        std::string body;
    };
    struct Kept {
        // Whether the request with the nonce was this one; only then is `reply` its reply.
        bool sameRequest = false;
        FirstReply reply;
    };

    // Creates the tables, and brings those of an earlier store up to date: the replies kept
    // before requests were told apart are dropped, payments' kept as other requests' nonces.
    static void prepare(Store& store);
    // What tells one request from another with the same nonce (the caller is kept beside it).
    struct Identity {
        // Its parameters but kLeftOutOfIdentity, and its files.
        std::string digest;
        // As digests were made before the versions and the device were left out (of all but "s"
        // and "token"): a reply kept then still answers its replays.
        std::string earlierDigest;
    };
    static Identity identify(const FormParams& params, const std::vector<UploadedFile>& files);
    // Whether the request asks only for the reply kept for its nonce.
    static bool replayOnly(const FormParams& params);

    static std::optional<Kept> find(Store& store, const std::string& caller,
                                    const std::string& path, const std::string& nonce,
                                    const Identity& request, std::int64_t now);
    static void keep(Store& store, const std::string& caller, const std::string& path,
                     const std::string& nonce, const std::string& request, const FirstReply& reply,
                     std::int64_t now, Keeping keeping);
};

}  // namespace demoservice
