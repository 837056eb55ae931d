#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing {

// One part of a multipart/form-data body as the server parsed it.
struct RecordedPart {
    std::string name;
    std::string fileName;     // empty for a plain field
    std::string contentType;  // empty when the part declared none
    std::string bytes;
};

// A request as it reached the service. Names and values are percent-decoded ("+" reads as a
// space in the query and in a form body), in the order the client sent them.
struct RecordedRequest {
    using Fields = std::vector<std::pair<std::string, std::string>>;

    std::string method;
    std::string path;  // without the query
    Fields query;
    Fields form;                      // an application/x-www-form-urlencoded body
    std::vector<RecordedPart> parts;  // a multipart/form-data body, in order
    Fields headers;
    std::string body;  // the raw body; empty for multipart (see `parts`)

    // The first value under `name`, if any.
    std::optional<std::string> queryValue(std::string_view name) const;
    std::optional<std::string> formValue(std::string_view name) const;
    // Header names compare without regard to case.
    std::optional<std::string> header(std::string_view name) const;
};

// What the service answers. A dropped reply announces a body and closes the connection
// before sending it, so the client sees the connection go away mid-reply. A trickled reply
// announces its length, then sends one byte every `secondsPerByte` until the client gives up.
// A body coded already (`contentEncoding` "br" or "gzip") goes out byte for byte under that
// Content-Encoding; any other body the service compresses itself when the client accepts it.
struct FakeReply {
    std::string body;
    int status = 200;
    std::string contentType = "application/json";
    bool dropConnection = false;
    double secondsPerByte = 0;

    std::vector<std::pair<std::string, std::string>> headers = {};  // extra ("Location")
    std::string contentEncoding = {};

    static FakeReply dropped() {
        FakeReply reply;
        reply.dropConnection = true;
        return reply;
    }
};

// A real HTTP service on 127.0.0.1 (port chosen by the system) on threads of its own, scripted
// per method and path. Every request is recorded; paths nobody scripted answer 404. All members
// are safe to call from any thread.
class FakeService {
public:
    using Handler = std::function<FakeReply(const RecordedRequest&)>;

    // With `keepAlive`, a client may send any number of requests over one connection
    // (benchmarks); without, every connection carries one request, so stopping never waits
    // for a client.
    explicit FakeService(bool keepAlive = false);  // listening when the constructor returns
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    int port() const;
    std::string baseUrl() const;  // "http://127.0.0.1:PORT"

    // Scripts the reply of `method` `path` (the path without its query), replacing an earlier one.
    void reply(std::string method, std::string path, std::string body, int status = 200,
               std::string contentType = "application/json");
    void reply(std::string method, std::string path, Handler handler);
    // What every request of a method and path nobody scripted gets, instead of 404.
    void replyToEveryOtherRequest(Handler handler);
    void dropConnection(std::string method, std::string path);

    // Held routes park their requests (already recorded) until released; then the scripted
    // reply goes out. Stopping the service releases everything.
    void hold(std::string method, std::string path);
    void release(std::string method, std::string path);
    // Requests parked on the route right now.
    std::size_t waiting(std::string_view method, std::string_view path) const;

    std::vector<RecordedRequest> requests(std::string_view method, std::string_view path) const;
    std::size_t requestCount() const;
    // The latest request; an empty record when none came yet.
    RecordedRequest lastRequest() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testing
