#include "tools/demoservice/HttpServer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "testing/LoopbackSocket.h"

namespace demoservice {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A client socket driven by hand: partial heads, dripped bytes, idle connections.
class RawConnection {
public:
    // `from`: the loopback address the connection comes from; `receiveBuffer`: the socket's
    // (the system's own when 0).
    explicit RawConnection(int port, const char* from = "127.0.0.1", int receiveBuffer = 0)
        : fd_(testing::connectToLoopback(port, from, receiveBuffer)) {}
    ~RawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    int localPort() const {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

    // Reads whatever arrives within `wait`; false once the service closed the connection.
    bool receiveFor(std::chrono::milliseconds wait) {
        const auto until = Clock::now() + wait;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left <= 0ms) return true;
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return true;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            received_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // Sends `drip` one byte at a time, each after a pause of `pause` spent waiting on the
    // socket, until the service closes the connection or `limit` passes; whether it closed.
    bool dripUntilClosed(const std::string& drip, std::chrono::milliseconds pause,
                         std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        for (std::size_t i = 0; Clock::now() < until; ++i) {
            if (!receiveFor(pause)) return true;
            if (!send(std::string(1, drip[i % drip.size()]))) return true;
        }
        return false;
    }

    // Sends the head of a POST of `length` bytes that asks before sending its body, and reads
    // until the service says to go on; false once it closed the connection instead.
    bool askToSendBody(std::size_t length) {
        if (!send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(length) +
                  "\r\nExpect: 100-continue\r\n\r\n")) {
            return false;
        }
        while (received_.find("100 Continue") == std::string::npos) {
            if (!receiveFor(100ms)) return false;
        }
        return true;
    }

    // Reads until the head of a reply and `bodyBytes` of its body are in; false when the
    // connection closed first or `limit` passed.
    bool receiveHeadAnd(std::size_t bodyBytes, std::chrono::milliseconds limit = 5s) {
        for (const auto until = Clock::now() + limit; Clock::now() < until;) {
            const auto end = received_.find("\r\n\r\n");
            if (end != std::string::npos && received_.size() >= end + 4 + bodyBytes) return true;
            if (!receiveFor(10ms)) break;
        }
        const auto end = received_.find("\r\n\r\n");
        return end != std::string::npos && received_.size() >= end + 4 + bodyBytes;
    }

    // Waits, reading nothing, until the service resets the connection; false when `limit`
    // passed first.
    bool waitUntilReset(std::chrono::milliseconds limit) {
        for (const auto until = Clock::now() + limit; Clock::now() < until;) {
            pollfd entry{fd_, POLLRDHUP, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (::poll(&entry, 1, static_cast<int>(std::max(left, 1ms).count())) > 0 &&
                (entry.revents & (POLLERR | POLLHUP)) != 0) {
                return true;
            }
        }
        return false;
    }

    // Reads a reply of `bodyBytes` at `bytesPerSecond` on average since the call, never
    // faster; false when the connection closed or `limit` passed first.
    bool readPaced(std::size_t bodyBytes, std::size_t bytesPerSecond,
                   std::chrono::milliseconds limit) {
        const auto start = Clock::now();
        const std::size_t before = received_.size();
        for (const auto until = start + limit; Clock::now() < until;) {
            const auto end = received_.find("\r\n\r\n");
            if (end != std::string::npos && received_.size() >= end + 4 + bodyBytes) return true;
            const auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            const auto allowed = static_cast<std::size_t>(elapsed * bytesPerSecond);
            const std::size_t taken = received_.size() - before;
            if (allowed <= taken) {
                // Until the next 4 KB are due, watching for a reset meanwhile.
                const auto due = std::chrono::duration<double>(static_cast<double>(taken + 4096) /
                                                               static_cast<double>(bytesPerSecond));
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
                    start + std::chrono::duration_cast<Clock::duration>(due) - Clock::now());
                pollfd entry{fd_, POLLRDHUP, 0};
                if (::poll(&entry, 1, static_cast<int>(std::max(wait, 1ms).count())) > 0 &&
                    (entry.revents & (POLLERR | POLLHUP)) != 0) {
                    return false;
                }
                continue;
            }
            char buffer[64 * 1024];
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, 100) <= 0) continue;
            const ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, allowed - taken), 0);
            if (n <= 0) return false;
            received_.append(buffer, static_cast<std::size_t>(n));
        }
        return false;
    }

    // Reads until `total` bytes are in or `done` holds of what came, taking no byte past
    // `total`; false once the service closed the connection or `until` passed first.
    template <typename Done>
    bool receiveUpTo(std::size_t total, const Done& done, Clock::time_point until) {
        while (received_.size() < total && !done(received_)) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return false;
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, static_cast<int>(left)) <= 0) continue;
            char buffer[64 * 1024];
            const ssize_t n =
                ::recv(fd_, buffer, std::min(sizeof buffer, total - received_.size()), 0);
            if (n <= 0) return false;
            received_.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    const std::string& received() const { return received_; }
    // What came and waits unread in this side's kernel.
    std::size_t waitingUnread() const {
        int waiting = 0;
        return ::ioctl(fd_, SIOCINQ, &waiting) == 0 ? static_cast<std::size_t>(waiting) : 0;
    }

private:
    int fd_;
    std::string received_;
};

// The connections of `all` the service closes within `limit`, waiting until `expected` of
// them are closed: connections read in any order, a test counts those refused.
std::vector<RawConnection*> closedOf(const std::vector<std::unique_ptr<RawConnection>>& all,
                                     std::size_t expected, std::chrono::milliseconds limit = 10s) {
    std::vector<RawConnection*> closed;
    std::vector<bool> open(all.size(), true);
    for (const auto until = Clock::now() + limit;
         closed.size() < expected && Clock::now() < until;) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (open[i] && !all[i]->receiveFor(5ms)) {
                open[i] = false;
                closed.push_back(all[i].get());
            }
        }
    }
    return closed;
}

// The service's end of the connection from `clientPort` to its `port`, among this process's
// descriptors (the service runs in the test's process); -1 when there is none.
int serviceEndOf(int port, int clientPort) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localLength = sizeof local;
        socklen_t peerLength = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 &&
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 &&
            local.sin_family == AF_INET && ntohs(local.sin_port) == port &&
            ntohs(peer.sin_port) == clientPort) {
            return fd;
        }
    }
    return -1;
}

// What the descriptor names ("socket:[inode]"), empty once it is closed: a socket whose peer
// reset it has no peer address left to find it by.
std::string descriptorTarget(int fd) {
    std::error_code closed;
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), closed).string();
}

// How many whole replies of `bodyBytes` each `received` holds, one after the other.
std::size_t wholeReplies(const std::string& received, std::size_t bodyBytes) {
    std::size_t whole = 0;
    for (std::size_t start = 0;; ++whole) {
        const std::size_t headEnd = received.substr(start, 4096).find("\r\n\r\n");
        if (headEnd == std::string::npos) return whole;
        start += headEnd + 4 + bodyBytes;
        if (received.size() < start) return whole;
    }
}

// A body starting "user=N&" is paid by user N; any other by the share of those naming nobody.
std::optional<BodyBudget::Payer> payerNamedFirst(std::string_view, std::string_view body, bool) {
    std::optional<BodyBudget::Payer> payer;
    if (body.starts_with("user=") && body.find('&') != std::string_view::npos) {
        payer = std::stoull(std::string(body.substr(5, body.find('&') - 5)));
    }
    return payer;
}

class HttpServerTest : public ::testing::Test {
protected:
    static constexpr std::size_t kLargeReply = 8 * 1024 * 1024;
    static char largeByte(std::size_t offset) { return static_cast<char>('a' + offset / 7 % 26); }

    // Deadlines far beyond the test: only what a test sets cuts a connection.
    static ConnectionLimits patient() {
        ConnectionLimits limits;
        limits.headerTimeout = 60s;
        limits.requestTimeout = 60s;
        limits.readTimeout = 60s;
        limits.keepAliveTimeout = 60s;
        limits.bodyGrace = 60s;
        limits.liveBodyGrace = 60s;
        limits.newConnectionGrace = 60s;
        // The tests' bodies are small; the room for small ones has its own test.
        limits.smallBodyBytes = 0;
        return limits;
    }

