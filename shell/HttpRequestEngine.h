#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "account/Session.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpClient.h"
#include "shell/RequestOperation.h"

// A request's ending, for whatever counts it as on its way (a list's "loading", a record
// waiting for its report). The engine calls it exactly once for every request it takes,
// however the request ends: a reply, a refusal, a transport failure or a cancel, an expired
// login, or a reply its session no longer hears. It comes last, after the block that handles
// the reply (if any); it runs for an ended session too, so it must show nothing.
using RequestEndBlock = std::function<void()>;

// The requests whose reply is still heard after the session that sent it has ended. Each one
// finishes money already taken, which stays the payer's whoever is signed in by then; their
// handlers decide for whom the reply counts. This list is the only way past the session rule.
enum class LastingRequest {
    BalancePayment,     // an order paid from the balance as the service makes it
    OrderConfirmation,  // the service's word on a paid order ("/callback/pay/get_order")
    RedPacketReport,    // the report that a paid red packet went into the chat
    TradeReport,        // the report of a trade the mall was paid for
};

// The one road to the service's REST API. GET and POST requests carry the public parameters
// and the signature; every reply envelope ends in exactly one of: the success block
// (errCode 200), the fail block, or the expired-login path (errCode 1: an error hint, then the
// logout 1.5 s later; a POST or an upload also returns the navigation stack to its root). A
// request that carried no token has no login to expire: its errCode 1 runs neither block and
// shows nothing.
// A reply belongs to the session its request went out under: once that session has ended (a
// logout, or another sign-in), neither block runs and nothing is shown, unless the request was
// made as a `LastingRequest`. Whatever happens, the request's ending (`RequestEndBlock`) is
// heard once. Callbacks run on the main run loop; requests are issued from the main thread.
class HttpRequestEngine {
public:
    // The request methods; any value other than kGet is sent as a POST.
    static constexpr std::int64_t kGet = 0;
    static constexpr std::int64_t kPost = 1;
    // The code of every transport failure (no reply, HTTP error, undecodable reply, cancelled).
    static constexpr std::int64_t kTransportFailureCode = 1001;
    // The texts of a failure that has no text of the service's: a GET or POST, an upload.
    static constexpr const char* kLoadFailedText = "加载失败，请检查网络";
    static constexpr const char* kSubmitFailedText = "提交失败，请检查网络";

    static HttpRequestEngine& sharedInstance();

    HttpRequestEngine(const HttpRequestEngine&) = delete;
    HttpRequestEngine& operator=(const HttpRequestEngine&) = delete;

    // A new dictionary: `params` (a dictionary, or nothing) plus "token" (removed when signed
    // out), "device_os", "version" and "sys_ver", signed with "s".
    static sys::DictionaryPtr addPublicParams(const sys::Value& params);
    // The parameters with the app's and the system's versions of now, as addPublicParams adds
    // them; it keeps those a request already carries. A request kept to be sent again (a
    // payment whose answer was lost) is kept with them, so that it goes again as it first went
    // after an update of the app or the system.
    static sys::Value withVersions(const sys::Value& params);

    // A GET (method 0) or POST (any other method) of `path` on the API host with the public
    // parameters, tagged with the observer (held weakly), the method and the type.
    std::shared_ptr<RequestOperation> makeRequestFromUrl(
        std::string_view path, std::int64_t method, std::int64_t type, const sys::Value& params,
        const std::shared_ptr<const void>& observer, RequestSuccessBlock completion,
        RequestFailBlock fail, RequestEndBlock ended = {});

    // The same request without an observer, whose reply reaches its blocks even after its session
    // has ended (never the expired-login path of an ended session, though).
    std::shared_ptr<RequestOperation> makeLastingRequestFromUrl(
        LastingRequest why, std::string_view path, std::int64_t method, const sys::Value& params,
        RequestSuccessBlock completion, RequestFailBlock fail, RequestEndBlock ended = {});

    // A multipart POST of the caller's params exactly as given (no public parameters, no
    // signature, no tags), then the file parts `bodyBlock` appends. Never cancelled by observer.
    void makeRequestOfFilePostFromUrl(std::string_view path, const sys::Value& params,
                                      const sys::HttpClient::BodyBuilder& bodyBlock,
                                      RequestSuccessBlock completion, RequestFailBlock fail,
                                      RequestEndBlock ended = {});

    // Cancels the observer's pending requests except those tagged as POST (method 1); each
    // then reaches its fail block with code 1001. An observer being destroyed may still cancel
    // its requests through a weak pointer to itself.
    void cancelTaskByObserver(const std::weak_ptr<const void>& observer);
    // The same, matching the category tag instead of the observer.
    void cancelTaskByCategory(std::string_view category);

    // A GET (method 0) or POST of a full URL with the public parameters, on a client of its
    // own. Any decodable reply goes to `success` as it is: no envelope, no hint, no logout.
    static std::shared_ptr<RequestOperation> requestWithUrl(
        std::string_view url, const sys::Value& params, std::int64_t method,
        RequestSuccessBlock success, RequestFailBlock fail, RequestEndBlock ended = {});

    // Builds a readable text of the request (prefixed with the API host when `baseUrl`) and
    // drops it. The requests do not call it: nobody would see the text.
    static void showRequestUrlWithUrl(std::string_view path, const sys::Value& params,
                                      bool baseUrl);

    // The HTTP client of the API host, made on first use.
    sys::HttpClient& manager();

    // Drops the client (cancelling its work) and the clients of full-URL requests; the next
    // use reads the API host from the settings again.
    void resetForTesting();

private:
    enum class RequestKind { Get, Post, Upload };

    // Whom a reply is for: the session it went out under, whether it outlives it, and whether
    // the request carried a login token (only a request that did can find its login expired).
    struct Addressee {
        Session sentUnder;
        std::optional<LastingRequest> lasting;
        bool carriedToken = false;
        bool hearsTheReply() const { return lasting || sentUnder.stands(); }
    };

    HttpRequestEngine() = default;

    std::shared_ptr<RequestOperation> sendRequest(std::string_view path, std::int64_t method,
                                                  std::int64_t type, const sys::Value& params,
                                                  Addressee addressee,
                                                  const std::shared_ptr<const void>& observer,
                                                  RequestSuccessBlock completion,
                                                  RequestFailBlock fail, RequestEndBlock ended);
    static void handleReply(RequestKind kind, const Addressee& addressee,
                            const std::shared_ptr<RequestOperation>& operation,
                            const sys::Value& reply, const RequestSuccessBlock& completion,
                            const RequestFailBlock& fail);
    static void failTransport(RequestKind kind, const std::shared_ptr<RequestOperation>& operation,
                              const RequestFailBlock& fail);
    static void expireLogin(RequestKind kind, const Session& expired, const std::string& message);
    // The handlers of one request: both share its ending, which the one that runs calls last.
    static std::pair<sys::HttpSuccess, sys::HttpFailure> replyHandlers(
        RequestKind kind, Addressee addressee, RequestSuccessBlock completion,
        RequestFailBlock fail, RequestEndBlock ended);

    void forgetOneShotClient(std::uint64_t id);

    std::mutex mutex_;
    std::unique_ptr<sys::HttpClient> manager_;
    // Clients of full-URL requests, each kept until its request's callback has run.
    std::map<std::uint64_t, std::unique_ptr<sys::HttpClient>> oneShotClients_;
    std::uint64_t nextOneShotId_ = 1;
};
