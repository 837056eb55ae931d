#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpLimits.h"
#include "platform/net/MultipartFormData.h"

namespace sys {

class HttpOperation;
namespace detail {
class HttpClientCore;
}

using HttpSuccess = std::function<void(const std::shared_ptr<HttpOperation>&, const Value& reply)>;
using HttpFailure = std::function<void(const std::shared_ptr<HttpOperation>&, const Error& error)>;

// Codes of the errors an operation fails with. A refused status keeps the status itself on the
// operation (statusCode()); the error's domain describes the failure in words.
namespace HttpErrorCode {
inline constexpr std::int64_t kCancelled = -999;
inline constexpr std::int64_t kBadUrl = -1000;
inline constexpr std::int64_t kTimedOut = -1001;
inline constexpr std::int64_t kNetwork = -1005;    // no connection, connection lost, TLS
inline constexpr std::int64_t kBadStatus = -1011;  // a status outside 200..299
inline constexpr std::int64_t kBadContentType = -1016;
inline constexpr std::int64_t kCannotDecode = -1017;
inline constexpr std::int64_t kReplyTooLarge = -1103;  // past HttpLimits::maxReplyBytes
}  // namespace HttpErrorCode

// One request of an HttpClient, from the call that queued it until its one callback has run.
// The reply and the status are set on the main thread just before that callback.
class HttpOperation : public std::enable_shared_from_this<HttpOperation> {
public:
    enum class State { Queued, Executing, Finished };
    // How the reply body is handed over: JSON decoded into a Value, the raw bytes as Data
    // (2xx only), or a page: the bytes of any status, redirects not followed (redirectURL()).
    enum class ReplyKind { Json, Bytes, Page };

    // What goes over the wire; fixed when the operation is created.
    struct Request {
        std::string method;  // "GET" or "POST"
        std::string url;     // as sent: a GET carries its parameters in the query
        Value parameters;
        std::string body;  // an encoded form body
        bool multipart = false;
        std::vector<std::pair<std::string, std::string>> formFields;  // multipart text parts
        std::vector<HttpFilePart> fileParts;
        ReplyKind replyKind = ReplyKind::Json;
        std::vector<std::string> acceptableContentTypes;  // lower case; Json replies only
        HttpLimits limits;

        bool acceptCompressed = true;                     // asks for a compressed reply
    };

    HttpOperation(Request request, HttpSuccess success, HttpFailure failure);
    HttpOperation(const HttpOperation&) = delete;
    HttpOperation& operator=(const HttpOperation&) = delete;

    const std::string& method() const { return request_.method; }
    const std::string& url() const { return request_.url; }
    const Value& parameters() const { return request_.parameters; }
    const Request& request() const { return request_; }

    State state() const;
    bool isCancelled() const;
    bool isFinished() const { return state() == State::Finished; }

    // Stops the transfer; the operation then ends through its failure callback (code
    // HttpErrorCode::kCancelled), on the main run loop, once. Does nothing once it has ended.
    void cancel();

    // Main thread, once the operation has ended. The body is held once: a reply of raw bytes
    // is the responseObject() itself.
    const Value& responseObject() const { return responseObject_; }
    const Data& responseData() const {
        return responseObject_.isData() ? responseObject_.asData() : responseData_;
    }
    // Main thread, once ended: moves the body out (responseData() and a bytes reply are empty
    // afterwards), for a caller that keeps the bytes without copying them.
    Data takeResponseData();
    int statusCode() const { return statusCode_; }
    const std::optional<Error>& error() const { return error_; }
    // The reply's media type in lower case, without parameters ("text/html").
    const std::string& contentType() const { return contentType_; }
    // Pages only: where a redirect points (absolute); "" for any other reply.
    const std::string& redirectURL() const { return redirectURL_; }

    // Tags the request engine keeps on an operation (main thread). The observer is not kept
    // alive by the tag and reads as none once it is gone.
    std::shared_ptr<const void> observer() const { return observer_.lock(); }
    void setObserver(std::weak_ptr<const void> observer) { observer_ = std::move(observer); }
    // Whether the observer tag is `observer`, also after both are gone; never for no observer.
    bool isObservedBy(const std::weak_ptr<const void>& observer) const;
    const std::optional<std::string>& category() const { return category_; }
    void setCategory(std::optional<std::string> category) { category_ = std::move(category); }
    std::int64_t requestMethod() const { return requestMethod_; }
    void setRequestMethod(std::int64_t method) { requestMethod_ = method; }
    std::int64_t requestType() const { return requestType_; }
    void setRequestType(std::int64_t type) { requestType_ = type; }

private:
    friend class detail::HttpClientCore;

    // What the transfer produced, handed from the worker thread to the main thread.
    struct Outcome {
        int statusCode = 0;
        Data bytes;
        Value reply;
        std::optional<Error> error;
        std::string contentType;
        std::string redirectURL;
    };

    // What the owning client does when the operation is cancelled (stop the transfer) and when
    // it has ended (forget it); either may run after the client is gone.
    struct Hooks {
        std::function<void(HttpOperation&)> cancelTransfer;
        std::function<void(HttpOperation&)> ended;
    };

    void setHooks(Hooks hooks);
    // Worker: the transfer starts; false when the operation was cancelled first.
    bool markExecuting();
    // Main thread: records the outcome and runs the one callback, unless the operation has
    // already ended. A cancelled operation fails with kCancelled whatever the outcome.
    void complete(Outcome outcome);

    const Request request_;
    HttpSuccess success_;
    HttpFailure failure_;

    mutable std::mutex mutex_;
    State state_ = State::Queued;
    bool cancelled_ = false;
    Hooks hooks_;

    Value responseObject_;
    Data responseData_;
    int statusCode_ = 0;
    std::string contentType_;
    std::string redirectURL_;
    std::optional<Error> error_;

    std::weak_ptr<const void> observer_;
    std::optional<std::string> category_;
    std::int64_t requestMethod_ = 0;
    std::int64_t requestType_ = 0;
};

}  // namespace sys
