#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/demoservice/ApiReply.h"
#include "tools/demoservice/ByteRanges.h"
#include "tools/demoservice/RequestSignature.h"
#include "tools/demoservice/ServiceDefinition.h"
#include "tools/demoservice/StorePool.h"
#include "tools/demoservice/UploadedFile.h"

namespace demoservice {

// One request as it came off the wire, before anything was checked.
struct IncomingRequest {
    std::string method = {};
    std::string path = {};
    std::string query = {};  // the URL-encoded query text
    std::string clientAddress = {};
    std::string formBody = {};  // an application/x-www-form-urlencoded body
    // The parts of a multipart body: plain fields (no file name) become parameters.
    std::vector<UploadedFile> parts = {};
    bool malformedBody = false;  // the body could not be read or is of another kind
    bool tooLarge = false;       // the body passed the size limit
    std::string range = {};      // a GET's Range header
};

// What goes back on the wire.
struct OutgoingReply {
    int status = 200;
    std::string contentType;
    std::string body;
    // A reply that is no envelope: its bytes instead of `body`, and the parts of them a range
    // asked for (206; none for the whole, and for 416).
    std::shared_ptr<const ReplyBytes> bytes = {};
    std::vector<ByteRange> parts = {};
};

// The road of every request: routing, parameters, signature, token, one transaction around
// the handler (kept only when it succeeds), the envelope and one log line. Requests run on
// many threads at once: requests that write one after the other on the pool's writer, the
// others each on a reader of their own.
class Dispatcher {
public:
    Dispatcher(const ServiceDefinition& definition, StorePool& stores, RequestSignature signature,
               std::function<std::int64_t()> now, std::string baseUrl);

    OutgoingReply handle(const IncomingRequest& incoming);
    // Logs a request the HTTP layer refused before it came here, as `handle` logs one.
    void logRefusal(std::string_view method, std::string_view path, int status,
                    std::string_view why) const;
    // Logs a connection the HTTP layer cut short (a reply reset, a connection closed at the
    // cap): its request, as far as its head shows it, and why.
    void logCut(std::string_view method, std::string_view path, std::string_view why) const;

    // An envelope with the code and message, as the HTTP layer's own refusals answer.
    static OutgoingReply envelope(const ApiReply& reply);

private:
    struct Outcome;

    static Outcome refusal(std::int64_t code, std::string message, std::string note);
    Outcome answer(const IncomingRequest& incoming);
    Outcome rawAnswer(const Router::RawRoute& route, const IncomingRequest& incoming);
    Outcome callRoute(const Router::Route& route, const FormParams& params,
                      const std::vector<UploadedFile>& files, const std::string& clientAddress);
    // An empty text when the signature passes; else why it was refused.
    std::string checkSignature(const SignatureRule& rule, const FormParams& params, bool multipart,
                               std::string& verdict) const;

    const ServiceDefinition& definition_;
    StorePool& stores_;
    RequestSignature signature_;
    std::function<std::int64_t()> now_;
    std::string baseUrl_;
};

}  // namespace demoservice
