/*
 * Runs an HTTP server on the loopback address that records every GET and POST it gets and answers
 * with what the test has set up. A request is turned into a record, matched to a route by method
 * and path, parked while that route is held, and then answered by the route's handler, the
 * fallback or a 404. Server threads and the test's thread share the routes and the records under
 * one mutex, which is not held while a handler runs. Stopping first wakes the parked threads,
 * since the server cannot finish while they wait.
 */
#include "testing/FakeService.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace testing {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // With both ends given, std::equal also requires equal lengths. The characters are taken as
    // unsigned because std::tolower is undefined for negative values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::optional<std::string> firstValue(const RecordedRequest::Fields& fields,
                                      std::string_view name) {
    // Names are compared exactly, and when a name occurs more than once the first one wins.
    for (const auto& [key, value] : fields) {
        if (key == name) return value;
    }
    return std::nullopt;
}

// "a=1&b=%E4%B8%AD" -> {{"a","1"},{"b","中"}}, keeping the order (httplib's parser sorts).
RecordedRequest::Fields parseUrlEncoded(std::string_view text) {
    RecordedRequest::Fields fields;
    std::size_t start = 0;
    // The last pair ends at text.size(), which puts start one past it and ends the loop. A
    // trailing "&" leaves start equal to the size: one more, empty pair, which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(start, end - start);
        if (!pair.empty()) {
            // Only the first "=" splits: "a=b=c" gives the value "b=c", and "flag" without one
            // gives an empty value.
            const std::size_t eq = pair.find('=');
            const std::string key(pair.substr(0, eq));
            const std::string value(eq == std::string_view::npos ? std::string_view{}
                                                                 : pair.substr(eq + 1));
            // Decoding comes after the splitting, so an escaped "&" or "=" stays part of its key
            // or value. The flag also turns "+" into a space.
            fields.emplace_back(httplib::detail::decode_url(key, true),
                                httplib::detail::decode_url(value, true));
        }
        start = end + 1;
    }
    return fields;
}

// The key of the route map, such as "GET /a". Nothing is normalised, so case and a trailing slash
// count.
std::string routeKey(std::string_view method, std::string_view path) {
    std::string key(method);
    key += ' ';
    key += path;
    return key;
}

}  // namespace

std::optional<std::string> RecordedRequest::queryValue(std::string_view name) const {
    return firstValue(query, name);
}

std::optional<std::string> RecordedRequest::formValue(std::string_view name) const {
    return firstValue(form, name);
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name)) return value;
    }
    return std::nullopt;
}

struct FakeService::Impl {
    struct Route {
        // Empty when the route was only ever held; its requests then go to the fallback.
        Handler handler;
        bool held = false;
        // How many server threads are parked on this route now.
        std::size_t waiting = 0;
    };

    httplib::Server server;
    std::thread thread;
    int port = 0;
    bool keepAlive = false;

    mutable std::mutex mutex;
    // Notified by release() and stop(). Slow replies also sleep on it between bytes, so that
    // stopping cuts their pause short.
    std::condition_variable released;
    std::map<std::string, Route> routes;
    Handler fallback;
    std::vector<RecordedRequest> recorded;
    bool stopping = false;

    void start();
    void stop();
    void serve(RecordedRequest request, httplib::Response& response);
    // Parks the calling server thread while the route is held.
    void waitWhileHeld(const std::string& key);
    void send(const FakeReply& reply, httplib::Response& response);
};

namespace {

RecordedRequest recordOf(const httplib::Request& req) {
    RecordedRequest request;
    request.method = req.method;
    request.path = req.path;
    // Parsed from the raw target, as the parameters httplib has already parsed no longer have the
    // order they were sent in.
    if (const auto mark = req.target.find('?'); mark != std::string::npos) {
        request.query = parseUrlEncoded(std::string_view(req.target).substr(mark + 1));
    }
    for (const auto& [name, value] : req.headers) request.headers.emplace_back(name, value);
    return request;
}

void readBody(const httplib::Request& req, const httplib::ContentReader& reader,
              RecordedRequest& request) {
    // For a multipart body the first callback opens a part and the second appends to the newest
    // one, since a part's bytes may come in several pieces. The record's body stays empty then.
    if (req.is_multipart_form_data()) {
        reader(
            [&](const httplib::MultipartFormData& header) {
                request.parts.push_back({header.name, header.filename, header.content_type, {}});
                return true;
            },
            [&](const char* data, std::size_t length) {
                request.parts.back().bytes.append(data, length);
                return true;
            });
        return;
    }
    reader([&](const char* data, std::size_t length) {
        request.body.append(data, length);
        return true;
    });
}

// Needs the headers and the body to be in the record already. Matching by prefix lets a type with
// a suffix such as "; charset=utf-8" count as a form; the raw body is kept beside the parsed
// fields.
void parseForm(RecordedRequest& request) {
    const auto type = request.header("Content-Type");
    if (type && startsWithIgnoringCase(*type, "application/x-www-form-urlencoded")) {
        request.form = parseUrlEncoded(request.body);
    }
}

}  // namespace

