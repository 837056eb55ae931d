#include "tools/demoservice/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>

#include "tools/demoservice/RequestHead.h"

namespace demoservice {

using Clock = HttpServer::Clock;

// The parts of a connection's state, named outside the anonymous namespace as members of
// HttpServer::Connection.
namespace connection_parts {

// Follows a chunked body as it arrives, to know where it ends without decoding it twice.
class ChunkScanner {
public:
    enum class State { Reading, Done, Bad };

    // Reads `bytes` (the body's wire bytes from where the last call stopped); the state after.
    State feed(std::string_view bytes) {
        for (const char c : bytes) {
            if (state_ != State::Reading) break;
            ++consumed_;
            step(c);
        }
        return state_;
    }
    std::size_t consumed() const { return consumed_; }  // wire bytes read so far
    std::size_t content() const { return content_; }    // of which chunk data

private:
    enum class Part { Size, Data, DataEnd, Trailer };
    static constexpr std::size_t kMaxLine = 4096;

    void step(char c) {
        switch (part_) {
            case Part::Data:
                ++content_;
                if (--left_ == 0) part_ = Part::DataEnd;
                return;
            case Part::DataEnd:
                // The CR LF after the data.
                if (c == '\n')
                    part_ = Part::Size;
                else if (c != '\r')
                    state_ = State::Bad;
                return;
            case Part::Size:
            case Part::Trailer:
                if (c != '\n') {
                    line_ += c;
                    if (line_.size() > kMaxLine) state_ = State::Bad;
                    return;
                }
                if (!line_.empty() && line_.back() == '\r') line_.pop_back();
                part_ == Part::Size ? sizeLine() : trailerLine();
                line_.clear();
                return;
        }
    }

    void sizeLine() {
        const std::string_view digits = std::string_view(line_).substr(0, line_.find(';'));
        std::size_t size = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
            state_ = State::Bad;
        } else if (size == 0) {
            part_ = Part::Trailer;
        } else {
            left_ = size;
            part_ = Part::Data;
        }
    }

    void trailerLine() {
        if (line_.empty()) state_ = State::Done;
    }

    State state_ = State::Reading;
    Part part_ = Part::Size;
    std::string line_;
    std::size_t left_ = 0;
    std::size_t consumed_ = 0;
    std::size_t content_ = 0;
};

}  // namespace connection_parts

using connection_parts::ChunkScanner;
using Framing = BodyFraming::Kind;

struct HttpServer::Connection {
    Connection(int socket, std::uint32_t peer, BodyBudget& bodyBudget)
        : fd(socket), reservation(bodyBudget, peer) {}
    ~Connection() { ::close(fd); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Forgets the request just served; the bytes of the next one stay in `pending`.
    void nextRequest() {
        headLength = 0;
        framing = Framing::None;
        bodyLength = 0;
        bodyLimit = 0;
        continueSent = false;
        chunks = ChunkScanner();
        reservation.release();
    }

    const int fd;
    std::string pending;  // received and not handled yet: the current request's bytes and on
    // The first byte of the current request (or the accept, or the start of the idle wait).
    Clock::time_point since;
    Clock::time_point deadline;  // when the poller gives up waiting
    std::size_t served = 0;
    // Answered for the last time: what the client still sends is read and dropped until it
    // closes, so that closing with unread bytes does not reset the reply away.
    bool draining = false;
    std::size_t drained = 0;
    std::size_t drainLimit = 0;
    Clock::time_point drainEnd;  // however the client keeps sending

    // The current request, once its head is in.
    std::size_t headLength = 0;  // 0 while the head is not whole
    Framing framing = Framing::None;
    std::size_t bodyLength = 0;  // Length: as declared; Chunked: the wire bytes of the body
    std::size_t bodyLimit = 0;
    bool continueSent = false;
    Clock::time_point bodyStart;
    Clock::time_point lastBodyByte;
    ChunkScanner chunks;
    BodyReservation reservation;
};

namespace {

constexpr std::size_t kReceiveChunk = 16 * 1024;
// Chunk framing around a capped body; past it a chunked body is cut off as unreadable.
constexpr std::size_t kFramingAllowance = 64 * 1024;
// How long and how far a closing connection's last bytes are read and dropped.
constexpr auto kDrainTime = std::chrono::seconds(1);
constexpr std::size_t kDrainBytes = 256 * 1024;
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

int waitMs(Clock::duration duration) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
    return static_cast<int>(std::clamp<std::int64_t>(ms, 0, 60'000));
}

void setNoDelay(int fd) {
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

// Sends what the socket takes right now; the rest of a refusal is not worth waiting for.
void sendNow(int fd, std::string_view bytes) {
    [[maybe_unused]] const auto sent =
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

std::string statusText(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 503:
            return "Service Unavailable";
        default:
            return "Error";
    }
}

std::pair<std::string, int> addressOf(int fd, bool peer) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                        : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (rc != 0 || address.ss_family != AF_INET) return {"", 0};
    const auto& inet = reinterpret_cast<const sockaddr_in&>(address);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &inet.sin_addr, text, sizeof text);
    return {text, ntohs(inet.sin_port)};
}

// One request's view of its connection: the bytes already received first, then the socket,
// never more than the head and the body's budget, every wait bounded by the read or write
// timeout and by the request's deadline.
class RequestStream final : public httplib::Stream {
public:
    // `continueSent`: the connection layer already told the client to send its body, so the
    // parser's own "100 Continue" is not sent a second time.
    RequestStream(int fd, std::string& pending, std::size_t allowed, Clock::time_point deadline,
                  const HttpServer::Limits& limits, bool continueSent)
        : fd_(fd),
          pending_(pending),
          allowed_(allowed),
          deadline_(deadline),
          limits_(limits),
          skipContinue_(continueSent) {}

