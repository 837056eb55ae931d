#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/net/HttpLimits.h"
#include "platform/net/HttpOperation.h"
#include "platform/net/MultipartFormData.h"

namespace sys {

namespace detail {
class HttpClientCore;
}

// HTTP over libcurl. Transfers run on one worker thread of the client; every callback arrives
// later on the main run loop, never inside the call that queued the request.
//
// A request path is resolved against the base URL at the host root whether or not it starts
// with "/" ("api/x" and "/api/x" both give base + "/api/x"); a full http(s) URL is used as it is.
// Parameters (a dictionary; nested arrays and dictionaries as "key[]" and "key[sub]") are
// percent-encoded in the dictionary's order: in the query of a GET, as a form body of a POST,
// or one text part each of a multipart POST.
//
// A JSON request succeeds only with a status in 200..299, a reply of an acceptable content type
// and a body that decodes; anything else ends through the failure callback. Every request is
// bounded by the client's HttpLimits: its decoded reply size and its overall deadline.
class HttpClient {
public:
    using BodyBuilder = std::function<void(MultipartFormData&)>;

    // Seconds a connection may stay idle (connecting, or waiting for bytes) before the request
    // fails with HttpErrorCode::kTimedOut. The whole request is bounded by limits().
    static constexpr double kTimeout = 30;
    // The name of each client's worker thread (as /proc/<pid>/task/<tid>/comm shows it).
    static constexpr const char* kThreadName = "http-client";

    explicit HttpClient(std::string baseUrl = {}, HttpLimits limits = HttpLimits::api());
    // Cancels what is still queued or running (each ends through its failure callback on the
    // main run loop) and stops the worker thread. A client made for a single request must
    // therefore live until its callback has run (its callbacks may hold it).
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The client of the API host (sys::Config apiHost()), made on first use.
    static HttpClient& shared();
    // The process's end: the worker thread of every client alive is stopped and joined (one
    // that is still opening libcurl first finishes that), and what they had not finished ends
    // through its failure callback on the main run loop, which no longer runs by then. Every
    // request made afterwards, on any client, fails the same way; no worker starts again.
    static void shutdownAll();
    // Tests (a reset registered for TestReset): clients made from now on work again.
    static void reopenAllForTesting();
    // Tests: drops the shared client (cancelling its work); the next shared() reads the
    // configuration again. References to the old client must not be used afterwards.
    static void resetForTesting();

    const std::string& baseUrl() const { return baseUrl_; }
    std::string resolve(std::string_view pathOrUrl) const;

    // Reply size and deadline of the requests queued from now on.
    HttpLimits limits() const;
    void setLimits(HttpLimits limits);

    // Compared without regard to case; initially "text/html", "text/javascript", "text/json"
    // and "application/json". An empty list lets every type through.
    std::vector<std::string> acceptableContentTypes() const;
    void setAcceptableContentTypes(std::vector<std::string> types);

    // Whether requests ask for a compressed reply (Accept-Encoding); on by default.
    bool acceptsCompressedReplies() const;
    void setAcceptsCompressedReplies(bool accepts);

    std::shared_ptr<HttpOperation> get(std::string_view path, const Value& parameters,
                                       HttpSuccess success, HttpFailure failure);
    std::shared_ptr<HttpOperation> post(std::string_view path, const Value& parameters,
                                        HttpSuccess success, HttpFailure failure);
    // multipart/form-data: one part per parameter, then the file parts `constructingBody`
    // appends (it runs before this returns).
    std::shared_ptr<HttpOperation> postMultipart(std::string_view path, const Value& parameters,
                                                 const BodyBuilder& constructingBody,
                                                 HttpSuccess success, HttpFailure failure);
    // A GET whose reply is the body's bytes as a Data value, of any content type.
    std::shared_ptr<HttpOperation> getData(std::string_view path, const Value& parameters,
                                           HttpSuccess success, HttpFailure failure);

    // A GET of a web page or picture: the reply is the body's bytes whatever the status and the
    // content type (HttpOperation::statusCode(), contentType()); a redirect is not followed but
    // reported through HttpOperation::redirectURL().
    std::shared_ptr<HttpOperation> getPage(std::string_view url, HttpSuccess success,
                                           HttpFailure failure);

    // The operations queued or running, oldest first.
    std::vector<std::shared_ptr<HttpOperation>> operations() const;
    // Walks the operations under the client's lock (one walk at a time) and cancels those
    // `match` accepts; returns how many it cancelled.
    std::size_t cancelOperations(const std::function<bool(const HttpOperation&)>& match);

    // True from the moment a request is queued until the last callback has been called.
    bool isNetworkActive() const;
    // Told (on the main run loop) every time isNetworkActive() changes.
    void setNetworkActivityHandler(std::function<void(bool active)> handler);

private:
    std::shared_ptr<HttpOperation> enqueue(HttpOperation::Request request, HttpSuccess success,
                                           HttpFailure failure);
    HttpOperation::Request makeRequest(std::string method, std::string_view path,
                                       const Value& parameters) const;
    HttpOperation::Request makeGet(std::string_view path, const Value& parameters,
                                   HttpOperation::ReplyKind replyKind) const;

    const std::string baseUrl_;
    mutable std::mutex settingsMutex_;
    std::vector<std::string> acceptableContentTypes_;
    HttpLimits limits_;

    bool acceptsCompressedReplies_ = true;
    std::mutex walkMutex_;
    std::shared_ptr<detail::HttpClientCore> core_;
};

}  // namespace sys