void FakeService::Impl::start() {
    // One request per connection unless asked: a client that keeps its connection open can
    // then never hold the service's threads past stop(). Asked, a connection is never closed
    // after a count of requests (httplib's default closes it after 5), so a client measured
    // over many requests does not pay for a reconnection every few.
    server.set_keep_alive_max_count(keepAlive ? std::numeric_limits<std::size_t>::max() : 1);
    // Headers and body go out in separate writes: without this a reply waits for the client's
    // delayed acknowledgement of the first (tens of milliseconds on a kept-alive connection).
    server.set_tcp_nodelay(true);
    const auto plain = [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest request = recordOf(req);
        request.body = req.body;
        parseForm(request);
        serve(std::move(request), res);
    };
    const auto withBody = [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) {
        RecordedRequest request = recordOf(req);
        readBody(req, reader, request);
        parseForm(request);
        serve(std::move(request), res);
    };
    const std::string any = ".*";
    server.Get(any, plain);
    server.Post(any, httplib::Server::HandlerWithContentReader(withBody));

    // Binding happens here rather than on the thread, so the port is known, and a failure can be
    // thrown, before the constructor returns.
    port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) throw std::runtime_error("FakeService: cannot bind 127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    // stop() only takes effect once the accept loop runs. The socket already listens, so a
    // client may connect before this returns either way.
    while (!server.is_running()) std::this_thread::yield();
}

void FakeService::Impl::stop() {
    {
        // Set under the mutex, so that a thread which has just checked the flag and is about to
        // sleep cannot miss the notification that follows.
        std::lock_guard lock(mutex);
        stopping = true;
    }
    released.notify_all();
    server.stop();
    // The accept loop returns only after the server's workers are done, so no handler uses this
    // object after the join.
    if (thread.joinable()) thread.join();
}

void FakeService::Impl::serve(RecordedRequest request, httplib::Response& response) {
    const std::string key = routeKey(request.method, request.path);
    Handler handler;
    {
        std::lock_guard lock(mutex);
        // Recorded before any waiting, so a test can see a held request while it is still
        // unanswered.
        recorded.push_back(request);
        // The handler is copied out so that it can run without the mutex and may itself call the
        // service. It is also chosen before the wait: replacing it while the request is held does
        // not change that request's answer.
        if (auto it = routes.find(key); it != routes.end()) handler = it->second.handler;
        if (!handler) handler = fallback;
    }
    waitWhileHeld(key);
    if (!handler) {
        send(FakeReply{"not found", 404, "text/plain"}, response);
        return;
    }
    send(handler(request), response);
}

void FakeService::Impl::waitWhileHeld(const std::string& key) {
    std::unique_lock lock(mutex);
    // Looks the route up afresh at each check and counts as not held once the service is stopping,
    // so no thread stays parked through stop().
    auto held = [&] {
        auto it = routes.find(key);
        return !stopping && it != routes.end() && it->second.held;
    };
    if (!held()) return;
    // The count is changed under the same lock as the check, and the wait gives up the mutex, so
    // waiting() can read it while the thread is parked.
    ++routes[key].waiting;
    released.wait(lock, [&] { return !held(); });
    --routes[key].waiting;
}

