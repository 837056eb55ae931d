#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/demoservice/ApiReply.h"
#include "tools/demoservice/ApiRequest.h"
#include "tools/demoservice/StorePool.h"

namespace demoservice {

// Who may call a route.
enum class Access {
    Public,    // anyone; a good token still tells the handler who calls
    SignedIn,  // a good "token" is required, else errCode 1 (the client signs the user out)
    // A signed-in caller or nobody: without a token (or with an empty one) the handler hears
    // nobody; a token the service does not know (expired, or signed out by newer sign-ins) is
    // refused with errCode 1 as on SignedIn, so that what the client sends under the user's
    // name waits for his next sign-in rather than being taken as nobody's.
    SignedInOrNobody,
};

// How a route's "s" is checked.
struct SignatureRule {
    enum class Kind {
        Required,     // GET and POST through the request engine: a missing or wrong "s" is refused
        SignedTwice,  // the caller signed `firstKeys` itself, then the engine signed the whole
        // Multipart uploads: checked when the caller signed, else logged unsigned. A plain form
        // or query to the same route is held to Required.
        IfPresent,
        // Not the client's: the caller (a payment provider) signs by a rule of its own, which
        // the handler checks.
        ByHandler,
    };
    Kind kind = Kind::Required;
    std::vector<std::string> firstKeys;

    static SignatureRule required() { return {}; }
    static SignatureRule signedTwice(std::vector<std::string> firstKeys) {
        return {Kind::SignedTwice, std::move(firstKeys)};
    }
    static SignatureRule ifPresent() { return {Kind::IfPresent, {}}; }
    static SignatureRule byHandler() { return {Kind::ByHandler, {}}; }
};

// The largest bodies routes take: a form carries texts and ids; an upload a voice clip or a
// picture (a phone photo as JPEG).
inline constexpr std::size_t kFormBodyBytes = 64 * 1024;
inline constexpr std::size_t kVoiceBodyBytes = 1024 * 1024;
inline constexpr std::size_t kPictureBodyBytes = 8 * 1024 * 1024;

struct RouteOptions {
    Access access = Access::Public;
    SignatureRule signature = SignatureRule::required();
    // The request must carry a "nonce" (payments): a replay gets the first reply again. Any
    // other route honours a nonce when one is sent.
    bool idempotent = false;
    // The handler only reads: it runs on a read-only connection in a read transaction, beside
    // other requests and the writer.
    bool readsOnly = false;
    // Its commit is on disk before the reply (Store::DurableCommits): payments and sign-ins,
    // which a power cut must not take back once answered. Any other commit reaches the disk
    // with the log's next sync.
    bool durable = false;
    // A longer body is refused (413) before it is read; the service's own limit caps it.
    std::size_t maxBodyBytes = kFormBodyBytes;
};

using ApiHandler = std::function<ApiReply(const ApiRequest&)>;
// Gets the path below the route's prefix ("avatar/1001_LM.png" under "/pic/") and the store.
using RawHandler = std::function<RawReply(std::string_view rest, Store& store)>;
// The same with the request's URL-encoded query text.
using RawQueryHandler =
    std::function<RawReply(std::string_view rest, std::string_view query, Store& store)>;
// The same with the service's clock, for a route that checks a token in its path.
struct RawRequest {
    std::string_view rest;
    std::string_view query;
    Store& store;
    std::int64_t now;
    // The store's connections, for bytes read after the handler returns (`storedBytes`).
    StorePool& stores;
};
using RawRequestHandler = std::function<RawReply(const RawRequest& request)>;
// The path below a raw route's prefix as the log shows it: a route whose paths carry a secret
// (a session token) leaves it out.
using LoggedPath = std::function<std::string(std::string_view rest)>;

// The table of endpoints: method and path to handler. Paths are kept with one leading "/",
// whichever way they were registered, as the client resolves them at the host root.
class Router {
public:
    struct Route {
        std::string method;
        std::string path;
        ApiHandler handler;
        RouteOptions options;
    };
    struct RawRoute {
        std::string prefix;
        RawRequestHandler handler;
        LoggedPath loggedPath;  // none: the path is logged as it came
    };

    void get(std::string_view path, ApiHandler handler, RouteOptions options = {});
    void post(std::string_view path, ApiHandler handler, RouteOptions options = {});
    // GET of any path under `prefix`, answered with bytes instead of an envelope, unsigned.
    void raw(std::string_view prefix, RawHandler handler);
    void raw(std::string_view prefix, RawQueryHandler handler);
    void raw(std::string_view prefix, RawRequestHandler handler, LoggedPath loggedPath = {});

    const Route* find(std::string_view method, std::string_view path) const;
    // Whether some method serves the path.
    bool knows(std::string_view path) const;
    // The methods that serve the path ("GET, POST"), as an Allow header lists them; empty for
    // a path nothing serves.
    std::string methodsServing(std::string_view path) const;
    // The raw route of the longest prefix of the path.
    const RawRoute* findRaw(std::string_view path) const;

    static std::string normalisedPath(std::string_view path);

private:
    void add(std::string method, std::string_view path, ApiHandler handler, RouteOptions options);

    std::vector<Route> routes_;
    std::vector<RawRoute> rawRoutes_;
};

}  // namespace demoservice