    ~RequestStream() override { pending_.erase(0, offset_); }

    bool is_readable() const override {
        return offset_ < pending_.size() || waitFor(POLLIN, limits_.readTimeout);
    }
    bool is_writable() const override { return waitFor(POLLOUT, limits_.writeTimeout); }

    ssize_t read(char* ptr, std::size_t size) override {
        if (delivered_ >= allowed_) return 0;
        if (offset_ == pending_.size() && !receive()) return -1;
        const std::size_t count =
            std::min({size, allowed_ - delivered_, pending_.size() - offset_});
        std::memcpy(ptr, pending_.data() + offset_, count);
        offset_ += count;
        delivered_ += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, std::size_t size) override {
        if (std::exchange(skipContinue_, false) && std::string_view(ptr, size) == kContinue) {
            return static_cast<ssize_t>(size);
        }
        for (;;) {
            const ssize_t sent = ::send(fd_, ptr, size, MSG_NOSIGNAL);
            if (sent >= 0) return sent;
            if (errno != EAGAIN && errno != EINTR) return -1;
            if (!waitFor(POLLOUT, limits_.writeTimeout)) return -1;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        std::tie(ip, port) = addressOf(fd_, /*peer=*/true);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        std::tie(ip, port) = addressOf(fd_, /*peer=*/false);
    }
    socket_t socket() const override { return fd_; }

    // Whether exactly the request's bytes were taken, so the next request starts where it ends.
    bool tookAll() const { return delivered_ == allowed_; }

private:
    bool waitFor(short events, std::chrono::milliseconds timeout) const {
        const auto left = deadline_ - Clock::now();
        if (left <= Clock::duration::zero()) return false;
        pollfd entry{fd_, events, 0};
        const int ready = ::poll(&entry, 1, waitMs(std::min<Clock::duration>(left, timeout)));
        return ready > 0 && (entry.revents & (events | POLLHUP | POLLERR)) != 0;
    }

    bool receive() {
        pending_.erase(0, offset_);
        offset_ = 0;
        char buffer[kReceiveChunk];
        for (;;) {
            const ssize_t received = ::recv(fd_, buffer, sizeof buffer, 0);
            if (received > 0) {
                pending_.append(buffer, static_cast<std::size_t>(received));
                return true;
            }
            if (received == 0 || (errno != EAGAIN && errno != EINTR)) return false;
            if (!waitFor(POLLIN, limits_.readTimeout)) return false;
        }
    }

    const int fd_;
    std::string& pending_;
    std::size_t offset_ = 0;
    const std::size_t allowed_;
    std::size_t delivered_ = 0;
    const Clock::time_point deadline_;
    const HttpServer::Limits& limits_;
    bool skipContinue_;
};

std::size_t descriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1 << 20;
    return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace

HttpServer::HttpServer(Limits limits, std::function<std::string(int)> refusalBody)
    : limits_(std::move(limits)),
      refusalBody_(std::move(refusalBody)),
      bodyBudget_(limits_.maxBufferedBodyBytes, limits_.maxBufferedBodyBytesPerAddress) {
    set_payload_max_length(limits_.maxBodyBytes);
    set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(limits_.keepAliveTimeout).count());
    set_keep_alive_max_count(limits_.maxRequestsPerConnection);
}

HttpServer::~HttpServer() {
    close();
}

int HttpServer::bindTo(const std::string& host, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const std::string where = host + ":" + std::to_string(port);
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        throw std::runtime_error("not an IPv4 address: " + host);
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    int yes = 1;
    // SO_REUSEADDR only: a second service on a taken port must fail, not share it.
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    setNoDelay(listener_);
    socklen_t length = sizeof address;
    if (listener_ < 0 || wakeFd_ < 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, limits_.backlog) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const std::string reason = std::strerror(errno);
        close();
        throw std::runtime_error("cannot listen on " + where + ": " + reason);
    }
    return ntohs(address.sin_port);
}

void HttpServer::start() {
    // Room for the store's and the log's descriptors beside the connections.
    maxOpen_ = std::min(limits_.maxConnections, std::max<std::size_t>(descriptorLimit(), 128) - 64);
    running_ = true;
    for (std::size_t i = 0; i < std::max<std::size_t>(1, limits_.workers); ++i) {
        workers_.emplace_back([this] { workLoop(); });
    }
    poller_ = std::thread([this] { pollLoop(); });
}

void HttpServer::close() {
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        // Wakes the workers out of their reads and writes.
        for (const int fd : busy_) ::shutdown(fd, SHUT_RDWR);
    }
    queued_.notify_all();
    if (wakeFd_ >= 0) wake();
    if (poller_.joinable()) poller_.join();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    queue_.clear();
    returned_.clear();
    waiting_.clear();
    for (int* fd : {&listener_, &wakeFd_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void HttpServer::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

void HttpServer::pollLoop() {
    std::vector<pollfd> entries;
    while (running_) {
        Clock::time_point now = Clock::now();
        {
            std::lock_guard lock(mutex_);
            for (ConnectionPtr& connection : returned_) waiting_.push_back(std::move(connection));
            returned_.clear();
        }
        // Connections past their deadline are closed; the nearest other deadline bounds the wait.
        std::erase_if(waiting_, [&](const ConnectionPtr& c) {
            if (c->deadline > now) return false;
            --openConnections_;
            return true;
        });
        Clock::time_point nearest = now + std::chrono::seconds(1);
        for (const ConnectionPtr& connection : waiting_) {
            nearest = std::min(nearest, connection->deadline);
        }

        entries.clear();
        entries.push_back({wakeFd_, POLLIN, 0});
        const bool accepting = openConnections_ < maxOpen_ || !waiting_.empty();
        entries.push_back({accepting ? listener_ : -1, POLLIN, 0});
        for (const ConnectionPtr& connection : waiting_) {
            entries.push_back({connection->fd, POLLIN, 0});
        }
        if (::poll(entries.data(), entries.size(), waitMs(nearest - now)) < 0 && errno != EINTR) {
            break;
        }
        now = Clock::now();
        if (entries[0].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto drained = ::read(wakeFd_, &count, sizeof count);
        }
        // The waiting connections first: accepting may evict some of them.
        std::vector<ConnectionPtr> staying;
        staying.reserve(waiting_.size());
        for (std::size_t i = 0; i < waiting_.size(); ++i) {
            ConnectionPtr& connection = waiting_[i];
            const Progress progress =
                entries[i + 2].revents == 0 ? Progress::Waiting : readArrived(*connection, now);
            if (progress == Progress::Waiting) {
                staying.push_back(std::move(connection));
            } else if (progress == Progress::Complete) {
                dispatch(std::move(connection));
            } else {
                --openConnections_;
            }
        }
        waiting_ = std::move(staying);
        if (entries[1].revents != 0) acceptAll(now);
    }
    openConnections_ -= waiting_.size();
    waiting_.clear();
}

void HttpServer::acceptAll(Clock::time_point now) {
    for (int accepted = 0; accepted < 256; ++accepted) {
        if (openConnections_ >= maxOpen_ && !makeRoom()) {
            return;
        }
        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &peerLength,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        setNoDelay(fd);
        auto connection = std::make_unique<Connection>(fd, peer.sin_addr.s_addr, bodyBudget_);
        connection->since = now;
        connection->deadline = now + limits_.headerTimeout;
        ++openConnections_;
        waiting_.push_back(std::move(connection));
    }
}

// Closes the waiting connection that has waited longest, so that a flood of idle or slow
// connections gives way to new ones instead of shutting them out.
bool HttpServer::makeRoom() {
    if (waiting_.empty()) return false;
    const auto oldest = std::ranges::min_element(
        waiting_,
        [](const ConnectionPtr& a, const ConnectionPtr& b) { return a->since < b->since; });
    waiting_.erase(oldest);
    --openConnections_;
    return true;
}

HttpServer::Progress HttpServer::readArrived(Connection& connection, Clock::time_point now) {
    char buffer[kReceiveChunk];
    const ssize_t received = ::recv(connection.fd, buffer, sizeof buffer, 0);
    if (received < 0 && (errno == EAGAIN || errno == EINTR)) return Progress::Waiting;
    if (connection.draining) {
        if (received <= 0) return Progress::Finished;
        connection.drained += static_cast<std::size_t>(received);
        connection.deadline = std::min(now + kDrainTime, connection.drainEnd);
        return connection.drained < connection.drainLimit ? Progress::Waiting : Progress::Finished;
    }
    if (received <= 0) return Progress::Finished;
    if (connection.pending.empty() && connection.served > 0) {
        // A kept-alive connection's next request starts: its head gets the whole head time.
        // A new connection's head runs on the clock of its accept.
        connection.since = now;
        connection.deadline = now + limits_.headerTimeout;
    }
    connection.pending.append(buffer, static_cast<std::size_t>(received));
    if (connection.headLength > 0) connection.lastBodyByte = now;
    return advance(connection, now);
}

std::size_t HttpServer::bodyLimitOf(std::string_view head) const {
    if (!bodyLimit_) return limits_.maxBodyBytes;
    const auto [method, path] = methodAndPath(head);
    return std::min(bodyLimit_(method, path), limits_.maxBodyBytes);
}

HttpServer::Progress HttpServer::advance(Connection& connection, Clock::time_point now) {
    if (connection.headLength == 0) {
        const auto end = headEnd(connection.pending);
        if (end.value_or(connection.pending.size()) > limits_.maxHeadBytes) {
            refuse(connection, 431);
            connection.pending.clear();
            return Progress::Finished;
        }
        if (!end) return Progress::Waiting;
        const std::string_view head = std::string_view(connection.pending).substr(0, *end);
        const BodyFraming framing = bodyFramingOf(head);
        connection.headLength = *end;
        connection.framing = framing.kind;
        connection.bodyLimit = bodyLimitOf(head);
        connection.bodyLength = framing.length;
        connection.bodyStart = now;
        connection.lastBodyByte = now;
        if (framing.kind == Framing::Bad) {
            // Where the body ends cannot be told, nor so where a next request would begin.
            refuseAndDrain(connection, 400, now);
            return Progress::Waiting;
        }
        if (framing.kind == Framing::Length && framing.length > connection.bodyLimit) {
            // Past the limit the body is refused unread.
            refuseAndDrain(connection, 413, now);
            return Progress::Waiting;
        }
    }

    const std::size_t arrived = connection.pending.size() - connection.headLength;
    bool whole = false;
    switch (connection.framing) {
        case Framing::None:
            whole = true;
            break;
        case Framing::Length:
            whole = arrived >= connection.bodyLength;
            break;
        case Framing::Bad:
            break;
        case Framing::Chunked: {
            const std::size_t scanned = connection.chunks.consumed();
            const auto state = connection.chunks.feed(
                std::string_view(connection.pending).substr(connection.headLength + scanned));
            // Chunk framing around a body within the limit takes a bounded share of the wire.
            if (connection.chunks.content() > connection.bodyLimit ||
                connection.chunks.consumed() > 2 * connection.bodyLimit + kFramingAllowance) {
                refuseAndDrain(connection, 413, now);
                return Progress::Waiting;
            }
            // A malformed body goes to the parser, which refuses it.
            whole = state != ChunkScanner::State::Reading;
            connection.bodyLength = connection.chunks.consumed();
            break;
        }
    }
    // The budget is taken as the bytes arrive, not as a head declares them: a head alone
    // holds nothing.
    const std::size_t bodyCap =
        connection.framing == Framing::Length ? connection.bodyLength : connection.bodyLimit;
    if (!connection.reservation.holdUpTo(std::min(arrived, bodyCap))) {
        refuseAndDrain(connection, 503, now);
        return Progress::Waiting;
    }
    if (whole) return Progress::Complete;

    const std::string_view head =
        std::string_view(connection.pending).substr(0, connection.headLength);
    if (!connection.continueSent && arrived == 0) {
        if (const auto expect = headerField(head, "Expect");
            expect && equalsIgnoringCase(*expect, "100-continue")) {
            sendNow(connection.fd, kContinue);
            connection.continueSent = true;
        }
    }
    // The body's deadline: the request's, a silence no longer than the read timeout, and the
    // minimum rate once the grace is over.
    const auto rateDeadline =
        connection.bodyStart + limits_.bodyGrace +
        std::chrono::milliseconds(arrived * 1000 /
                                  std::max<std::size_t>(1, limits_.minBodyBytesPerSecond));
    connection.deadline = std::min({connection.since + limits_.requestTimeout,
                                    connection.lastBodyByte + limits_.readTimeout, rateDeadline});
    return Progress::Waiting;
}

void HttpServer::refuse(Connection& connection, int status) {
    const std::string body = refusalBody_ ? refusalBody_(status) : std::string();
    sendNow(connection.fd, "HTTP/1.1 " + std::to_string(status) + " " + statusText(status) +
                               "\r\nContent-Type: application/json; charset=utf-8"
                               "\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                               body);
}

void HttpServer::refuseAndDrain(Connection& connection, int status, Clock::time_point now) {
    refuse(connection, status);
    ::shutdown(connection.fd, SHUT_WR);
    // A client that sends its whole body before it reads the answer gets to read it: a refused
    // body of a length the service takes elsewhere is read away, a larger one only in part.
    const std::size_t unread =
        connection.framing == Framing::Length
            ? connection.bodyLength -
                  std::min(connection.bodyLength, connection.pending.size() - connection.headLength)
            : limits_.maxBodyBytes;
    connection.draining = true;
    connection.drained = 0;
    connection.drainLimit = std::max(kDrainBytes, std::min(unread, limits_.maxBodyBytes));
    connection.drainEnd = now + limits_.requestTimeout;
    connection.pending.clear();
    connection.reservation.release();
    connection.deadline = now + kDrainTime;
}

void HttpServer::dispatch(ConnectionPtr connection) {
    {
        std::lock_guard lock(mutex_);
        if (running_ && queue_.size() < limits_.queueLength) {
            queue_.push_back(std::move(connection));
            queued_.notify_one();
            return;
        }
    }
    refuse(*connection, 503);
    --openConnections_;
}

void HttpServer::workLoop() {
    for (;;) {
        ConnectionPtr connection;
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [this] { return !running_ || !queue_.empty(); });
            if (!running_) return;
            connection = std::move(queue_.front());
            queue_.pop_front();
            busy_.insert(connection->fd);
        }
        const int fd = connection->fd;
        serve(std::move(connection));
        std::lock_guard lock(mutex_);
        busy_.erase(busy_.find(fd));
    }
}

void HttpServer::serve(ConnectionPtr connection) {
    ++connection->served;
    const bool reusable =
        connection->framing == Framing::Length || connection->framing == Framing::None;
    const bool last =
        !running_ || !reusable || connection->served >= limits_.maxRequestsPerConnection;
    bool clientClosing = false;
    bool answered = false;
    bool tookAll = false;
    {
        RequestStream stream(
            connection->fd, connection->pending, connection->headLength + connection->bodyLength,
            connection->since + limits_.requestTimeout, limits_, connection->continueSent);
        answered = process_request(stream, last, clientClosing, nullptr);
        tookAll = stream.tookAll();
    }
    connection->nextRequest();
    if (!answered) {
        --openConnections_;
        return;
    }
    if (clientClosing || last || !tookAll) {
        ::shutdown(connection->fd, SHUT_WR);
        connection->draining = true;
        connection->drainLimit = kDrainBytes;
        connection->drainEnd = Clock::now() + kDrainTime;
        connection->pending.clear();
        connection->deadline = connection->drainEnd;
        return handBack(std::move(connection));
    }
    const Clock::time_point now = Clock::now();
    connection->since = now;
    // The worker never waits for a kept-alive connection's next request, nor serves it ahead
    // of others: the connection goes back to the poller, or, when its next request is already
    // here whole, to the back of the queue. A client looping on its connections thus takes
    // its turn with everyone else, however many connections it keeps.
    if (connection->pending.empty()) {
        connection->deadline = now + limits_.keepAliveTimeout;
        return handBack(std::move(connection));
    }
    // Bytes of the next request already here put it on the head's clock.
    connection->deadline = now + limits_.headerTimeout;
    switch (advance(*connection, now)) {
        case Progress::Complete:
            return dispatch(std::move(connection));
        case Progress::Waiting:
            return handBack(std::move(connection));
        case Progress::Finished:
            --openConnections_;
            return;
    }
}

void HttpServer::handBack(ConnectionPtr connection) {
    {
        std::lock_guard lock(mutex_);
        if (!running_) {
            --openConnections_;
            return;
        }
        returned_.push_back(std::move(connection));
    }
    wake();
}

}  // namespace demoservice