// The special kinds of reply are tried in order, dropped, slow, then encoded, and the first that
// applies decides how the body is sent.
void FakeService::Impl::send(const FakeReply& reply, httplib::Response& response) {
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers) response.set_header(name, value);
    if (reply.dropConnection) {
        // Promise a body, then fail to produce it: httplib closes the socket mid-reply.
        response.set_content_provider(
            64, reply.contentType,
            [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return;
    }
    if (reply.secondsPerByte > 0) {
        const auto pause = std::chrono::duration<double>(reply.secondsPerByte);
        // The provider runs after this function has returned, so it holds its own copy of the
        // body. It is called again with a growing offset until the whole length is written.
        response.set_content_provider(
            reply.body.size(), reply.contentType,
            [this, body = reply.body, pause](std::size_t offset, std::size_t,
                                             httplib::DataSink& sink) {
                {
                    std::unique_lock lock(mutex);
                    // Pauses before each byte, the first included: 10 bytes at 0.5 s take about 5
                    // s. A release() of some route does not shorten the pause, as only stopping
                    // satisfies the condition; the reply is then broken off.
                    if (released.wait_for(lock, pause, [&] { return stopping; })) return false;
                }
                return sink.is_writable() && sink.write(body.data() + offset, 1);
            });
        return;
    }

    if (!reply.contentEncoding.empty()) {
        // httplib compresses a body, never what a provider of known length writes.
        response.set_header("Content-Encoding", reply.contentEncoding);
        response.set_content_provider(
            reply.body.size(), reply.contentType,
            [body = reply.body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                return sink.write(body.data() + offset, length);
            });
        return;
    }
    response.set_content(reply.body, reply.contentType);
}

FakeService::FakeService(bool keepAlive) : impl_(std::make_unique<Impl>()) {
    // Must be set before start(), which reads it once to configure the server.
    impl_->keepAlive = keepAlive;
    impl_->start();
}

FakeService::~FakeService() {
    impl_->stop();
}

int FakeService::port() const {
    return impl_->port;
}

std::string FakeService::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port());
}

void FakeService::reply(std::string method, std::string path, std::string body, int status,
                        std::string contentType) {
    // One reply is stored in the handler and copied out for each request, so the route gives the
    // same answer until it is replaced.
    reply(std::move(method), std::move(path),
          [reply = FakeReply{std::move(body), status, std::move(contentType), false}](
              const RecordedRequest&) { return reply; });
}

void FakeService::reply(std::string method, std::string path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    // Only the handler is replaced: a route that is held stays held.
    impl_->routes[routeKey(method, path)].handler = std::move(handler);
}

void FakeService::replyToEveryOtherRequest(Handler handler) {
    std::lock_guard lock(impl_->mutex);
    // Also answers for routes that have been held but never given a handler.
    impl_->fallback = std::move(handler);
}

void FakeService::dropConnection(std::string method, std::string path) {
    reply(std::move(method), std::move(path),
          [](const RecordedRequest&) { return FakeReply::dropped(); });
}

void FakeService::hold(std::string method, std::string path) {
    std::lock_guard lock(impl_->mutex);
    // Creates the route if there is none, so a path can be held before its reply is set. Requests
    // already past the check are not affected.
    impl_->routes[routeKey(method, path)].held = true;
}

void FakeService::release(std::string method, std::string path) {
    {
        std::lock_guard lock(impl_->mutex);
        // Searches instead of indexing, so releasing an unknown route does not add one.
        if (auto it = impl_->routes.find(routeKey(method, path)); it != impl_->routes.end()) {
            it->second.held = false;
        }
    }
    impl_->released.notify_all();
}

// Lets a test find out that a request has arrived and is parked before it goes on.
std::size_t FakeService::waiting(std::string_view method, std::string_view path) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->routes.find(routeKey(method, path));
    return it == impl_->routes.end() ? 0 : it->second.waiting;
}

std::vector<RecordedRequest> FakeService::requests(std::string_view method,
                                                   std::string_view path) const {
    // Copies, in order of arrival, so the caller can read them while the server records more. The
    // path is compared without its query.
    std::vector<RecordedRequest> matching;
    std::lock_guard lock(impl_->mutex);
    for (const RecordedRequest& r : impl_->recorded) {
        if (r.method == method && r.path == path) matching.push_back(r);
    }
    return matching;
}

std::size_t FakeService::requestCount() const {
    // Counts every recorded request, including held ones and those answered with 404.
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded.size();
}

RecordedRequest FakeService::lastRequest() const {
    std::lock_guard lock(impl_->mutex);
    // With nothing recorded yet this is an empty record, not an error.
    return impl_->recorded.empty() ? RecordedRequest{} : impl_->recorded.back();
}

}  // namespace testing