    // `replyClock`: what replies' readers are measured by, the steady clock when none.
    void start(ConnectionLimits limits, HttpServer::BodyLimit bodyLimit = {},
               HttpServer::BodyPayer payer = {}, const sys::Clock* replyClock = nullptr) {
        server_ = std::make_unique<HttpServer>(
            limits, [](int status) { return "refused " + std::to_string(status); });
        if (replyClock) server_->setReplyClock(*replyClock);
        if (bodyLimit) server_->setBodyLimit(std::move(bodyLimit));
        if (payer) server_->setBodyPayer(std::move(payer));
        server_->setCutLog(
            [this](std::string_view method, std::string_view path, std::string_view why) {
                std::lock_guard lock(cutsMutex_);
                cuts_.push_back(std::string(method) + " " + std::string(path) + ": " +
                                std::string(why));
            });
        server_->Get("/ping", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("pong", "text/plain");
        });
        // kLargeReply bytes made a piece at a time, each byte telling its offset.
        // The same bytes as bytes that never change under their key, counting what is read.
        server_->Get("/unchanging", [this](const httplib::Request&, httplib::Response& res) {
            HttpServer::streamBody(
                res, kLargeReply, "application/octet-stream",
                [this](std::size_t offset, std::span<char> into) {
                    for (std::size_t i = 0; i < into.size(); ++i) into[i] = largeByte(offset + i);
                    unchangingRead_ += into.size();
                    return true;
                },
                /*unchangingKey=*/7);
        });
        server_->Get("/large", [](const httplib::Request&, httplib::Response& res) {
            HttpServer::streamBody(res, kLargeReply, "application/octet-stream",
                                   [](std::size_t offset, std::span<char> into) {
                                       for (std::size_t i = 0; i < into.size(); ++i) {
                                           into[i] = largeByte(offset + i);
                                       }
                                       return true;
                                   });
        });
        // The same bytes lying in a file after a prefix of its own; and a file holding half.
        for (const auto& served : {std::pair{"/file", &file_}, {"/short-file", &shortFile_}}) {
            server_->Get(served.first,
                         [file = served.second](const httplib::Request&, httplib::Response& res) {
                             if (!*file) return;
                             const int fd = (*file)->fd;
                             HttpServer::streamBody(
                                 res, kLargeReply, "application/octet-stream",
                                 [fd](std::size_t offset, std::span<char> into) {
                                     return ::pread(fd, into.data(), into.size(),
                                                    static_cast<off_t>(kFilePrefix + offset)) ==
                                            static_cast<ssize_t>(into.size());
                                 },
                                 std::nullopt,
                                 HttpServer::BodyFile{std::make_shared<const sys::FileDescriptor>(
                                                          ::fcntl(fd, F_DUPFD_CLOEXEC, 0)),
                                                      kFilePrefix});
                         });
        }
        server_->Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "text/plain");
        });
        // Holds its worker until the test lets it go.
        server_->Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(holdMutex_);
            holding_ = true;
            holdChanged_.notify_all();
            holdChanged_.wait(lock, [this] { return released_; });
            res.set_content("held", "text/plain");
        });
        port_ = server_->bindTo("127.0.0.1", 0);
        server_->start();
    }

    // Replies' readers measured against `bytesPerSecond` on the test's reply clock, looked at
    // often; nothing else cuts a connection.
    void startOnTheReplyClock(std::chrono::milliseconds grace, std::size_t bytesPerSecond) {
        ConnectionLimits limits = patient();
        limits.replyGrace = grace;
        limits.replyCheckInterval = 5ms;
        limits.minReplyBytesPerSecond = bytesPerSecond;
        start(limits, {}, {}, &replyClock_);
    }

    // A normal client that gives up after a second.
    httplib::Client client() const {
        httplib::Client client("127.0.0.1", port_);
        client.set_connection_timeout(1s);
        client.set_read_timeout(1s);
        client.set_write_timeout(1s);
        client.set_keep_alive(true);
        return client;
    }

    // Lets held handlers go, then stops the server while what its threads use still stands.
    void TearDown() override {
        release();
        server_.reset();
    }

    bool waitUntilHeld() {
        std::unique_lock lock(holdMutex_);
        return holdChanged_.wait_for(lock, 60s, [this] { return holding_; });
    }
    void release() {
        std::lock_guard lock(holdMutex_);
        released_ = true;
        holdChanged_.notify_all();
    }

    // A payer that holds the connection thread reading a body starting "stall=N&" until the
    // N-th stall is let go (or the test ends).
    HttpServer::BodyPayer stallingPayer() {
        return [this](std::string_view, std::string_view body,
                      bool) -> std::optional<BodyBudget::Payer> {
            if (body.starts_with("stall=") && body.find('&') != std::string_view::npos) {
                const int stall = std::stoi(std::string(body.substr(6, body.find('&') - 6)));
                std::unique_lock lock(holdMutex_);
                ++stalled_;
                holdChanged_.notify_all();
                holdChanged_.wait(lock, [&] { return released_ || stallsLetGo_ >= stall; });
            }
            return std::nullopt;
        };
    }
    bool waitUntilStalled(int stalls) {
        std::unique_lock lock(holdMutex_);
        return holdChanged_.wait_for(lock, 60s, [&] { return stalled_ >= stalls; });
    }
    // Holds both of the service's threads, each in an upload it stalls; the connections that
    // hold them.
    std::vector<std::unique_ptr<RawConnection>> holdBothThreads() {
        std::vector<std::unique_ptr<RawConnection>> held;
        for (int stall = 1; stall <= 2; ++stall) {
            held.push_back(std::make_unique<RawConnection>(port_));
            EXPECT_TRUE(held.back()->send(
                "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\nstall=" +
                std::to_string(stall) + "&"));
            EXPECT_TRUE(waitUntilStalled(stall));
        }
        return held;
    }
    void letGo(int stall) {
        std::lock_guard lock(holdMutex_);
        stallsLetGo_ = stall;
        holdChanged_.notify_all();
    }

    // A reader of `replies` replies of kLargeReply taking them at `bytesPerSecond` of the
    // reply clock.
    struct PacedReader {
        RawConnection* connection;
        std::size_t bytesPerSecond;
        std::size_t replies = 1;
    };
    // Moves the reply clock on by `step` at a time, each reader taking what its rate allows by
    // then (waiting for those bytes, not for time), until each has its replies whole; whether
    // they all did before one was closed.
    bool readAgainstTheClock(const std::vector<PacedReader>& readers, double step) {
        const double start = replyClock_.now();
        const auto until = Clock::now() + 120s;  // a bound, should the bytes never come
        std::vector<bool> reading(readers.size(), true);
        while (std::find(reading.begin(), reading.end(), true) != reading.end()) {
            replyClock_.advance(step);
            for (std::size_t i = 0; i < readers.size(); ++i) {
                if (!reading[i]) continue;
                const PacedReader& reader = readers[i];
                const auto due = static_cast<std::size_t>(
                    (replyClock_.now() - start) * static_cast<double>(reader.bytesPerSecond));
                const auto whole = [&](const std::string& received) {
                    return wholeReplies(received, kLargeReply) >= reader.replies;
                };
                if (!reader.connection->receiveUpTo(due, whole, until)) return false;
                reading[i] = !whole(reader.connection->received());
            }
        }
        return true;
    }

    // The bytes of `replies` replies of kLargeReply in `received` that are not where they belong.
    static std::size_t misplacedBytes(const std::string& received, std::size_t replies) {
        std::size_t misplaced = 0;
        std::size_t start = 0;
        for (std::size_t reply = 0; reply < replies; ++reply) {
            const std::size_t body = received.find("\r\n\r\n", start) + 4;
            for (std::size_t i = 0; i < kLargeReply; ++i) {
                misplaced += received[body + i] != largeByte(i);
            }
            start = body + kLargeReply;
        }
        return misplaced;
    }

    // Patient limits under which replies hold two pieces of 64 KB at most, all of them.
    static ConnectionLimits twoPiecesHeldAtMost() {
        ConnectionLimits limits = patient();
        limits.replyGrace = 60s;
        limits.replyPieceBytes = 64 * 1024;
        limits.maxHeldReplyBytes = 2 * limits.replyPieceBytes;
        return limits;
    }
    using Readers = std::vector<std::unique_ptr<RawConnection>>;
    // Eight connections with a receive window of `window` bytes, each having asked for `path`.
    Readers eightReadersOf(const char* path, int window) {
        Readers readers;
        for (int i = 0; i < 8; ++i) {
            readers.push_back(std::make_unique<RawConnection>(port_, "127.0.0.1", window));
            EXPECT_TRUE(
                readers.back()->send(std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\n\r\n"));
        }
        return readers;
    }
    // Each reader takes its kLargeReply at once, on a thread of its own; each must be whole and
    // every byte in its place.
    static void readEachWhole(const Readers& readers) {
        {
            std::vector<std::jthread> reading;
            for (const auto& reader : readers) {
                reading.emplace_back([&reader] { reader->receiveHeadAnd(kLargeReply, 60s); });
            }
        }
        for (const auto& reader : readers) {
            ASSERT_EQ(wholeReplies(reader->received(), kLargeReply), 1u)
                << reader->received().size() << " bytes";
            EXPECT_EQ(misplacedBytes(reader->received(), 1), 0u);
        }
    }

    // A file in memory holding kFilePrefix bytes, then the first `bodyBytes` of /large's body.
    struct MemoryFile {
        explicit MemoryFile(std::size_t bodyBytes) : fd(::memfd_create("body", MFD_CLOEXEC)) {
            std::string bytes(kFilePrefix, '#');
            for (std::size_t i = 0; i < bodyBytes; ++i) bytes += largeByte(i);
            EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        }
        ~MemoryFile() { ::close(fd); }
        MemoryFile(const MemoryFile&) = delete;
        MemoryFile& operator=(const MemoryFile&) = delete;
        const int fd;
    };
    static constexpr std::size_t kFilePrefix = 100;

    // The cuts the service logged so far.
    std::vector<std::string> cuts() {
        std::lock_guard lock(cutsMutex_);
        return cuts_;
    }

    // What replies' readers are measured by: the tests move it on as their readers read.
    sys::ManualClock replyClock_;
    std::atomic<std::size_t> unchangingRead_ = 0;
    // Made by the tests that ask for them, before start().
    std::optional<MemoryFile> file_;
    std::optional<MemoryFile> shortFile_;
    int port_ = 0;
    std::mutex cutsMutex_;
    std::vector<std::string> cuts_;
    std::mutex holdMutex_;
    std::condition_variable holdChanged_;
    bool holding_ = false;
    bool released_ = false;
    int stalled_ = 0;
    int stallsLetGo_ = 0;
    // Last, so that it stops first: its threads use the clock, the cut log and the holds above.
    std::unique_ptr<HttpServer> server_;
};

TEST_F(HttpServerTest, SlowAndIdleClientsLeaveTheWorkersToOthers) {
    ConnectionLimits limits = patient();  // the slow clients stay for the whole test
    limits.workers = 2;
    start(limits);

    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port_));
        ASSERT_TRUE(slow.back()->send("GET /ping HTTP/1.1\r\nHost: x\r\nX-Slow: "));
        // A whole head whose body has only begun to arrive.
        slow.push_back(std::make_unique<RawConnection>(port_));
        ASSERT_TRUE(
            slow.back()->send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\nx"));
    }
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 1000; ++i) {
        idle.push_back(std::make_unique<RawConnection>(port_));
        ASSERT_TRUE(idle.back()->connected());
    }

    httplib::Client normal = client();
    for (int i = 0; i < 3; ++i) {  // the same kept-alive connection
        const auto reply = normal.Get("/ping");
        ASSERT_TRUE(reply) << "request " << i << ": " << httplib::to_string(reply.error());
        EXPECT_EQ(reply->body, "pong");
    }
    EXPECT_TRUE(client().Post("/echo", "hello", "text/plain"));
    for (auto& connection : slow) EXPECT_TRUE(connection->receiveFor(0ms)) << "still open";
}

