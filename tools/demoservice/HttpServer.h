#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/demoservice/BodyBudget.h"
#include "tools/demoservice/ConnectionLimits.h"

namespace demoservice {

// cpp-httplib's request parsing and routing behind a connection layer of our own: one thread
// waits on every connection that has no whole request yet (new, kept alive, slow, or still
// sending its body), and only a whole request, head and body, reaches a worker. A slow or idle
// client costs one connection, never a worker; every request runs against deadlines, a body
// against a minimum rate; a full queue is answered with 503 at once. Handlers are registered on
// the base class as usual.
class HttpServer final : public httplib::Server {
public:
    using Clock = std::chrono::steady_clock;

    using Limits = ConnectionLimits;
    // The largest body a request to the path (percent-decoded, without the query) may carry;
    // called on the connection threads.
    using BodyLimit = std::function<std::size_t(std::string_view method, std::string_view path)>;

    // `refusalBody` gives the body of the replies the connection layer writes itself (503 when
    // the queue is full, 431 for an oversized head).
    HttpServer(Limits limits, std::function<std::string(int status)> refusalBody);
    ~HttpServer() override;
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Without it every path takes the limits' `maxBodyBytes`; a longer one is capped to it.
    void setBodyLimit(BodyLimit limit) { bodyLimit_ = std::move(limit); }

    // Listens on host:port (0: a free port); the port. Connections wait in the listen queue
    // until start(). Throws std::runtime_error when the address cannot be taken.
    int bindTo(const std::string& host, int port);
    void start();
    // Stops accepting, closes every connection and waits for the workers. Idempotent.
    void close();

    const Limits& limits() const { return limits_; }

private:
    struct Connection;
    using ConnectionPtr = std::unique_ptr<Connection>;

    enum class Progress { Waiting, Complete, Finished };

    void pollLoop();
    void acceptAll(Clock::time_point now);
    bool makeRoom();
    // Takes what arrived and moves the request on: Waiting for more, Complete (head and body
    // are in) or Finished (closed, refused or drained to the end).
    Progress readArrived(Connection& connection, Clock::time_point now);
    // Reads the head's framing once it is whole, then the body as far as it arrived.
    Progress advance(Connection& connection, Clock::time_point now);
    std::size_t bodyLimitOf(std::string_view head) const;
    void dispatch(ConnectionPtr connection);
    void refuse(Connection& connection, int status);
    // Answers with `status`, then reads away what the client still sends (for a while) so
    // that closing does not reset the answer away.
    void refuseAndDrain(Connection& connection, int status, Clock::time_point now);

    void workLoop();
    void serve(ConnectionPtr connection);
    void handBack(ConnectionPtr connection);
    void wake();

    const Limits limits_;
    const std::function<std::string(int)> refusalBody_;
    BodyLimit bodyLimit_;
    BodyBudget bodyBudget_;
    int listener_ = -1;
    int wakeFd_ = -1;
    std::size_t maxOpen_ = 0;
    std::atomic<bool> running_{false};
    std::atomic<std::size_t> openConnections_{0};

    std::thread poller_;
    std::vector<ConnectionPtr> waiting_;  // the poller's own

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<ConnectionPtr> queue_;
    std::vector<ConnectionPtr> returned_;  // from the workers, for the poller
    // Sockets a worker is serving: a connection handed on may be taken by another worker before
    // the first one is done, so the same socket may be counted twice.
    std::multiset<int> busy_;
    std::vector<std::thread> workers_;
};

}  // namespace demoservice