// A handler makes its reply and is free: the connection writes it as its reader takes it. Each
// worker once wrote its reply itself, for as long as its reader took, so as many slow readers
// as workers held every request up.
TEST_F(HttpServerTest, SlowReadersOfLargeRepliesLeaveTheWorkersToOthers) {
    ConnectionLimits limits = patient();  // the slow readers stay for the whole test
    limits.replyGrace = 60s;
    limits.workers = 2;
    start(limits);

    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 8; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port_, "127.0.0.1", 4096));
        ASSERT_TRUE(slow.back()->send("GET /large HTTP/1.1\r\nHost: x\r\n\r\n"));
        ASSERT_TRUE(slow.back()->receiveHeadAnd(1024)) << slow.back()->received();
    }
    httplib::Client normal = client();
    for (int i = 0; i < 3; ++i) {
        const auto reply = normal.Get("/ping");
        ASSERT_TRUE(reply) << "request " << i << ": " << httplib::to_string(reply.error());
        EXPECT_EQ(reply->body, "pong");
    }
    // A slow reader that reads on gets the whole reply, every byte in its place.
    RawConnection& reader = *slow.front();
    ASSERT_TRUE(reader.receiveHeadAnd(kLargeReply, 30s));
    const std::string& received = reader.received();
    EXPECT_NE(received.find("Content-Length: " + std::to_string(kLargeReply)), std::string::npos);
    const std::size_t body = received.find("\r\n\r\n") + 4;
    ASSERT_EQ(received.size() - body, kLargeReply);
    std::size_t misplaced = 0;
    for (std::size_t i = 0; i < kLargeReply; ++i) misplaced += received[body + i] != largeByte(i);
    EXPECT_EQ(misplaced, 0u);
    // Its connection serves its next request.
    ASSERT_TRUE(reader.send("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(reader.receiveFor(200ms));
    EXPECT_TRUE(reader.received().ends_with("pong"))
        << reader.received().substr(body + kLargeReply);
}

// A reader must take the reply at the floor rate: one that stops, or reads below it, falls
// behind the floor's clock and is reset, the reset logged with why; one that reads on, or
// pauses within its lead, is not.
TEST_F(HttpServerTest, AReaderSlowerThanTheFloorRateIsCutAndLogged) {
    ConnectionLimits limits = patient();
    limits.replyGrace = 300ms;
    limits.replyCheckInterval = 50ms;
    limits.minReplyBytesPerSecond = 256 * 1024;
    start(limits);

    RawConnection stalled(port_, "127.0.0.1", 4096);
    ASSERT_TRUE(stalled.send("GET /large HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(stalled.receiveHeadAnd(1024));
    RawConnection slow(port_, "127.0.0.1", 16 * 1024);
    ASSERT_TRUE(slow.send("GET /large HTTP/1.1\r\nHost: x\r\n\r\n"));
    RawConnection reading(port_);
    ASSERT_TRUE(reading.send("GET /large HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(reading.receiveHeadAnd(kLargeReply, 10s)) << "a reader at a live rate";

    // A reader that took the first megabyte fast may pause for less than its lead (512 KB at
    // 256 KB/s: 2 s): what a steady reader takes shows in bursts.
    RawConnection pausing(port_, "127.0.0.1", 16 * 1024);
    ASSERT_TRUE(pausing.send("GET /large HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(pausing.receiveHeadAnd(1024 * 1024, 10s));
    EXPECT_FALSE(pausing.waitUntilReset(1s));
    EXPECT_TRUE(pausing.receiveHeadAnd(kLargeReply, 10s)) << "a pause within its lead";

    // Without reading on, the stalled reader is cut: reset, so that the reply's bytes the
    // kernel holds for it go as well.
    EXPECT_TRUE(stalled.waitUntilReset(10s));
    EXPECT_FALSE(slow.readPaced(kLargeReply, 64 * 1024, 10s)) << "a reader at a quarter of it";
    const auto logged = cuts();
    ASSERT_EQ(logged.size(), 2u);
    for (const std::string& cut : logged) {
        EXPECT_TRUE(
            cut.starts_with("GET /large: reply reset: its reader fell behind 262144 B/s, "
                            "having taken "))
            << cut;
    }
}

// The floor was once checked against a deadline fixed at the last send: a reader above the floor
// draining the megabytes the kernel held did not wake the loop in time and was reset, however
// fast it read. Readers at 1.5 and 4 times the floor, through a small receive buffer, take a
// reply many times larger than what the kernel holds, on a reply clock that moves only as
// they read.
TEST_F(HttpServerTest, ReadersAboveTheFloorRateTakeTheWholeReply) {
    startOnTheReplyClock(1s, 64 * 1024);

    std::vector<std::unique_ptr<RawConnection>> connections;
    std::vector<PacedReader> readers;
    for (const std::size_t rate : {96 * 1024, 256 * 1024}) {
        connections.push_back(std::make_unique<RawConnection>(port_, "127.0.0.1", 16 * 1024));
        ASSERT_TRUE(connections.back()->send("GET /large HTTP/1.1\r\nHost: x\r\n\r\n"));
        readers.push_back({connections.back().get(), rate});
    }
    EXPECT_TRUE(readAgainstTheClock(readers, 0.25));
    for (const PacedReader& reader : readers) {
        EXPECT_EQ(wholeReplies(reader.connection->received(), kLargeReply), 1u)
            << reader.bytesPerSecond << " B/s: cut after " << reader.connection->received().size()
            << " bytes";
    }
    EXPECT_TRUE(cuts().empty()) << cuts().front();
}

// A reply pipelined behind a large one starts while the kernel still holds the first one's
// tail. Counted from its own first byte, its reader seemed to take nothing while it drained
// that tail, and was reset, the first reply's tail lost with it. Counted over the connection,
// a reader above the floor takes both whole. Its small receive buffer leaves the tail in the
// service's socket, where the kernel holds it unsent.
TEST_F(HttpServerTest, AReplyPipelinedBehindALargeOneKeepsAReaderAboveTheFloor) {
    startOnTheReplyClock(250ms, 16 * 1024);

    RawConnection pipelining(port_, "127.0.0.1", 16 * 1024);
    ASSERT_TRUE(
        pipelining.send("GET /large HTTP/1.1\r\nHost: x\r\n\r\n"
                        "GET /large HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_TRUE(readAgainstTheClock({{&pipelining, 32 * 1024, 2}}, 0.125));
    ASSERT_EQ(wholeReplies(pipelining.received(), kLargeReply), 2u)
        << "cut after " << pipelining.received().size() << " bytes";
    EXPECT_EQ(misplacedBytes(pipelining.received(), 2), 0u);
    EXPECT_TRUE(cuts().empty()) << cuts().front();
}

// What the kernel holds of a connection's replies is bounded as their pieces are: a reader that
// stops leaves at most the connection's send buffer in the service's socket. The kernel's own
// tuning once grew it to megabytes a connection, outside every budget, and a thousand slow
// readers took the machine's TCP memory to its limit.
TEST_F(HttpServerTest, AReaderThatStopsLeavesAtMostItsSendBufferInTheKernel) {
    ConnectionLimits limits = patient();
    limits.replyGrace = 60s;
    limits.kernelSendBytes = 128 * 1024;
    limits.grownKernelSendBytes = 0;  // reading the head, it took all: a buffer may not grow
    start(limits);

    RawConnection stopped(port_);
    ASSERT_TRUE(stopped.send("GET /large HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(stopped.receiveHeadAnd(0));
    const int serviceEnd = serviceEndOf(port_, stopped.localPort());
    ASSERT_GE(serviceEnd, 0);
    // The service sends until its socket takes no more.
    for (const auto until = Clock::now() + 10s; Clock::now() < until;) {
        pollfd entry{serviceEnd, POLLOUT, 0};
        if (::poll(&entry, 1, 0) == 0) break;
        std::this_thread::yield();
    }
    pollfd entry{serviceEnd, POLLOUT, 0};
    ASSERT_EQ(::poll(&entry, 1, 0), 0) << "the service's socket still takes bytes";
    int unsent = 0;
    ASSERT_EQ(::ioctl(serviceEnd, SIOCOUTQ, &unsent), 0);
    // The kernel fills the packet it began past the buffer's size, one at most.
    constexpr std::size_t kLoopbackPacket = 64 * 1024;
    EXPECT_LE(static_cast<std::size_t>(unsent), limits.kernelSendBytes + kLoopbackPacket);

    // A reader that reads on takes it all, every byte in its place.
    ASSERT_TRUE(stopped.receiveHeadAnd(kLargeReply, 30s));
    EXPECT_EQ(misplacedBytes(stopped.received(), 1), 0u);
}

// Readers that drain their sockets get larger buffers (a wake-up for each 256 KB costs a fast
// reader CPU the kernel's own tuning spared it), but together the buffers grow by
// no more than their budget, and each is back to its size once its connection idles.
TEST_F(HttpServerTest, ReadersThatKeepUpGrowTheirSendBuffersWithinABudget) {
    ConnectionLimits limits = patient();
    limits.replyGrace = 60s;
    limits.kernelSendBytes = 128 * 1024;
    limits.maxKernelSendBytes = 1024 * 1024;
    limits.grownKernelSendBytes = 1024 * 1024;
    start(limits);
    file_.emplace(kLargeReply);

    // Replies from memory and from a file alike.
    for (const char* path : {"/large", "/file"}) {
        SCOPED_TRACE(path);
        const Readers readers = eightReadersOf(path, 0);
        for (auto& reader : readers) ASSERT_TRUE(reader->receiveHeadAnd(0)) << reader->received();
        std::vector<int> serviceEnds;
        for (auto& reader : readers)
            serviceEnds.push_back(serviceEndOf(port_, reader->localPort()));
        ASSERT_EQ(std::count(serviceEnds.begin(), serviceEnds.end(), -1), 0);
        const auto kernelBuffer = [](int fd) {
            int size = 0;
            socklen_t length = sizeof size;
            ::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, &length);
            return static_cast<std::size_t>(size);
        };
        std::atomic<bool> reading = true;
        std::size_t mostTogether = 0;
        std::size_t largest = 0;
        std::jthread watching([&] {
            const auto look = [&] {
                std::vector<std::size_t> sizes;
                for (const int fd : serviceEnds) sizes.push_back(kernelBuffer(fd));
                return sizes;
            };
            while (reading) {
                // Counted only when nothing changed while the buffers were looked at one by one: a
                // buffer given back and another grown meanwhile would be counted both.
                const std::vector<std::size_t> sizes = look();
                if (sizes != look()) continue;
                largest = std::max(largest, *std::max_element(sizes.begin(), sizes.end()));
                mostTogether = std::max(
                    mostTogether, std::accumulate(sizes.begin(), sizes.end(), std::size_t{0}));
            }
        });
        readEachWhole(readers);
        reading = false;
        watching.join();
        // Each connection answers its next request, then idles: each buffer is back to its size.
        for (auto& reader : readers) {
            ASSERT_TRUE(reader->send("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n"));
            while (!reader->received().ends_with("pong")) ASSERT_TRUE(reader->receiveFor(10ms));
        }
        EXPECT_GT(largest, limits.kernelSendBytes) << "no buffer grew";
        EXPECT_LE(largest, limits.maxKernelSendBytes);
        EXPECT_LE(mostTogether,
                  serviceEnds.size() * limits.kernelSendBytes + limits.grownKernelSendBytes);
        const auto allBack = [&] {
            return std::all_of(serviceEnds.begin(), serviceEnds.end(),
                               [&](int fd) { return kernelBuffer(fd) == limits.kernelSendBytes; });
        };
        for (const auto until = Clock::now() + 10s; !allBack() && Clock::now() < until;) {
            std::this_thread::yield();
        }
        for (const int fd : serviceEnds) EXPECT_EQ(kernelBuffer(fd), limits.kernelSendBytes);
        EXPECT_EQ(server_->grownSendBytes(), 0u);
    }
}

// What a buffer grew stays booked while the kernel holds the bytes sent into it. A reply whose
// reader stops near its end goes to the kernel whole and its buffer is set back, but the kernel
// keeps its tail until the reader takes it, after the service is done with the connection too.
// The growth went back as the reply was out, to other readers meanwhile (300 readers stopped
// with 1.5 MB unread held 176 MB in their send queues against 137 MB booked), and a closed
// socket kept its tail uncounted for 45 s and more. Once its reader takes the tail, the socket
// closes and the growth goes back; a reader that stays stopped is reset once its lead is spent.
TEST_F(HttpServerTest, AGrownBufferStaysBookedUntilTheKernelLetsItsTailGo) {
    ConnectionLimits limits = patient();
    limits.workers = 1;  // two threads, both held while a reader drains its socket
    limits.replyGrace = 1s;
    limits.replyCheckInterval = 5ms;
    limits.minReplyBytesPerSecond = 16 * 1024;
    // Grown to eight times its own size. What the kernel holds past the own size when the reply
    // is out depends on where the writer woke: 40-165 KB with a buffer grown to a quarter MB on
    // two cores, which can fall below the packet of slack the checks allow; 210-380 KB here.
    limits.kernelSendBytes = 64 * 1024;
    limits.maxKernelSendBytes = 512 * 1024;
    limits.grownKernelSendBytes = 512 * 1024;
    start(limits, {}, stallingPayer(), &replyClock_);
    constexpr std::size_t kLoopbackPacket = 64 * 1024;
    const std::size_t own = limits.kernelSendBytes;
    const auto bufferOf = [](int fd) {
        int size = 0;
        socklen_t length = sizeof size;
        ::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, &length);
        return static_cast<std::size_t>(size);
    };
    // Waits until the socket takes no more (or `out` holds). The deadline only bounds a hang:
    // passing it is a failure, never taken for a full socket.
    const auto fullOrOut = [](int fd, const auto& out) -> ::testing::AssertionResult {
        for (const auto until = Clock::now() + 60s; !out();) {
            pollfd entry{fd, POLLOUT, 0};
            if (::poll(&entry, 1, 0) == 0) return ::testing::AssertionSuccess();
            if (Clock::now() >= until) {
                return ::testing::AssertionFailure()
                       << "the service's socket neither filled nor took the whole reply within "
                          "60 s, a bound on a hang";
            }
            std::this_thread::yield();
        }
        return ::testing::AssertionSuccess();
    };
    struct Reader {
        std::unique_ptr<RawConnection> connection;
        int serviceEnd = -1;
        // What the service sent of the reply that did not come to the reader (its socket holds
        // it), past its own buffer.
        std::size_t heldPastOwn(std::size_t own) const {
            const std::size_t all = head() + kLargeReply;
            const std::size_t came = connection->received().size() + connection->waitingUnread();
            const std::size_t held = all - std::min(all, came);
            return held - std::min(held, own);
        }
        // Whether the service handed the whole reply, its connection's last, to the kernel: it
        // then shuts its end for writing.
        bool out() const {
            tcp_info info{};
            socklen_t length = sizeof info;
            ::getsockopt(serviceEnd, IPPROTO_TCP, TCP_INFO, &info, &length);
            return info.tcpi_state != TCP_ESTABLISHED;
        }
        std::size_t head() const { return connection->received().find("\r\n\r\n") + 4; }
        bool take(std::size_t bytes) {
            return connection->receiveUpTo(
                connection->received().size() + bytes, [](const std::string&) { return false; },
                Clock::now() + 30s);
        }
    };
    Readers stalls;
    int stalled = 0;
    // Grows the service's buffer for the reader whole: each time its socket is full, both of
    // the service's threads are held while the reader takes all the socket holds, so the thread
    // that comes back to the reply finds it drained, as a fast reader leaves it.
    const auto growWhole = [&](const Reader& reader) {
        for (std::size_t size; (size = bufferOf(reader.serviceEnd)) < limits.maxKernelSendBytes;) {
            ASSERT_TRUE(fullOrOut(reader.serviceEnd, [] { return false; }));
            for (int thread = 0; thread < 2; ++thread) {
                stalls.push_back(std::make_unique<RawConnection>(port_));
                ASSERT_TRUE(stalls.back()->send(
                    "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\nstall=" +
                    std::to_string(++stalled) + "&"));
                ASSERT_TRUE(waitUntilStalled(stalled));
            }
            while (SendBuffers::unsent(reader.serviceEnd) > 0) {
                ASSERT_TRUE(const_cast<Reader&>(reader).take(4096));
            }
            letGo(stalled);
            for (const auto until = Clock::now() + 10s;
                 bufferOf(reader.serviceEnd) == size && Clock::now() < until;) {
                std::this_thread::yield();
            }
            ASSERT_GT(bufferOf(reader.serviceEnd), size) << "not grown, drained";
        }
    };
    // A reader whose buffer grew whole stops, taking a little at a time only while the
    // service's socket is full, until the whole reply is in it: the reply's tail lies in a
    // buffer grown whole.
    const auto stopNearTheEnd = [&](const char* request) {
        // A small receive buffer of its own: the reply's tail stays in the service's socket.
        Reader reader{std::make_unique<RawConnection>(port_, "127.0.0.1", 16 * 1024)};
        EXPECT_TRUE(reader.connection->send(request));
        EXPECT_TRUE(reader.connection->receiveHeadAnd(0));
        reader.serviceEnd = serviceEndOf(port_, reader.connection->localPort());
        EXPECT_GE(reader.serviceEnd, 0);
        growWhole(reader);
        if (HasFailure()) return reader;
        for (;;) {
            const auto full = fullOrOut(reader.serviceEnd, [&] { return reader.out(); });
            if (!full) {
                ADD_FAILURE() << full.message();
                break;
            }
            if (reader.out()) break;
            if (!reader.take(32 * 1024)) {
                ADD_FAILURE() << "the reply stopped before it was out";
                break;
            }
        }
        return reader;
    };
    const std::string lastRequest = "GET /large HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

    // Its connection's last reply: the service is done with it once the reply is out.
    Reader stopping = stopNearTheEnd(lastRequest.c_str());
    ASSERT_FALSE(HasFailure());
    for (const auto until = Clock::now() + 30s;
         server_->lingeringConnections() == 0 &&
         serviceEndOf(port_, stopping.connection->localPort()) >= 0 && Clock::now() < until;) {
        std::this_thread::yield();
    }
    EXPECT_EQ(server_->lingeringConnections(), 1u) << "closed, its tail held in the kernel";
    EXPECT_GT(stopping.heldPastOwn(own), 64 * 1024u);
    EXPECT_GE(server_->grownSendBytes() + kLoopbackPacket, stopping.heldPastOwn(own))
        << "what the kernel holds past the buffer's own size is booked";

    // Another reader's buffer grows from what is left: what the kernel holds of both past
    // their own buffers is within the growth, and booked.
    Reader other{std::make_unique<RawConnection>(port_)};
    ASSERT_TRUE(other.connection->send("GET /large HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(other.connection->receiveHeadAnd(0));
    other.serviceEnd = serviceEndOf(port_, other.connection->localPort());
    ASSERT_GE(other.serviceEnd, 0);
    ASSERT_TRUE(other.take(4 * 1024 * 1024));
    ASSERT_TRUE(fullOrOut(other.serviceEnd, [] { return false; }));
    const std::size_t otherHeld = SendBuffers::unsent(other.serviceEnd);
    const std::size_t held = stopping.heldPastOwn(own) + otherHeld - std::min(otherHeld, own);
    EXPECT_LE(held, limits.grownKernelSendBytes + 2 * kLoopbackPacket);
    EXPECT_GE(server_->grownSendBytes() + 2 * kLoopbackPacket, held);

    // Each taking the rest, every byte in its place, the growth goes back.
    ASSERT_TRUE(stopping.connection->receiveHeadAnd(kLargeReply, 30s));
    EXPECT_FALSE(stopping.connection->receiveFor(10s)) << "closed once its tail was taken";
    ASSERT_TRUE(other.connection->receiveHeadAnd(kLargeReply, 30s));
    EXPECT_EQ(misplacedBytes(stopping.connection->received(), 1) +
                  misplacedBytes(other.connection->received(), 1),
              0u);
    for (const auto until = Clock::now() + 10s;
         server_->grownSendBytes() > 0 && Clock::now() < until;) {
        std::this_thread::yield();
    }
    EXPECT_EQ(server_->grownSendBytes(), 0u);
    EXPECT_EQ(server_->lingeringConnections(), 0u);

    // A reader that goes before it took the tail, its socket closed with bytes unread (its
    // kernel resets the connection), is let go at once, its growth given back. The service kept
    // the descriptor until the reader's lead ran out on the reply clock (31-34 s; here, where
    // the clock stands still, for ever): what the kernel says it holds stays as it was at the
    // reset, for a socket that is gone.
    Reader gone = stopNearTheEnd(lastRequest.c_str());
    ASSERT_FALSE(HasFailure());
    ASSERT_GT(server_->grownSendBytes(), 0u);
    ASSERT_GT(gone.connection->waitingUnread(), 0u) << "closed with bytes unread: a reset";
    const std::string goneSocket = descriptorTarget(gone.serviceEnd);
    gone.connection.reset();
    const auto letGo = [&] {
        return descriptorTarget(gone.serviceEnd) != goneSocket && server_->grownSendBytes() == 0;
    };
    for (const auto until = Clock::now() + 30s; !letGo() && Clock::now() < until;) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(letGo()) << "its descriptor or its growth held after 30 s, a bound on a hang";
    EXPECT_EQ(server_->lingeringConnections(), 0u);
    EXPECT_TRUE(cuts().empty()) << "a reader that went is no reader cut";

    // One that stays stopped is reset once it falls behind the floor, its growth given back.
    Reader stopped = stopNearTheEnd(lastRequest.c_str());
    ASSERT_FALSE(HasFailure());
    for (const auto until = Clock::now() + 30s;
         server_->lingeringConnections() == 0 && Clock::now() < until;) {
        std::this_thread::yield();
    }
    ASSERT_EQ(server_->lingeringConnections(), 1u);
    replyClock_.advance(120);
    EXPECT_TRUE(stopped.connection->waitUntilReset(10s));
    for (const auto until = Clock::now() + 10s;
         server_->lingeringConnections() > 0 && Clock::now() < until;) {
        std::this_thread::yield();
    }
    EXPECT_EQ(server_->grownSendBytes(), 0u);
    ASSERT_EQ(cuts().size(), 1u);
    EXPECT_TRUE(cuts().front().starts_with("GET /large: reply reset: its reader fell behind"))
        << cuts().front();
}

// The pieces of replies hold at most the replies' budget however many readers leave them
// unread: a reply reads its next piece once its reader has taken the last, as much as its
// socket takes, and one that finds no room waits for a buffer given back. Each reply once kept
// a piece of its own (and a copy of what its socket did not take) while its reader took its
// time: a thousand slow readers held hundreds of megabytes.
TEST_F(HttpServerTest, RepliesHoldTheirPiecesWithinASharedBudget) {
    const ConnectionLimits limits = twoPiecesHeldAtMost();
    start(limits);

    const Readers readers = eightReadersOf("/large", 4096);
    // Every reply has begun: those beyond the budget sent their heads and wait for a buffer.
    for (auto& reader : readers) ASSERT_TRUE(reader->receiveHeadAnd(0)) << reader->received();
    EXPECT_EQ(server_->mostHeldReplyBytes(), limits.maxHeldReplyBytes) << "the budget was full";

    readEachWhole(readers);
    if (HasFatalFailure()) return;
    EXPECT_LE(server_->mostHeldReplyBytes(), limits.maxHeldReplyBytes);
    // Once each connection answered its next request, every piece is back.
    for (auto& reader : readers) {
        ASSERT_TRUE(reader->send("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n"));
        while (!reader->received().ends_with("pong")) ASSERT_TRUE(reader->receiveFor(10ms));
    }
    EXPECT_EQ(server_->heldReplyBytes(), 0u);
    EXPECT_TRUE(cuts().empty()) << cuts().front();
}

// A reply waiting for a buffer of the budget is let go at once when its reader goes, its
// socket closed with bytes unread (a reset): it waited for a buffer that readers holding the
// others may never give back, woken by the reset again and again, its descriptor held.
TEST_F(HttpServerTest, AReplyWaitingForABufferIsLetGoWhenItsReaderGoes) {
    const ConnectionLimits limits = twoPiecesHeldAtMost();
    start(limits);
    // Two readers that stop hold the budget's two buffers once the service's sockets for them
    // take no more, each buffer's piece sent in part.
    Readers holding;
    for (int i = 0; i < 2; ++i) {
        holding.push_back(std::make_unique<RawConnection>(port_, "127.0.0.1", 4096));
        ASSERT_TRUE(holding.back()->send("GET /large HTTP/1.1\r\nHost: x\r\n\r\n"));
        ASSERT_TRUE(holding.back()->receiveHeadAnd(0));
        const int serviceEnd = serviceEndOf(port_, holding.back()->localPort());
        ASSERT_GE(serviceEnd, 0);
        pollfd entry{serviceEnd, POLLOUT, 0};
        for (const auto until = Clock::now() + 30s;
             ::poll(&entry, 1, 0) > 0 && Clock::now() < until;) {
            std::this_thread::yield();
        }
        ASSERT_EQ(::poll(&entry, 1, 0), 0) << "the socket still takes bytes after 30 s";
    }
    ASSERT_EQ(server_->heldReplyBytes(), limits.maxHeldReplyBytes);
    // A third reply sends its head and waits; its reader leaves the head unread and goes.
    auto waiting = std::make_unique<RawConnection>(port_, "127.0.0.1", 4096);
    ASSERT_TRUE(waiting->send("GET /large HTTP/1.1\r\nHost: x\r\n\r\n"));
    for (const auto until = Clock::now() + 30s;
         waiting->waitingUnread() == 0 && Clock::now() < until;) {
        std::this_thread::yield();
    }
    ASSERT_GT(waiting->waitingUnread(), 0u) << "no head came";
    const int serviceEnd = serviceEndOf(port_, waiting->localPort());
    ASSERT_GE(serviceEnd, 0);
    const std::string socket = descriptorTarget(serviceEnd);
    waiting.reset();
    for (const auto until = Clock::now() + 30s;
         descriptorTarget(serviceEnd) == socket && Clock::now() < until;) {
        std::this_thread::yield();
    }
    EXPECT_NE(descriptorTarget(serviceEnd), socket)
        << "its descriptor held after 30 s, a bound on a hang";
    EXPECT_EQ(server_->heldReplyBytes(), limits.maxHeldReplyBytes) << "the others hold theirs";
    EXPECT_TRUE(cuts().empty()) << cuts().front();
}

// Replies of bytes that never change under their key read each piece once, every reply sending
// it from the one buffer; once the burst is over, the pieces go back after their time on the
// reply clock. Each reply once read the whole body into pieces of its own.
TEST_F(HttpServerTest, RepliesOfUnchangingBytesShareTheirPiecesAndGiveThemBackAfterABurst) {
    ConnectionLimits limits = patient();
    limits.replyGrace = 60s;
    limits.replyCheckInterval = 5ms;
    limits.replyPieceBytes = 64 * 1024;
    start(limits, {}, {}, &replyClock_);

    const Readers readers = eightReadersOf("/unchanging", 16 * 1024);
    readEachWhole(readers);
    if (HasFatalFailure()) return;
    // Replies missing the same piece at once may each read it (those in step, a few); never
    // every reply its own.
    EXPECT_LT(unchangingRead_.load(), 4 * kLargeReply)
        << "read " << unchangingRead_.load() / kLargeReply << " times for 8 replies";
    EXPECT_LE(server_->mostHeldReplyBytes(), limits.maxHeldReplyBytes);
    EXPECT_GT(server_->heldReplyBytes(), 0u) << "kept for the next replies";

    replyClock_.advance(std::chrono::duration<double>(HttpServer::kKeepIdleSharedPieces).count());
    for (const auto until = Clock::now() + 10s;
         server_->heldReplyBytes() > 0 && Clock::now() < until;) {
        std::this_thread::yield();
    }
    EXPECT_EQ(server_->heldReplyBytes(), 0u) << "given back once the burst is over";
    EXPECT_TRUE(cuts().empty()) << cuts().front();
}

// Within a budget of two pieces, replies of unchanging bytes wait for a buffer while others
// hold the pieces they send; one woken to find its next piece shared meanwhile sends that and
// lets the buffer kept for it go to the next reply waiting.
TEST_F(HttpServerTest, RepliesOfUnchangingBytesWaitingForABufferGoOnWithASharedPiece) {
    const ConnectionLimits limits = twoPiecesHeldAtMost();
    start(limits);

    const Readers readers = eightReadersOf("/unchanging", 4096);
    for (auto& reader : readers) ASSERT_TRUE(reader->receiveHeadAnd(0)) << reader->received();
    readEachWhole(readers);
    if (HasFatalFailure()) return;
    EXPECT_LE(server_->mostHeldReplyBytes(), limits.maxHeldReplyBytes);
    EXPECT_TRUE(cuts().empty()) << cuts().front();
}

// A body lying in a file goes from the file to the socket: its replies take no buffer of the
// budget however slowly their readers read (within a budget of two pieces, eight readers each
// waited their turn for a buffer), every byte in its place, two pipelined replies whole; a file
// that ends before the body does cuts the reply where it ends, logged.
TEST_F(HttpServerTest, RepliesOfAFileSendItWithoutABufferAndEndWhereItEnds) {
    file_.emplace(kLargeReply);
    shortFile_.emplace(kLargeReply / 2);
    start(twoPiecesHeldAtMost());

    const Readers readers = eightReadersOf("/file", 4096);
    for (auto& reader : readers) ASSERT_TRUE(reader->receiveHeadAnd(0)) << reader->received();
    readEachWhole(readers);
    if (HasFatalFailure()) return;
    EXPECT_EQ(server_->mostHeldReplyBytes(), 0u) << "buffers taken for a file's body";

    RawConnection pipelining(port_, "127.0.0.1", 16 * 1024);
    ASSERT_TRUE(
        pipelining.send("GET /file HTTP/1.1\r\nHost: x\r\n\r\n"
                        "GET /file HTTP/1.1\r\nHost: x\r\n\r\n"));
    for (const auto until = Clock::now() + 60s;
         wholeReplies(pipelining.received(), kLargeReply) < 2 && Clock::now() < until;) {
        ASSERT_TRUE(pipelining.receiveFor(10ms)) << pipelining.received().size() << " bytes";
    }
    ASSERT_EQ(wholeReplies(pipelining.received(), kLargeReply), 2u);
    EXPECT_EQ(misplacedBytes(pipelining.received(), 2), 0u);

    RawConnection cut(port_);
    ASSERT_TRUE(cut.send("GET /short-file HTTP/1.1\r\nHost: x\r\n\r\n"));
    for (const auto until = Clock::now() + 60s; Clock::now() < until;) {
        if (!cut.receiveFor(10ms)) break;
    }
    const std::size_t body = cut.received().find("\r\n\r\n") + 4;
    EXPECT_EQ(cut.received().size() - body, kLargeReply / 2) << "sent up to the file's end";
    EXPECT_EQ(cuts(), std::vector<std::string>{"GET /short-file: its file ended at 4194304 of "
                                               "8388608 bytes"});
}

TEST_F(HttpServerTest, ConnectionsLoopingOnKeptAliveRequestsLeaveRoomForOthers) {
    ConnectionLimits limits = patient();
    limits.workers = 2;
    start(limits);

    // Four times as many connections as workers, each asking again as soon as it is answered,
    // until the other client is answered (or, should it never be, a bound).
    constexpr int kLoopers = 8;
    constexpr int kMostRequests = 2000;
    std::mutex mutex;
    std::condition_variable changed;
    int looping = 0;
    int exhausted = 0;
    std::atomic<bool> otherAnswered{false};
    std::vector<std::jthread> loopers;
    for (int i = 0; i < kLoopers; ++i) {
        loopers.emplace_back([&] {
            httplib::Client looper = client();
            looper.set_read_timeout(60s);
            int done = 0;
            while (!otherAnswered && done < kMostRequests && looper.Get("/ping")) {
                if (++done == 1) {
                    std::lock_guard lock(mutex);
                    ++looping;
                    changed.notify_all();
                }
            }
            std::lock_guard lock(mutex);
            if (done == kMostRequests) ++exhausted;
        });
    }
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return looping == kLoopers; });
    }

    httplib::Client other = client();
    other.set_read_timeout(60s);
    const auto reply = other.Get("/ping");
    otherAnswered = true;
    loopers.clear();
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->body, "pong");
    EXPECT_EQ(exhausted, 0) << "the other client waited until looping connections gave up";
}

TEST_F(HttpServerTest, DeadlinesCloseSlowHeadsSlowBodiesAndIdleConnections) {
    ConnectionLimits limits;
    limits.headerTimeout = 300ms;
    limits.requestTimeout = 600ms;
    limits.readTimeout = 2s;  // the drip never stays silent that long
    limits.keepAliveTimeout = 300ms;
    start(limits);

    RawConnection head(port_);
    ASSERT_TRUE(head.send("GET /ping HTTP/1.1\r\n"));
    EXPECT_TRUE(head.dripUntilClosed("X-Slow: 1\r\n", 50ms, 5s)) << "a head past its deadline";
    EXPECT_EQ(head.received(), "");

    RawConnection body(port_);
    ASSERT_TRUE(body.send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n"));
    EXPECT_TRUE(body.dripUntilClosed("x", 50ms, 5s)) << "a body past the request's deadline";
    EXPECT_EQ(body.received().find("HTTP/1.1 200"), std::string::npos);

    RawConnection idle(port_);
    ASSERT_TRUE(idle.send("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_FALSE(idle.receiveFor(5s)) << "a kept-alive connection past its idle time";
    EXPECT_TRUE(idle.received().starts_with("HTTP/1.1 200")) << idle.received();
    EXPECT_TRUE(idle.received().ends_with("pong"));

    RawConnection silent(port_);
    EXPECT_FALSE(silent.receiveFor(5s)) << "a new connection that asks nothing";

    EXPECT_TRUE(client().Get("/ping"));
    // Each close is logged with why: they went without a word.
    EXPECT_EQ(cuts(), (std::vector<std::string>{
                          "GET /ping: closed: its head did not come whole within 0.3 s",
                          "POST /echo: closed: its request took over 0.6 s",
                          "GET /ping: closed: idle 0.3 s after its last reply",
                          " : closed: no request came within 0.3 s of its accept",
                      }));
}

// A head that came in time is answered however late the service reads it: a busy service once
// closed, at their deadlines, new connections whose heads waited unread in their sockets, with
// no answer and no log line, while the requests it had read went on.
TEST_F(HttpServerTest, AHeadThatCameInTimeIsAnsweredThoughTheServiceReadsItLate) {
    ConnectionLimits limits = patient();
    limits.workers = 1;  // two connection threads, both held below
    limits.keepAliveTimeout = 500ms;
    limits.headerTimeout = 2s;
    start(limits, {}, stallingPayer());

    // A kept-alive connection, whose idle deadline comes first.
    RawConnection idle(port_);
    ASSERT_TRUE(idle.send("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(idle.receiveHeadAnd(4));
    const auto idleAnswered = Clock::now();
    const auto lateConnected = Clock::now();
    RawConnection late(port_);
    // Both threads held, the late connection accepted before the second.
    const auto held = holdBothThreads();
    ASSERT_FALSE(HasFailure());
    const auto lateAccepted = Clock::now();  // at the latest
    // Once the idle connection's deadline has passed, the late head comes, in its own time.
    while (Clock::now() < idleAnswered + limits.keepAliveTimeout + 50ms) std::this_thread::yield();
    ASSERT_TRUE(late.send("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_LT(Clock::now(), lateConnected + limits.headerTimeout) << "the head came late";
    // The service looks only after the late connection's deadline.
    while (Clock::now() < lateAccepted + limits.headerTimeout + 50ms) std::this_thread::yield();
    letGo(2);

    ASSERT_TRUE(late.receiveHeadAnd(4)) << "dropped: " << late.received();
    EXPECT_TRUE(late.received().ends_with("pong"));
    EXPECT_FALSE(idle.receiveFor(5s));
    EXPECT_EQ(cuts(),
              std::vector<std::string>{"GET /ping: closed: idle 0.5 s after its last reply"});
}

TEST_F(HttpServerTest, AFullQueueIsAnsweredAtOnce) {
    ConnectionLimits limits;
    limits.workers = 1;
    limits.queueLength = 1;
    start(limits);

    RawConnection busy(port_);
    ASSERT_TRUE(busy.send("GET /hold HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(waitUntilHeld()) << "the one worker holds the request";
    // Of two more requests, whichever comes first waits in the queue, the other is refused.
    std::vector<std::unique_ptr<RawConnection>> two;
    for (int i = 0; i < 2; ++i) {
        two.push_back(std::make_unique<RawConnection>(port_));
        ASSERT_TRUE(two.back()->send("GET /ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    }
    const auto refused = closedOf(two, 1);
    ASSERT_EQ(refused.size(), 1u) << "refused at once, while the worker still holds the first";
    EXPECT_TRUE(refused[0]->received().starts_with("HTTP/1.1 503")) << refused[0]->received();
    EXPECT_TRUE(refused[0]->received().ends_with("refused 503"));
    RawConnection& queued = *(refused[0] == two[0].get() ? two[1] : two[0]);

    release();
    while (!busy.received().ends_with("held")) ASSERT_TRUE(busy.receiveFor(100ms));
    EXPECT_FALSE(queued.receiveFor(2s));
    EXPECT_TRUE(queued.received().ends_with("pong")) << queued.received();
}

// The queue holds as many requests as there may be connections: a burst within the cap waits
// its turn. A queue of sixteen a worker once answered 503 to a third of 160 clients at once.
// The limits are those of a service on one core: a queue counted from the cores would be as
// long as the burst on a machine of thirteen cores or more.
TEST_F(HttpServerTest, ABurstWithinTheConnectionCapWaitsItsTurn) {
    ConnectionLimits limits;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(::sched_getcpu(), &one);
        ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
        limits = patient();
    }).join();
    limits.workers = 1;
    limits.maxConnections = 512;
    start(limits);

    RawConnection busy(port_);
    ASSERT_TRUE(busy.send("GET /hold HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(waitUntilHeld()) << "the one worker holds the request";
    constexpr std::size_t kBurst = 400;
    std::vector<std::unique_ptr<RawConnection>> burst;
    for (std::size_t i = 0; i < kBurst; ++i) {
        burst.push_back(std::make_unique<RawConnection>(port_));
        ASSERT_TRUE(
            burst.back()->send("GET /ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    }
    // Every request is read and waits (or was refused) before the worker is free again.
    for (const auto until = Clock::now() + 10s;
         server_->queuedRequests() < kBurst && Clock::now() < until;) {
        if (!closedOf(burst, 1, 1ms).empty()) break;  // one refused
    }
    release();
    const auto answered = closedOf(burst, kBurst, 30s);
    ASSERT_EQ(answered.size(), kBurst);
    std::size_t refused = 0;
    for (const RawConnection* connection : answered) {
        refused += !connection->received().ends_with("pong");
    }
    EXPECT_EQ(refused, 0u) << "of " << kBurst;
}

TEST_F(HttpServerTest, ABodyIsReadBeforeAWorkerTakesItAndASlowOneIsCut) {
    ConnectionLimits limits = patient();
    limits.workers = 1;
    limits.bodyGrace = 300ms;
    limits.minBodyBytesPerSecond = 1000;
    start(limits);

    // The client asks before sending: told once to go on, by the connection layer, while the
    // one worker stays free.
    RawConnection asking(port_);
    ASSERT_TRUE(asking.askToSendBody(5));
    const auto reply = client().Get("/ping");
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    ASSERT_TRUE(asking.send("hello"));
    while (!asking.received().ends_with("hello")) ASSERT_TRUE(asking.receiveFor(100ms));
    const std::string& answer = asking.received();
    EXPECT_EQ(answer.find("100 Continue"), answer.rfind("100 Continue")) << answer;

    // A byte every 50 ms is far below the minimum rate: cut after the grace, long before the
    // request's deadline.
    RawConnection dripping(port_);
    ASSERT_TRUE(dripping.send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n"));
    const auto dripStart = Clock::now();
    EXPECT_TRUE(dripping.dripUntilClosed("x", 50ms, 10s)) << "a body below the minimum rate";
    EXPECT_LT(Clock::now() - dripStart, 5s);
    EXPECT_EQ(dripping.received().find("HTTP/1.1 200"), std::string::npos);
}

TEST_F(HttpServerTest, BodiesPastTheirRouteLimitOrTheSharedBudgetAreRefused) {
    ConnectionLimits limits = patient();
    limits.maxBufferedBodyBytes = 1000;
    start(limits, [](std::string_view, std::string_view path) -> std::size_t {
        return path == "/echo" ? 800 : 10;
    });

    // Two bodies of 600 bytes on their way pass the budget together: whichever is read second
    // is refused, the other goes on.
    std::vector<std::unique_ptr<RawConnection>> two;
    for (int i = 0; i < 2; ++i) {
        two.push_back(std::make_unique<RawConnection>(port_));
        ASSERT_TRUE(
            two.back()->send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 800\r\n\r\n" +
                             std::string(600, 'w')));
    }
    const auto refused = closedOf(two, 1);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_TRUE(refused[0]->received().starts_with("HTTP/1.1 503")) << refused[0]->received();
    RawConnection& waiting = *(refused[0] == two[0].get() ? two[1] : two[0]);
    // A path's own limit refuses before any worker too.
    const std::string pastTheirLimit[] = {
        "POST /other HTTP/1.1\r\nHost: x\r\nContent-Length: 11\r\n\r\n",
        "POST /other HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
        "b\r\nhello world\r\n",
    };
    for (const std::string& request : pastTheirLimit) {
        RawConnection refusedByLimit(port_);
        ASSERT_TRUE(refusedByLimit.send(request));
        EXPECT_FALSE(refusedByLimit.receiveFor(3s)) << request;
        EXPECT_TRUE(refusedByLimit.received().starts_with("HTTP/1.1 413"))
            << request << refusedByLimit.received();
    }
    ASSERT_TRUE(waiting.send(std::string(200, 'w')));
    while (!waiting.received().ends_with(std::string(800, 'w'))) {
        ASSERT_TRUE(waiting.receiveFor(100ms));
    }
    EXPECT_TRUE(client().Post("/echo", "within", "text/plain")) << "the budget was given back";
}

TEST_F(HttpServerTest, BodyBytesCountAsTheyArriveWithinTheShareOfWhoeverPays) {
    ConnectionLimits limits = patient();
    limits.maxBodyBytes = 1000;
    limits.maxBufferedBodyBytes = 8000;
    limits.maxBufferedBodyBytesPerUser = 2000;
    limits.maxBufferedBodyBytesAnonymous = 1000;
    limits.bufferedBodyBytesForUsersHoldingNothing = 0;  // (its own test below)
    start(limits, {}, payerNamedFirst);
    const auto posted = [&](const std::string& body) {
        const auto reply = client().Post("/echo", body, "text/plain");
        return reply ? reply->status : 0;
    };

    // Heads declaring the largest body, from four loopback addresses, together as much as the
    // whole budget, hold nothing yet.
    std::vector<std::unique_ptr<RawConnection>> anonymous;
    for (int i = 0; i < 8; ++i) {
        const std::string from = "127.0.0." + std::to_string(2 + i % 4);
        anonymous.push_back(std::make_unique<RawConnection>(port_, from.c_str()));
        ASSERT_TRUE(anonymous.back()->connected());
        ASSERT_TRUE(anonymous.back()->send(
            "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n"));
    }
    // (A body's bytes are given back after its reply is written: this one is paid by a user,
    // so the anonymous share below starts empty.)
    EXPECT_EQ(posted("user=9&" + std::string(893, 'p')), 200);

    // Their bytes count against the one share of requests naming nobody, whatever their
    // addresses: three bodies' 300 bytes fit in it, the five others are refused.
    for (auto& connection : anonymous) ASSERT_TRUE(connection->send(std::string(300, 'd')));
    const auto refused = closedOf(anonymous, 5);
    EXPECT_EQ(refused.size(), 5u);
    for (RawConnection* connection : refused) {
        EXPECT_TRUE(connection->received().starts_with("HTTP/1.1 503")) << connection->received();
    }
    // A user's own bodies share his 2000 bytes; another user's share is his own.
    const std::string fromUser7 = "user=7&" + std::string(893, 'u');
    std::vector<std::unique_ptr<RawConnection>> user7;
    for (int i = 0; i < 3; ++i) {
        user7.push_back(std::make_unique<RawConnection>(port_));
        ASSERT_TRUE(user7.back()->send(
            "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n" + fromUser7));
    }
    EXPECT_EQ(closedOf(user7, 1).size(), 1u)
        << "two of his 900-byte bodies fit in his share, the third does not";
    EXPECT_EQ(posted("user=8&" + std::string(893, 'v')), 200) << "another user's share is his own";
}

TEST_F(HttpServerTest, ABodyIsFramedByOneValidLengthOrChunksOrIsEmpty) {
    start(patient());
    const struct {
        std::string request;
        const char* status;
        std::string shows;  // a part of the answers
    } cases[] = {
        // Without a length or chunks a request has no body: the next request follows its head.
        {"POST /echo HTTP/1.1\r\nHost: x\r\n\r\n"
         "GET /ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
         "HTTP/1.1 200", "\r\n\r\nHTTP/1.1 200 OK"},
        {"POST /echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 3\r\n"
         "Content-Length: 3\r\n\r\none",
         "HTTP/1.1 200", "one"},
        {"POST /echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n"
         "\r\n3\r\ntwo\r\n0\r\n\r\n",
         "HTTP/1.1 200", "two"},
        {"POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n", "HTTP/1.1 400",
         "refused 400"},
        {"POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\nabc", "HTTP/1.1 400",
         "refused 400"},
        {"POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: +3\r\n\r\none", "HTTP/1.1 400",
         "refused 400"},
        {"POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length:\r\n\r\n", "HTTP/1.1 400",
         "refused 400"},
        {"POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3, 3\r\n\r\none", "HTTP/1.1 400",
         "refused 400"},
        {"POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\none!",
         "HTTP/1.1 400", "refused 400"},
        {"GET /ping HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\ncontent-length: 0\r\n\r\n",
         "HTTP/1.1 400", "refused 400"},
        {"POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999999\r\n\r\n",
         "HTTP/1.1 413", "refused 413"},
        // Two readings of where the body ends, one request smuggled in the other's body.
        {"POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n"
         "\r\n0\r\n\r\nGET /ping HTTP/1.1\r\nHost: x\r\n\r\n",
         "HTTP/1.1 400", "refused 400"},
        {"POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n"
         "0\r\n\r\n",
         "HTTP/1.1 400", "refused 400"},
        {"POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length : 3\r\n\r\none", "HTTP/1.1 400",
         "refused 400"},
        {"POST /echo HTTP/1.1\r\nHost: x\r\nX-Folded: a\r\n Content-Length: 3\r\n\r\none",
         "HTTP/1.1 400", "refused 400"},
    };
    for (const auto& c : cases) {
        RawConnection connection(port_);
        ASSERT_TRUE(connection.send(c.request));
        // Every case ends with the service closing the connection.
        EXPECT_FALSE(connection.receiveFor(10s)) << c.request;
        EXPECT_TRUE(connection.received().starts_with(c.status)) << c.request << "\n"
                                                                 << connection.received();
        EXPECT_NE(connection.received().find(c.shows), std::string::npos) << c.request << "\n"
                                                                          << connection.received();
    }
}

TEST_F(HttpServerTest, AConnectionFloodGivesWayToNewClientsButNeverCutsABody) {
    ConnectionLimits limits = patient();
    limits.maxConnections = 32;
    limits.newConnectionGrace = 100ms;  // the flood's connections make room once past it
    start(limits);
    // Bodies on their way, on the connections that have waited longest of all: their heads
    // read (the service asked for the bodies), their first bytes sent.
    std::vector<std::unique_ptr<RawConnection>> uploads;
    for (int i = 0; i < 4; ++i) {
        uploads.push_back(std::make_unique<RawConnection>(port_));
        ASSERT_TRUE(uploads.back()->askToSendBody(10));
        ASSERT_TRUE(uploads.back()->send("hello"));
    }
    std::vector<std::unique_ptr<RawConnection>> flood;
    for (int i = 0; i < 100; ++i) flood.push_back(std::make_unique<RawConnection>(port_));
    httplib::Client newcomer = client();
    newcomer.set_read_timeout(10s);  // behind the flood's last ones, a grace or two
    const auto reply = newcomer.Get("/ping");
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->body, "pong");
    EXPECT_FALSE(flood.front()->receiveFor(2s)) << "the longest waiting idle connection made room";
    for (auto& upload : uploads) {
        ASSERT_TRUE(upload->send("world"));
        while (!upload->received().ends_with("helloworld")) {
            ASSERT_TRUE(upload->receiveFor(100ms)) << "a body was cut: " << upload->received();
        }
    }
}

// A connection that just came is never closed for the next one: new connections that had not
// sent their heads yet counted as idle and were closed first, so at the cap ordinary clients
// were reset before they could ask.
TEST_F(HttpServerTest, AtTheCapANewConnectionHasItsGraceAndAnIdleOneMakesRoom) {
    ConnectionLimits limits = patient();
    limits.maxConnections = 4;
    start(limits);
    RawConnection kept(port_);
    ASSERT_TRUE(kept.send("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(kept.receiveHeadAnd(4));
    std::vector<std::unique_ptr<RawConnection>> fresh;
    for (int i = 0; i < 3; ++i) fresh.push_back(std::make_unique<RawConnection>(port_));
    // At the cap: the first newcomer takes the kept-alive idle connection's place; the second
    // waits, every other connection being new.
    RawConnection first(port_);
    EXPECT_FALSE(kept.receiveFor(5s)) << "the idle connection made room";
    RawConnection second(port_);
    ASSERT_TRUE(first.send("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(first.receiveHeadAnd(4)) << first.received();
    for (auto& connection : fresh) {
        ASSERT_TRUE(connection->send("GET /ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
        EXPECT_FALSE(connection->receiveFor(5s));
        EXPECT_TRUE(connection->received().ends_with("pong"))
            << "reset: " << connection->received();
    }
}

// At the cap the connection making the least progress goes: a body trickling above the minimum
// rate held its place like an upload, and the cap stayed full while new clients waited.
TEST_F(HttpServerTest, AtTheCapTheSlowestBodyMakesRoomAndAFairUploadIsNeverCut) {
    ConnectionLimits limits = patient();
    limits.maxConnections = 4;
    limits.liveBodyGrace = 0ms;
    limits.liveBodyBytesPerSecond = 64 * 1024;
    limits.maxBufferedBodyBytesPerAnonymousRequest = 2 * 1024 * 1024;
    limits.maxBufferedAnonymousBytesPerAddress = 8 * 1024 * 1024;
    start(limits);
    // An upload of 1 MB with most of it sent at once: far above the live rate for a while.
    RawConnection upload(port_);
    ASSERT_TRUE(upload.askToSendBody(1024 * 1024));
    ASSERT_TRUE(upload.send(std::string(1024 * 1024 - 5, 'u')));
    std::vector<std::unique_ptr<RawConnection>> trickling;
    for (int i = 0; i < 3; ++i) {
        trickling.push_back(std::make_unique<RawConnection>(port_));
        ASSERT_TRUE(trickling.back()->askToSendBody(100000));
        // Above the minimum rate for seconds to come, far below the live one.
        ASSERT_TRUE(trickling.back()->send(std::string((i + 1) * 4096, 't')));
    }
    const auto reply = client().Get("/ping");
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->body, "pong");
    const auto closed = closedOf(trickling, 1);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0], trickling[0].get()) << "the least progress first";
    ASSERT_TRUE(upload.send("hello"));
    ASSERT_TRUE(upload.receiveHeadAnd(1024 * 1024)) << "the upload was cut";
}

TEST_F(HttpServerTest, PipelinedRequestsAreAnsweredInOrderAndAnOversizedHeadIsRefused) {
    ConnectionLimits limits;
    limits.maxHeadBytes = 1024;
    start(limits);
    RawConnection pipelined(port_);
    ASSERT_TRUE(
        pipelined.send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\none"
                       "GET /ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    EXPECT_FALSE(pipelined.receiveFor(2s));
    const std::string& both = pipelined.received();
    EXPECT_LT(both.find("one"), both.find("pong")) << both;

    for (const std::string& head :
         {"GET /ping HTTP/1.1\r\nX-Big: " + std::string(2000, 'b'),
          "GET /ping HTTP/1.1\r\nX-Big: " + std::string(2000, 'b') + "\r\n\r\n"}) {
        RawConnection big(port_);
        ASSERT_TRUE(big.send(head));
        EXPECT_FALSE(big.receiveFor(2s));
        EXPECT_TRUE(big.received().starts_with("HTTP/1.1 431")) << big.received();
    }
}

// Bodies naming nobody from one address hold that address's part of their share, and small
// bodies have a room of their own: forty connections declaring large bodies from two
// addresses once held the whole share, and a small post from anyone was refused.
TEST_F(HttpServerTest, NamelessBodiesHoldTheirAddressesPartAndSmallBodiesFindRoom) {
    ConnectionLimits limits = patient();
    limits.maxBodyBytes = 100'000;
    limits.maxBufferedBodyBytes = 100'000;
    limits.maxBufferedBodyBytesAnonymous = 20'000;
    limits.maxBufferedBodyBytesPerAnonymousRequest = 1000;
    limits.maxBufferedAnonymousBytesPerAddress = 5000;
    limits.smallBodyBytes = 100;
    limits.maxBufferedSmallBodyBytes = 10'000;
    start(limits);

    std::vector<std::unique_ptr<RawConnection>> flood;
    for (int i = 0; i < 40; ++i) {
        const std::string from = "127.0.0." + std::to_string(2 + i % 2);
        flood.push_back(std::make_unique<RawConnection>(port_, from.c_str()));
        ASSERT_TRUE(
            flood.back()->send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n" +
                               std::string(1000, 'x')));
    }
    const auto refused = closedOf(flood, 30);
    ASSERT_EQ(refused.size(), 30u) << "five bodies of 1000 bytes from each address hold";
    for (RawConnection* connection : refused) {
        EXPECT_TRUE(connection->received().starts_with("HTTP/1.1 503")) << connection->received();
    }
    for (int i = 0; i < 3; ++i) {
        const auto reply = client().Post("/echo", "mobile=13800000001", "text/plain");
        ASSERT_TRUE(reply) << httplib::to_string(reply.error());
        EXPECT_EQ(reply->status, 200) << "a small body beside the held large ones";
    }
}

// The more users hold bodies, the smaller the part of each: eight users holding a body each
// once filled the budget, and every other user's post was refused.
TEST_F(HttpServerTest, TheMoreUsersHoldTheSmallerEachOnesPart) {
    ConnectionLimits limits = patient();
    limits.maxBodyBytes = 1000;
    limits.maxBufferedBodyBytes = 8000;
    limits.maxBufferedBodyBytesPerUser = 2000;
    limits.bufferedBodyBytesForUsersHoldingNothing = 0;  // (its own test below)
    start(limits, {}, payerNamedFirst);

    std::vector<std::unique_ptr<RawConnection>> holders;
    for (int user = 1; user <= 8; ++user) {
        holders.push_back(std::make_unique<RawConnection>(port_));
        std::string body = "user=" + std::to_string(user) + "&";
        body.resize(990, 'x');
        ASSERT_TRUE(holders.back()->send(
            "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n" + body));
    }
    // Seven hold 6930 bytes; the eighth would leave less than its own body free.
    const auto refused = closedOf(holders, 1);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_TRUE(refused[0]->received().starts_with("HTTP/1.1 503")) << refused[0]->received();
    std::string other = "user=9&";
    other.resize(500, 'y');
    const auto reply = client().Post("/echo", other, "text/plain");
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->status, 200) << "another user's post";
}

// Users who hold their whole shares, two bodies each, once filled the budget: every other
// user's post was refused until one of them let go.
TEST_F(HttpServerTest, UsersHoldingTheirSharesLeaveRoomForUsersHoldingNothing) {
    ConnectionLimits limits = patient();
    limits.maxBodyBytes = 1000;
    limits.maxBufferedBodyBytes = 8000;
    limits.maxBufferedBodyBytesPerUser = 2000;
    limits.bufferedBodyBytesForUsersHoldingNothing = 3000;
    start(limits, {}, payerNamedFirst);

    // Users 1 to 4 each send two bodies of 1000 bytes and hold them 10 bytes short: together
    // nearly the whole budget.
    std::vector<std::unique_ptr<RawConnection>> holders;
    for (int user = 1; user <= 4; ++user) {
        for (int body = 0; body < 2; ++body) {
            holders.push_back(std::make_unique<RawConnection>(port_));
            const std::string named = "user=" + std::to_string(user) + "&";
            ASSERT_TRUE(holders.back()->send(
                "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n" + named +
                std::string(990 - named.size(), 'h')));
        }
    }
    // A body of a user holding another fills the budget only up to what is kept.
    const auto refused = closedOf(holders, 1);
    ASSERT_FALSE(refused.empty());
    for (RawConnection* connection : refused) {
        EXPECT_TRUE(connection->received().starts_with("HTTP/1.1 503")) << connection->received();
    }
    for (int user = 5; user <= 7; ++user) {
        const std::string named = "user=" + std::to_string(user) + "&";
        const auto reply =
            client().Post("/echo", named + std::string(900 - named.size(), 'o'), "text/plain");
        ASSERT_TRUE(reply) << httplib::to_string(reply.error());
        EXPECT_EQ(reply->status, 200) << "user " << user;
    }
}

// Connections that send a head and a byte of a body, and no more, once counted as bodies on
// their way: at the cap nothing made room, and new clients waited until one was cut.
TEST_F(HttpServerTest, AtTheCapABodyComingSlowerThanTheLiveRateMakesRoom) {
    ConnectionLimits limits = patient();
    limits.maxConnections = 8;
    limits.liveBodyBytesPerSecond = 1024 * 1024;
    limits.liveBodyGrace = 0ms;
    start(limits);
    std::vector<std::unique_ptr<RawConnection>> trickling;
    for (std::size_t i = 0; i < limits.maxConnections; ++i) {
        trickling.push_back(std::make_unique<RawConnection>(port_));
        // The head is read: the service asked for the body.
        ASSERT_TRUE(trickling.back()->askToSendBody(100000)) << trickling.back()->received();
        ASSERT_TRUE(trickling.back()->send("x"));
    }
    const auto reply = client().Get("/ping");
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->body, "pong");
    EXPECT_EQ(closedOf(trickling, 1).size(), 1u) << "one trickling body made room";
}

// At the cap a new connection whose bytes the loop had not read yet (behind thousands of others)
// counted as making no progress, and an upload sent at once was closed before its head was
// read. Bytes waiting unread mean the client sends: the service is behind, not the client.
TEST_F(HttpServerTest, AtTheCapAnUploadTheLoopHasNotReadYetIsNeverChosen) {
    ConnectionLimits limits = patient();
    limits.workers = 1;  // two connection threads, both held below
    limits.maxConnections = 3;
    limits.newConnectionGrace = 0ms;
    limits.liveBodyGrace = 0ms;
    limits.liveBodyBytesPerSecond = 1024 * 1024 * 1024;  // every other body is below it
    start(limits, {}, stallingPayer());
    const auto held = holdBothThreads();
    ASSERT_FALSE(HasFailure());
    // Both threads are held: the upload's bytes and the newcomer wait in the kernel until the
    // first thread is let go; it accepts them both before it reads any.
    const std::string body(32 * 1024, 'u');
    RawConnection upload(port_);
    ASSERT_TRUE(upload.send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body));
    RawConnection newcomer(port_);
    ASSERT_TRUE(newcomer.connected());
    letGo(1);

    ASSERT_TRUE(upload.receiveHeadAnd(body.size())) << "the upload was cut";
    EXPECT_TRUE(upload.received().ends_with(body));
    EXPECT_FALSE(held[0]->receiveFor(5s)) << "the slowest body made room";
    const auto logged = cuts();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged[0].starts_with(
        "POST /echo: closed for a new connection at the cap: its body came at "))
        << logged[0];
    ASSERT_TRUE(newcomer.send("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_TRUE(newcomer.receiveHeadAnd(4)) << newcomer.received();
}

// The workers are counted from the cores the service may run on: counted from the machine's,
// a service pinned to two of eight cores ran sixteen workers there, preempting each other
// mid-request, and its replies waited for the others' turns (p90 13 ms where 0.75 ms would do).
TEST(ConnectionLimitsTest, TwoWorkersPerCoreTheServiceMayRunOnAndAtLeastFour) {
    const auto workersOn = [](std::size_t cores) {
        std::size_t workers = 0;
        std::thread([&] {
            cpu_set_t allowed;
            CPU_ZERO(&allowed);
            for (std::size_t core = 0; core < cores; ++core) CPU_SET(core, &allowed);
            if (::sched_setaffinity(0, sizeof allowed, &allowed) == 0) {
                workers = ConnectionLimits::machineWorkers();
            }
        }).join();
        return workers;
    };
    EXPECT_EQ(workersOn(1), 4u);
    if (std::thread::hardware_concurrency() >= 3) {
        EXPECT_EQ(workersOn(3), 6u);
    }
}

}  // namespace
}  // namespace demoservice
