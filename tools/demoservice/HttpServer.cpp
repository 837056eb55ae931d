#include "tools/demoservice/HttpServer.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/uio.h>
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

#include "platform/foundation/FileDescriptor.h"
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

// Both ends of a connection, taken once at the accept, not asked of the kernel per request.
struct SocketAddresses {
    std::string peer;
    int peerPort = 0;
    std::string local;
    int localPort = 0;
};

}  // namespace connection_parts

using connection_parts::ChunkScanner;
using connection_parts::SocketAddresses;
using Framing = BodyFraming::Kind;

struct HttpServer::Connection {
    Connection(int socket, std::uint32_t generation, BodyBudget& bodyBudget,
               ReplyPieces& replyPieces, SendBuffers& sendBuffers)
        : fd(socket),
          generation(generation),
          pieces(replyPieces),
          buffers(sendBuffers),
          sendBuffer(sendBuffers.fresh()),
          reservation(bodyBudget) {}
    // Closed plainly once the kernel holds no grown tail of its replies (see retire), or reset,
    // which lets the tail go.
    ~Connection() {
        buffers.giveBack(sendBuffer);
        ::close(fd);
        // What was kept for it goes to the next reply waiting.
        if (askedForPiece) pieces.forget(key());
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Whether it may be closed for a new connection while it waits: it is answered for the last
    // time, or past `slowFrom` (idle, its head or body slow, or a new one past its grace). A
    // reply going out, or one whose grown tail the kernel still holds, is bounded by its own
    // floor rate instead.
    bool makesRoom(Clock::time_point now) const {
        if (writing || sendBuffer.booked > 0) return false;
        return draining || now >= slowFrom;
    }

    // Lets go of what its requests and replies hold beside its socket: it is closed, its
    // socket kept while the kernel holds its replies' grown tail.
    void letGo() {
        reservation.release();
        pending = std::string();
        out = std::string();
        replyBody = nullptr;
        replyFile.reset();
        piece.reset();
        shared.reset();
        // What was kept for it goes to the next reply waiting.
        if (std::exchange(askedForPiece, false)) pieces.forget(key());
    }

    // When a body that comes no faster than it has so far stops being live.
    Clock::time_point slowFromNow(const HttpServer::Limits& limits) const {
        const std::size_t arrived = pending.size() - headLength;
        return bodyStart + limits.liveBodyGrace +
               std::chrono::milliseconds(arrived * 1000 /
                                         std::max<std::size_t>(1, limits.liveBodyBytesPerSecond));
    }

    // The bytes a second of what it waits for since that began: its head, or its body once
    // the head is in; none while idle.
    double progress(Clock::time_point now) const {
        const Clock::time_point from = headLength > 0 ? bodyStart : since;
        const std::size_t bytes = headLength > 0 ? pending.size() - headLength : pending.size();
        const auto waited = std::max<Clock::duration>(now - from, std::chrono::milliseconds(1));
        return static_cast<double>(bytes) / std::chrono::duration<double>(waited).count();
    }

    // What its events carry: a descriptor taken again by a later connection is told apart.
    std::uint64_t key() const {
        return (std::uint64_t{generation} << 32) | static_cast<std::uint32_t>(fd);
    }

    // Forgets the request just served; the bytes of the next one stay in `pending`.
    void nextRequest() {
        headLength = 0;
        framing = Framing::None;
        bodyLength = 0;
        bodyLimit = 0;
        continueSent = false;
        chunks = ChunkScanner();
        payerSettled = false;
        nextPayerQuestion = 0;
        slowFrom = Clock::time_point::max();
        reservation.release();
    }

    const int fd;
    const std::uint32_t generation;
    SocketAddresses addresses;

    // Under the server's mutex: waiting in the epoll set for its next event, no thread having
    // it (only such a connection is closed by a deadline or for a new one); an event that came
    // while a thread had it.
    bool armed = false;
    bool eventCame = false;

    // The rest belongs to the thread that has the connection (and is read under the mutex
    // while it is armed).
    bool inEpoll = false;
    std::string pending;  // received and not handled yet: the current request's bytes and on
    // The first byte of the current request (or the accept, or the start of the idle wait).
    Clock::time_point since;
    Clock::time_point deadline;  // when a waiting connection is given up
    std::size_t served = 0;
    // Answered for the last time: what the client still sends is read and dropped until it
    // closes, so that closing with unread bytes does not reset the reply away.
    bool draining = false;
    std::size_t drained = 0;
    std::size_t drainLimit = 0;
    Clock::time_point drainEnd;  // however the client keeps sending

    // The reply being written: what the parser wrote and is not sent yet (the head, a small
    // body), a large body's source with how far it was read, and the piece of it read last,
    // held until the socket has taken it all.
    bool writing = false;
    std::string out;
    std::size_t outSent = 0;
    HttpServer::BodyReader replyBody;
    std::size_t replyBodyOffset = 0;
    std::size_t replyBodyEnd = 0;
    ReplyPieces& pieces;
    std::optional<std::uint64_t> replyKey;          // the body's bytes never change under it
    std::optional<HttpServer::BodyFile> replyFile;  // the body is sent from it when set
    std::optional<ReplyPieces::Piece> piece;
    std::optional<ReplyPieces::Shared> shared;  // sent instead of `piece` when set
    std::size_t pieceLength = 0;
    std::size_t pieceSent = 0;
    // Its send buffer as the kernel counts it and what it holds of the growth (see
    // SendBuffers), and whether the socket took no more when its reply last waited for room.
    SendBuffers& buffers;
    SendBuffers::Buffer sendBuffer;
    bool socketFull = false;
    // Waiting for a buffer of the replies' budget (armed for no event until one is kept for
    // it); ever asked to wait for one.
    bool waitsForPiece = false;
    bool askedForPiece = false;
    // What a handler streams (streamBody), until the parser writes the reply's head.
    HttpServer::BodyReader offeredBody;
    std::size_t offeredLength = 0;
    std::optional<std::uint64_t> offeredKey;
    std::optional<HttpServer::BodyFile> offeredFile;
    bool lastReply = false;  // the connection is drained and closed after it
    // What its reader is measured by, counted over the whole connection, every reply: a reply
    // pipelined behind another starts while the kernel still holds the first one's tail, which
    // its reader takes first. What was sent, and of it before the current reply.
    std::size_t sent = 0;
    std::size_t sentBeforeReply = 0;
    // How far its reader is ahead of the floor rate's clock, in bytes; what it had taken, and
    // when (on the reply clock, in seconds), at the reply timer's last look.
    double readerLead = 0;
    std::size_t takenBefore = 0;
    double lookedAt = 0;
    double replyStart = 0;
    std::string requestLine;  // of the request answered, for the log

    // The current request, once its head is in.
    std::size_t headLength = 0;  // 0 while the head is not whole
    Framing framing = Framing::None;
    std::size_t bodyLength = 0;  // Length: as declared; Chunked: the wire bytes of the body
    std::size_t bodyLimit = 0;
    bool continueSent = false;
    Clock::time_point bodyStart;
    Clock::time_point lastBodyByte;
    // From then on it may be closed for a new connection at the cap (see makesRoom).
    Clock::time_point slowFrom = Clock::time_point::max();
    ChunkScanner chunks;
    // Whether the payer of the body is known (or will stay the anonymous share), and how much
    // of the body must be in before it is asked again.
    bool payerSettled = false;
    std::size_t nextPayerQuestion = 0;
    BodyReservation reservation;
};

namespace {

constexpr std::size_t kReceiveChunk = 16 * 1024;
// What one thread reads of one connection before the others get their turn.
constexpr std::size_t kChunksPerTurn = 16;
constexpr std::size_t kAcceptsPerTurn = 64;
// What one thread writes of one reply from memory before the others get their turn. A reply
// from a file hands the kernel the file's pages, no copy through the process: its turn is the
// largest send buffer (ConnectionLimits::maxKernelSendBytes), which costs the thread no more
// (a turn of 1 MB handed an 8 MB file reply from thread to thread eight times).
constexpr std::size_t kReplyBytesPerTurn = 1024 * 1024;
// A body's rest this long at most is read whole, the socket's room not asked.
constexpr std::size_t kAskedRoomAbove = 64 * 1024;
// Buffers of replies' pieces kept for the next pieces rather than given back to the system.
constexpr std::size_t kKeptPieces = 8;
// The least piece read for a socket that takes less now (it is woken once it takes a third of
// its buffer).
constexpr std::size_t kLeastPiece = 16 * 1024;

// Chunk framing around a capped body; past it a chunked body is cut off as unreadable.
constexpr std::size_t kFramingAllowance = 64 * 1024;
// How long and how far a closing connection's last bytes are read and dropped.
constexpr auto kDrainTime = std::chrono::seconds(1);
constexpr std::size_t kDrainBytes = 256 * 1024;
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
// Where a body names its payer: its first bytes (the client sends its fields before a file).
constexpr std::size_t kPayerWindow = 64 * 1024;
constexpr std::size_t kFirstPayerQuestion = 512;
// Deadlines closer together than this are swept at once.
constexpr auto kTimerSlack = std::chrono::milliseconds(10);

// The tags of the epoll set's own descriptors; a connection's tag is its key, whose low half
// (a descriptor) never comes near these.
constexpr std::uint64_t kStopTag = ~std::uint64_t{0};
constexpr std::uint64_t kListenerTag = kStopTag - 1;
constexpr std::uint64_t kTimerTag = kStopTag - 2;
constexpr std::uint64_t kWorkTag = kStopTag - 3;
constexpr std::uint64_t kReplyTimerTag = kStopTag - 4;

int waitMs(Clock::duration duration) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
    return static_cast<int>(std::clamp<std::int64_t>(ms, 0, 60'000));
}

void setNoDelay(int fd) {
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

// What the kernel holds of what was sent, not taken by the peer yet.
std::size_t unsentBytes(int fd) {
    return SendBuffers::unsent(fd);
}

// What the socket takes now: its send buffer (`kernelSendBytes`, which the listener gave it)
// less what the kernel holds of what was sent.
std::size_t sendRoom(int fd, std::size_t buffer) {
    return buffer - std::min(buffer, unsentBytes(fd));
}

// Whether the connection is closed at the kernel: its peer reset it (or both sides closed it),
// so nobody takes what was sent and the kernel holds none of it, whatever SIOCOUTQ still says
// (a reset leaves the count of what was not taken as it was).
bool peerGone(int fd) {
    tcp_info info{};
    socklen_t length = sizeof info;
    return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
           info.tcpi_state == TCP_CLOSE;
}

// What the peer sent that the kernel holds, not read by the service yet.
std::size_t unreadBytes(int fd) {
    int waiting = 0;
    if (::ioctl(fd, SIOCINQ, &waiting) != 0 || waiting < 0) return 0;
    return static_cast<std::size_t>(waiting);
}

std::string bytesPerSecond(double rate) {
    return std::to_string(static_cast<std::size_t>(rate)) + " B/s";
}

std::string secondsOf(double seconds) {
    const auto tenths = static_cast<std::int64_t>(std::max(0.0, seconds) * 10);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

void resetOnClose(int fd) {
    const linger now{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
}

// Sends what the socket takes right now; the rest of a refusal is not worth waiting for.
void sendNow(int fd, std::string_view bytes) {
    [[maybe_unused]] const auto sent =
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

std::string_view statusText(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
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

std::pair<std::string, int> addressOf(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return {text, ntohs(address.sin_port)};
}

bool epollControl(int epoll, int operation, int fd, std::uint64_t tag, std::uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.u64 = tag;
    return ::epoll_ctl(epoll, operation, fd, &event) == 0;
}

constexpr std::uint32_t kOneEvent = EPOLLIN | EPOLLONESHOT;

// One request's view of its connection: the bytes already received first, then the socket,
// never more than the head and the body's budget, every wait bounded by the read timeout and
// by the request's deadline. What the parser writes goes to `out`, sent by the connection.
class RequestStream final : public httplib::Stream {
public:
    // `continueSent`: the connection layer already told the client to send its body, so the
    // parser's own "100 Continue" is not sent a second time.
    RequestStream(int fd, const SocketAddresses& addresses, std::string& pending,
                  std::size_t allowed, Clock::time_point deadline, const HttpServer::Limits& limits,
                  bool continueSent, std::string& out)
        : addresses_(addresses),
          fd_(fd),
          pending_(pending),
          allowed_(allowed),
          deadline_(deadline),
          limits_(limits),
          skipContinue_(continueSent),
          out_(out) {}

    ~RequestStream() override { pending_.erase(0, offset_); }

    bool is_readable() const override {
        return offset_ < pending_.size() || waitFor(POLLIN, limits_.readTimeout);
    }
    bool is_writable() const override { return true; }

    // The parser reads a head byte by byte: one byte is taken without a copy call.
    ssize_t read(char* ptr, std::size_t size) override {
        if (delivered_ >= allowed_) return 0;
        if (offset_ == pending_.size() && !receive()) return -1;
        const std::size_t count =
            std::min({size, allowed_ - delivered_, pending_.size() - offset_});
        if (count == 1) {
            *ptr = pending_[offset_];
        } else {
            std::memcpy(ptr, pending_.data() + offset_, count);
        }
        offset_ += count;
        delivered_ += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, std::size_t size) override {
        if (std::exchange(skipContinue_, false) && std::string_view(ptr, size) == kContinue) {
            return static_cast<ssize_t>(size);
        }
        out_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = addresses_.peer;
        port = addresses_.peerPort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = addresses_.local;
        port = addresses_.localPort;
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

    const SocketAddresses& addresses_;
    const int fd_;
    std::string& pending_;
    std::size_t offset_ = 0;
    const std::size_t allowed_;
    std::size_t delivered_ = 0;
    const Clock::time_point deadline_;
    const HttpServer::Limits& limits_;
    bool skipContinue_;
    std::string& out_;
};

std::size_t descriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1 << 20;
    return static_cast<std::size_t>(limit.rlim_cur);
}

itimerspec every(std::chrono::milliseconds interval) {
    const auto period = std::max(interval, std::chrono::milliseconds(1));
    itimerspec spec{};
    spec.it_interval.tv_sec = period.count() / 1000;
    spec.it_interval.tv_nsec = period.count() % 1000 * 1'000'000;
    spec.it_value = spec.it_interval;
    return spec;
}

itimerspec timerAt(Clock::time_point when) {
    // The steady clock is CLOCK_MONOTONIC, the timer's clock.
    const auto since = when.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    itimerspec spec{};
    spec.it_value.tv_sec = seconds.count();
    spec.it_value.tv_nsec =
        std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count();
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) spec.it_value.tv_nsec = 1;
    return spec;
}

// Whether the head starts with a request line "METHOD target HTTP/1.x" (else the parser
// refuses it).
bool hasRequestLine(std::string_view head) {
    std::string_view line = head.substr(0, head.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t first = line.find(' ');
    const std::size_t last = line.rfind(' ');
    return first != std::string_view::npos && first > 0 && last != first &&
           line.substr(last + 1).starts_with("HTTP/1.");
}

bool connectionWaiting(int listener) {
    pollfd entry{listener, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
}

// Renames the head's "Range" fields to HttpServer::kRangeField; the head's new length.
std::size_t renameRangeFields(std::string& pending, std::size_t headLength) {
    constexpr std::string_view kRange = "Range";
    const std::size_t longer = HttpServer::kRangeField.size() - kRange.size();
    std::size_t start = pending.find('\n');  // past the request line
    while (start != std::string::npos && start + 1 < headLength) {
        ++start;
        std::size_t end = std::min(pending.find('\n', start), headLength);
        const std::size_t colon = pending.find(':', start);
        if (colon < end &&
            equalsIgnoringCase(std::string_view(pending).substr(start, colon - start), kRange)) {
            pending.replace(start, kRange.size(), HttpServer::kRangeField);
            headLength += longer;
            end += longer;
        }
        start = end;
    }
    return headLength;
}

}  // namespace

thread_local HttpServer::Connection* HttpServer::serving_ = nullptr;

HttpServer::HttpServer(Limits limits, std::function<std::string(int)> refusalBody)
    : limits_(std::move(limits)),
      refusalBody_(std::move(refusalBody)),
      bodyBudget_({.total = limits_.maxBufferedBodyBytes,
                   .perPayer = limits_.maxBufferedBodyBytesPerUser,
                   .anonymous = limits_.maxBufferedBodyBytesAnonymous,
                   .anonymousEach = limits_.maxBufferedBodyBytesPerAnonymousRequest,
                   .anonymousPerAddress = limits_.maxBufferedAnonymousBytesPerAddress,
                   .reserve = limits_.bufferedBodyBytesForUsersHoldingNothing}),
      smallBodyBudget_({.total = limits_.maxBufferedSmallBodyBytes,
                        .perPayer = limits_.maxBufferedSmallBodyBytes,
                        .anonymous = limits_.maxBufferedSmallBodyBytes,
                        .anonymousEach = limits_.smallBodyBytes,
                        .anonymousPerAddress = limits_.maxBufferedAnonymousBytesPerAddress}),
      sendBuffers_(limits_.kernelSendBytes, limits_.grownKernelSendBytes),
      replyPieces_(
          {.total = limits_.maxHeldReplyBytes,
           .pieceBytes = std::max<std::size_t>(1, limits_.replyPieceBytes),
           .kept = kKeptPieces,
           .keepIdleFor = std::chrono::duration<double>(kKeepIdleSharedPieces).count()},
          [this](std::uint64_t key) { wakeForPiece(key); }, [this] { return replyClock_->now(); }) {
    set_payload_max_length(limits_.maxBodyBytes);
    set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(limits_.keepAliveTimeout).count());
    set_keep_alive_max_count(limits_.maxRequestsPerConnection);
    set_post_routing_handler(takeReplyBody);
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
    int yes = 1;
    // SO_REUSEADDR only: a second service on a taken port must fail, not share it.
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    setNoDelay(listener_);
    // Accepted connections take the listener's send buffer, with no call each.
    SendBuffers::set(listener_, limits_.kernelSendBytes);
    socklen_t length = sizeof address;
    if (listener_ < 0 ||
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
    // Room for the store's and the log's descriptors beside the connections, and for the file
    // each connection's reply may hold open.
    maxOpen_ =
        std::min(limits_.maxConnections, (std::max<std::size_t>(descriptorLimit(), 128) - 64) / 2);
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    stopFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    workFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC | EFD_SEMAPHORE);
    replyTimerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (epoll_ < 0 || stopFd_ < 0 || timerFd_ < 0 || workFd_ < 0 || replyTimerFd_ < 0 ||
        !epollControl(epoll_, EPOLL_CTL_ADD, stopFd_, kStopTag, EPOLLIN) ||
        !epollControl(epoll_, EPOLL_CTL_ADD, workFd_, kWorkTag, EPOLLIN) ||
        !epollControl(epoll_, EPOLL_CTL_ADD, timerFd_, kTimerTag, kOneEvent) ||
        !epollControl(epoll_, EPOLL_CTL_ADD, replyTimerFd_, kReplyTimerTag, kOneEvent) ||
        !epollControl(epoll_, EPOLL_CTL_ADD, listener_, kListenerTag, kOneEvent)) {
        const std::string reason = std::strerror(errno);
        close();
        throw std::runtime_error("cannot wait for connections: " + reason);
    }
    {
        std::lock_guard lock(mutex_);
        running_ = true;
        listenerArmed_ = true;
    }
    // One thread more than there are handlers: while every handler is busy, one still reads
    // whole requests into the queue and refuses past it.
    const std::size_t threads = std::max<std::size_t>(1, limits_.workers) + 1;
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { eventLoop(); });
}

void HttpServer::close() {
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        // Wakes the threads out of the reads and writes of the requests they serve.
        for (const ConnectionPtr& connection : connections_) {
            if (connection && !connection->armed) ::shutdown(connection->fd, SHUT_RDWR);
        }
    }
    if (stopFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(stopFd_, &one, sizeof one);
    }
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    queue_.clear();
    connections_.clear();
    lingering_.clear();
    open_ = 0;
    replyTimerRunning_ = false;
    for (int* fd : {&listener_, &epoll_, &stopFd_, &timerFd_, &workFd_, &replyTimerFd_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void HttpServer::eventLoop() {
    for (;;) {
        epoll_event event{};
        const int ready = ::epoll_wait(epoll_, &event, 1, -1);
        if (ready < 0 && errno != EINTR) return;
        if (ready <= 0) continue;
        switch (event.data.u64) {
            case kStopTag:
                return;
            case kListenerTag:
                acceptAll();
                break;
            case kTimerTag:
                sweep();
                break;
            case kReplyTimerTag:
                checkReplies();
                break;
            case kWorkTag:
                serveHandedOff();
                break;
            default:
                onConnectionEvent(event.data.u64, event.events);
        }
    }
}

void HttpServer::onConnectionEvent(std::uint64_t key, std::uint32_t events) {
    if (Connection* connection = claim(key)) {
        // A reply whose peer reset the connection (or closed it both ways) has nobody to take
        // it: one waiting for a buffer of the budget was woken by the reset again and again,
        // and kept its descriptor until a buffer came.
        if (connection->writing && (events & (EPOLLERR | EPOLLHUP)) != 0) {
            return closeConnection(*connection);
        }
        Connection* whole =
            connection->writing ? writeReply(*connection) : readUntilWaiting(*connection);
        if (whole) onComplete(*whole);
    }
}

HttpServer::Connection* HttpServer::claim(std::uint64_t key) {
    const auto fd = static_cast<std::size_t>(key & 0xffff'ffffU);
    std::lock_guard lock(mutex_);
    Connection* connection = fd < connections_.size() ? connections_[fd].get() : nullptr;
    if (!connection || connection->key() != key) return nullptr;
    if (!connection->armed) {
        connection->eventCame = true;
        return nullptr;
    }
    connection->armed = false;
    return connection;
}

bool HttpServer::arm(Connection& connection) {
    // A reply waiting for a buffer waits for no event of its socket: it is woken once a buffer
    // is kept for it (wakeForPiece).
    const std::uint32_t events = !connection.writing        ? kOneEvent
                                 : connection.waitsForPiece ? std::uint32_t{EPOLLONESHOT}
                                                            : EPOLLOUT | EPOLLONESHOT;
    epollControl(epoll_, connection.inEpoll ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, connection.fd,
                 connection.key(), events);
    connection.inEpoll = true;
    bool listen = false;
    {
        std::lock_guard lock(mutex_);
        if (std::exchange(connection.eventCame, false)) return false;
        connection.armed = true;
        lowerTimerLocked(connection.deadline);
        if (connection.writing || connection.sendBuffer.booked > 0) startReplyTimerLocked();
        // At the cap with no room, listening waits for a connection that can make room.
        listen =
            running_ && connection.makesRoom(Clock::now()) && !std::exchange(listenerArmed_, true);
    }
    if (listen) epollControl(epoll_, EPOLL_CTL_MOD, listener_, kListenerTag, kOneEvent);
    return true;
}

HttpServer::Connection* HttpServer::readUntilWaiting(Connection& connection) {
    for (;;) {
        switch (readArrived(connection, Clock::now())) {
            case Progress::Waiting:
                if (arm(connection)) return nullptr;
                break;  // bytes came meanwhile
            case Progress::Complete:
                return &connection;
            case Progress::Finished:
                closeConnection(connection);
                return nullptr;
        }
    }
}

HttpServer::Connection* HttpServer::rest(Connection& connection) {
    return arm(connection) ? nullptr : readUntilWaiting(connection);
}

void HttpServer::closeConnection(Connection& connection) {
    ConnectionPtr closing;
    {
        std::lock_guard lock(mutex_);
        closing = std::move(connections_[static_cast<std::size_t>(connection.fd)]);
        --open_;
    }
    retire(std::move(closing));
}

// A socket closed plainly keeps what the kernel holds of its replies until the peer takes it,
// outside every count: one whose grown tail the kernel holds stays open, shut for writing and
// counted, until the kernel lets the tail go (checkReplies).
void HttpServer::retire(ConnectionPtr connection) {
    sendBuffers_.shrink(connection->fd, connection->sendBuffer);
    // Nobody takes a tail once the peer has gone: its socket closes at once (the booking goes
    // back as it does).
    const bool lingers =
        sendBuffers_.settle(connection->fd, connection->sendBuffer) && !peerGone(connection->fd);
    if (lingers) {
        ::shutdown(connection->fd, SHUT_WR);
        connection->letGo();
    }
    bool listen = false;
    {
        std::lock_guard lock(mutex_);
        if (lingers && running_) {
            lingering_.push_back(std::move(connection));
            startReplyTimerLocked();
        } else {
            listen = running_ && !std::exchange(listenerArmed_, true);
        }
        if (!running_) listenerArmed_ = false;
    }
    // Outside the lock: what was kept for it goes to a reply waiting, which takes the lock.
    connection.reset();
    if (listen) epollControl(epoll_, EPOLL_CTL_MOD, listener_, kListenerTag, kOneEvent);
}

Clock::time_point HttpServer::nextSlowLocked() const {
    Clock::time_point next = Clock::time_point::max();
    for (const ConnectionPtr& connection : connections_) {
        if (connection && connection->armed && !connection->draining) {
            next = std::min(next, connection->slowFrom);
        }
    }
    return next;
}

void HttpServer::lowerTimerLocked(Clock::time_point deadline) {
    if (deadline == Clock::time_point::max() || deadline >= timerAt_) return;
    timerAt_ = deadline;
    const itimerspec spec = timerAt(deadline);
    ::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &spec, nullptr);
}

void HttpServer::sweep() {
    std::uint64_t expirations = 0;
    [[maybe_unused]] const auto read = ::read(timerFd_, &expirations, sizeof expirations);
    const Clock::time_point now = Clock::now();
    std::vector<std::pair<ConnectionPtr, std::string>> expired;
    bool listen = false;
    {
        std::lock_guard lock(mutex_);
        Clock::time_point nearest = Clock::time_point::max();
        for (ConnectionPtr& connection : connections_) {
            if (!connection || !connection->armed) continue;
            if (connection->deadline > now) {
                nearest = std::min(nearest, connection->deadline);
                continue;
            }
            // Bytes waiting unread were sent by the client: the service is behind, not the
            // client (a busy loop once closed new connections whose heads had come in time,
            // with no answer and no word in the log). Their event comes; read, the connection
            // meets its deadline again, at once if it is still short of what it waits for.
            if (!connection->draining && unreadBytes(connection->fd) > 0) continue;
            std::string why =
                connection->draining ? std::string() : missedDeadline(*connection, now);
            expired.emplace_back(std::move(connection), std::move(why));
        }
        open_ -= expired.size();
        // At the cap, a body that became slow since may make room: listening again looks.
        listen = running_ && !std::exchange(listenerArmed_, true);
        timerAt_ = Clock::time_point::max();
        if (nearest != Clock::time_point::max())
            lowerTimerLocked(std::max(nearest, now + kTimerSlack));
    }
    // A connection answered for the last time ends as its answer said; any other is logged.
    for (auto& [connection, why] : expired) {
        if (!why.empty())
            logCut(connection->pending.empty() ? connection->requestLine : connection->pending,
                   why);
        retire(std::move(connection));
    }
    expired.clear();
    if (listen) epollControl(epoll_, EPOLL_CTL_MOD, listener_, kListenerTag, kOneEvent);
    epollControl(epoll_, EPOLL_CTL_MOD, timerFd_, kTimerTag, kOneEvent);
}

// Why a connection waiting past its deadline is closed, for the log.
std::string HttpServer::missedDeadline(const Connection& connection, Clock::time_point now) const {
    const auto seconds = [](auto duration) {
        return secondsOf(std::chrono::duration<double>(duration).count());
    };
    if (connection.headLength == 0) {
        if (!connection.pending.empty()) {
            return "closed: its head did not come whole within " + seconds(limits_.headerTimeout);
        }
        return connection.served == 0
                   ? "closed: no request came within " + seconds(limits_.headerTimeout) +
                         " of its accept"
                   : "closed: idle " + seconds(limits_.keepAliveTimeout) + " after its last reply";
    }
    if (now >= connection.since + limits_.requestTimeout) {
        return "closed: its request took over " + seconds(limits_.requestTimeout);
    }
    if (now >= connection.lastBodyByte + limits_.readTimeout) {
        return "closed: its body stopped for " + seconds(limits_.readTimeout);
    }
    return "closed: its body came slower than " +
           bytesPerSecond(static_cast<double>(limits_.minBodyBytesPerSecond));
}

void HttpServer::startReplyTimerLocked() {
    if (replyTimerRunning_) return;
    const itimerspec spec = every(limits_.replyCheckInterval);
    replyTimerRunning_ = ::timerfd_settime(replyTimerFd_, 0, &spec, nullptr) == 0;
}

void HttpServer::checkReplies() {
    std::uint64_t ticks = 0;
    [[maybe_unused]] const auto read = ::read(replyTimerFd_, &ticks, sizeof ticks);
    const double now = replyClock_->now();
    std::vector<std::pair<ConnectionPtr, std::string>> cut;
    std::vector<ConnectionPtr> closing;
    bool listen = false;
    {
        std::lock_guard lock(mutex_);
        bool waiting = false;
        // A reader slower than the promised rate is reset (closed plainly, the kernel would
        // keep the reply's unsent bytes) and logged once the lock is let go; any other is
        // waited for.
        const auto cutOrWait = [&](ConnectionPtr& connection) {
            std::string why = slowReaderLocked(*connection, now);
            if (why.empty()) {
                waiting = true;
                return;
            }
            resetOnClose(connection->fd);
            cut.emplace_back(std::move(connection), std::move(why));
        };
        for (ConnectionPtr& connection : connections_) {
            // A reply a thread is writing goes on; the timer looks at it once it waits again.
            if (!connection || !connection->armed) continue;
            if (!connection->writing) {
                // Idle a while, a connection's grown buffer is set back; a reply out is looked
                // at while the kernel holds its grown tail, booked till then.
                if (connection->sendBuffer.size > sendBuffers_.own() &&
                    Clock::now() >= connection->since + limits_.replyCheckInterval) {
                    sendBuffers_.shrink(connection->fd, connection->sendBuffer);
                }
                if (!sendBuffers_.settle(connection->fd, connection->sendBuffer)) continue;
            }
            cutOrWait(connection);
        }
        open_ -= cut.size();
        // Closed ones close once the kernel let their grown tail go or their peer has gone
        // (a reader that closed with bytes unread), or are reset as above.
        for (ConnectionPtr& connection : lingering_) {
            if (!sendBuffers_.settle(connection->fd, connection->sendBuffer) ||
                peerGone(connection->fd)) {
                closing.push_back(std::move(connection));
                continue;
            }
            cutOrWait(connection);
        }
        const bool closed = std::erase(lingering_, nullptr) > 0;
        const bool sharedKept = replyPieces_.dropIdleShared() > 0;
        if (!waiting && !sharedKept && replyTimerRunning_) {
            // Started again by the next reply that waits for its reader (arm).
            const itimerspec stopped{};
            ::timerfd_settime(replyTimerFd_, 0, &stopped, nullptr);
            replyTimerRunning_ = false;
        }
        listen = (!cut.empty() || closed) && running_ && !std::exchange(listenerArmed_, true);
    }
    for (const auto& [connection, why] : cut) logCut(connection->requestLine, why);
    cut.clear();
    closing.clear();
    if (listen) epollControl(epoll_, EPOLL_CTL_MOD, listener_, kListenerTag, kOneEvent);
    epollControl(epoll_, EPOLL_CTL_MOD, replyTimerFd_, kReplyTimerTag, kOneEvent);
}

// A reader at the floor rate or above is never cut, however long the reply takes, and the
// kernel's buffer hides no stalled reader (what it holds is not taken). What it takes is counted
// over the connection: the bytes the kernel still holds may be an earlier reply's tail.
std::string HttpServer::slowReaderLocked(Connection& connection, double now) const {
    const std::size_t taken =
        connection.sent - std::min(connection.sent, unsentBytes(connection.fd));
    const double floor = static_cast<double>(limits_.minReplyBytesPerSecond);
    const double owed = floor * std::max(0.0, now - connection.lookedAt);
    // One that took all that was sent owes nothing: the service is behind (the thread to send
    // more has not come yet), not the reader.
    const std::size_t tookSince = taken - std::min(taken, connection.takenBefore);
    const double lead = connection.readerLead + static_cast<double>(tookSince) -
                        (taken == connection.sent ? 0.0 : owed);
    connection.readerLead = std::min(lead, static_cast<double>(limits_.replyLeadBytes));
    connection.takenBefore = std::max(taken, connection.takenBefore);
    connection.lookedAt = now;
    if (connection.readerLead >= 0) return {};
    const std::size_t takenOfReply = taken - std::min(taken, connection.sentBeforeReply);
    return "reply reset: its reader fell behind " + bytesPerSecond(floor) + ", having taken " +
           std::to_string(takenOfReply) + " bytes in " + secondsOf(now - connection.replyStart);
}

void HttpServer::logCut(std::string_view head, std::string_view why) const {
    if (!cutLog_) return;
    const auto [method, path] = methodAndPath(head);
    cutLog_(method, path, why);
}

void HttpServer::acceptAll() {
    std::vector<Connection*> arrived;
    bool listening = true;
    for (std::size_t accepted = 0; accepted < kAcceptsPerTurn;) {
        ConnectionPtr victim;
        std::string why;
        {
            std::lock_guard lock(mutex_);
            // At the cap a connection is closed only for one that waits.
            // Closed connections whose grown tails the kernel holds keep their descriptors.
            const bool atCap = open_ + lingering_.size() >= maxOpen_;
            if (running_ && atCap && !connectionWaiting(listener_)) break;
            if (atCap || !running_) {
                const Clock::time_point now = Clock::now();
                if (running_) std::tie(victim, why) = evictionVictimLocked(now);
                if (!victim) {
                    // Armed again by the next connection that closes, or by the sweep once a
                    // body has become slow; till then new ones wait in the listen queue.
                    listenerArmed_ = false;
                    listening = false;
                    lowerTimerLocked(std::max(nextSlowLocked(), now + kTimerSlack));
                    break;
                }
            } else {
                ++open_;
            }
        }
        if (victim) {
            logCut(victim->pending, "closed for a new connection at the cap: " + why);
            victim.reset();
        }
        Connection* connection = acceptOne();
        if (!connection) {
            std::lock_guard lock(mutex_);
            --open_;
            break;
        }
        // Its bytes are read by whichever thread the kernel wakes for them (and it may make
        // room for the next one); bytes that came meanwhile are read below.
        if (!arm(*connection)) arrived.push_back(connection);
        ++accepted;
    }
    // Listening again before any byte is read here: reading asks who pays for a body and a
    // handler may take long, and meanwhile the other threads could accept nobody.
    if (listening) epollControl(epoll_, EPOLL_CTL_MOD, listener_, kListenerTag, kOneEvent);
    std::vector<Connection*> whole;
    for (Connection* connection : arrived) {
        if (Connection* complete = readUntilWaiting(*connection)) whole.push_back(complete);
    }
    // One is served here; the others go to other threads, not one after the other.
    for (std::size_t i = 0; i < whole.size(); ++i) {
        onComplete(*whole[i], i + 1 < whole.size() ? Where::Elsewhere : Where::Here);
    }
}

void HttpServer::serveHandedOff() {
    std::uint64_t one = 0;
    if (::read(workFd_, &one, sizeof one) != sizeof one) return;  // another thread took it
    Connection* connection = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (running_ && !queue_.empty() && handling_ < std::max<std::size_t>(1, limits_.workers)) {
            ++handling_;
            connection = queue_.front();
            queue_.pop_front();
        }
    }
    // Else a handler that is busy now takes it from the queue when done.
    if (connection) serveAndDrainQueue(connection);
}

HttpServer::Connection* HttpServer::acceptOne() {
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &peerLength,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return nullptr;
    setNoDelay(fd);
    sockaddr_in local{};
    socklen_t localLength = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength);
    Connection* connection = nullptr;
    {
        std::lock_guard lock(mutex_);
        auto made = std::make_unique<Connection>(fd, ++nextGeneration_, bodyBudget_, replyPieces_,
                                                 sendBuffers_);
        connection = made.get();
        const auto slot = static_cast<std::size_t>(fd);
        if (slot >= connections_.size()) connections_.resize(slot + 1);
        connections_[slot] = std::move(made);
    }
    SocketAddresses& addresses = connection->addresses;
    std::tie(addresses.peer, addresses.peerPort) = addressOf(peer);
    std::tie(addresses.local, addresses.localPort) = addressOf(local);
    connection->reservation.setAddress(peer.sin_addr.s_addr);
    connection->since = Clock::now();
    connection->deadline = connection->since + limits_.headerTimeout;
    connection->slowFrom = connection->since + limits_.newConnectionGrace;
    return connection;
}

// One answered for the last time goes first, then the one making the least progress for what
// it waits for (an idle one makes none), the longest waiting of equals. A new one within its
// grace, one receiving its body at the live rate, one being served or answered, and one whose
// bytes wait unread in its socket are never closed for a new connection: the last one's client
// sends, the loop has not come to it yet (a busy loop once counted a new upload whose head it
// had not read as making no progress, and closed it first).
std::pair<HttpServer::ConnectionPtr, std::string> HttpServer::evictionVictimLocked(
    Clock::time_point now) {
    ConnectionPtr* chosen = nullptr;
    std::pair<int, double> chosenRank;
    for (ConnectionPtr& connection : connections_) {
        if (!connection || !connection->armed || !connection->makesRoom(now)) continue;
        const std::pair<int, double> rank{connection->draining ? 0 : 1,
                                          connection->draining ? 0.0 : connection->progress(now)};
        const bool better = !chosen || rank < chosenRank ||
                            (rank == chosenRank && connection->since < (*chosen)->since);
        // Asked only of those that would be chosen: few of all the connections.
        if (!better || (!connection->draining && unreadBytes(connection->fd) > 0)) continue;
        chosen = &connection;
        chosenRank = rank;
    }
    if (!chosen) return {};
    const Connection& victim = **chosen;
    std::string why;
    if (victim.draining) {
        why = "answered for the last time";
    } else if (victim.pending.empty()) {
        why = victim.served == 0 ? "new, nothing sent past its grace" : "idle";
    } else {
        why = (victim.headLength == 0 ? "its head came at " : "its body came at ") +
              bytesPerSecond(chosenRank.second);
    }
    return {std::move(*chosen), std::move(why)};
}

HttpServer::Progress HttpServer::readArrived(Connection& connection, Clock::time_point now) {
    char buffer[kReceiveChunk];
    for (std::size_t turn = 0; turn < kChunksPerTurn; ++turn) {
        const ssize_t received = ::recv(connection.fd, buffer, sizeof buffer, 0);
        if (received < 0 && errno == EINTR) continue;
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Progress::Waiting;
        if (connection.draining) {
            if (received <= 0) return Progress::Finished;
            connection.drained += static_cast<std::size_t>(received);
            connection.deadline = std::min(now + kDrainTime, connection.drainEnd);
            if (connection.drained >= connection.drainLimit) return Progress::Finished;
            continue;
        }
        if (received <= 0) return Progress::Finished;
        if (connection.pending.empty() && connection.served > 0) {
            // A kept-alive connection's next request starts: its head gets the whole head
            // time. A new connection's head runs on the clock of its accept.
            connection.since = now;
            connection.deadline = now + limits_.headerTimeout;
        }
        connection.pending.append(buffer, static_cast<std::size_t>(received));
        if (connection.headLength > 0) connection.lastBodyByte = now;
        const Progress progress = advance(connection, now);
        if (progress != Progress::Waiting) return progress;
    }
    return Progress::Waiting;  // more may be there: armed again, the connection comes back
}

std::size_t HttpServer::bodyLimitOf(std::string_view head) const {
    if (!bodyLimit_) return limits_.maxBodyBytes;
    const auto [method, path] = methodAndPath(head);
    return std::min(bodyLimit_(method, path), limits_.maxBodyBytes);
}

std::optional<std::pair<int, std::string>> HttpServer::methodRefusal(std::string_view head) const {
    if (!allowedMethods_) return std::nullopt;
    const std::string_view method = head.substr(0, head.find(' '));
    if (method == "GET" || method == "HEAD" || method == "POST" || !hasRequestLine(head)) {
        return std::nullopt;
    }
    std::string allowed = allowedMethods_(methodAndPath(head).second);
    if (allowed.empty()) return std::pair{404, std::string()};
    return std::pair{405, "Allow: " + allowed + "\r\n"};
}

HttpServer::Progress HttpServer::advance(Connection& connection, Clock::time_point now) {
    if (connection.headLength == 0) {
        const auto end = headEnd(connection.pending);
        if (end.value_or(connection.pending.size()) > limits_.maxHeadBytes) {
            refuse(connection, 431, "head too large");
            connection.pending.clear();
            return Progress::Finished;
        }
        if (!end) return Progress::Waiting;
        const std::string_view head = std::string_view(connection.pending).substr(0, *end);
        const BodyFraming framing = bodyFramingOf(head);
        connection.headLength = *end;
        connection.framing = framing.kind;
        // Only a request with a body asks its route for a limit.
        connection.bodyLimit = framing.kind == Framing::None ? 0 : bodyLimitOf(head);
        connection.bodyLength = framing.length;
        connection.bodyStart = now;
        connection.lastBodyByte = now;
        const bool small = framing.kind == Framing::Length && framing.length > 0 &&
                           framing.length <= limits_.smallBodyBytes;
        connection.reservation.payFrom(small ? smallBodyBudget_ : bodyBudget_);
        if (framing.kind == Framing::Bad) {
            // Where the body ends cannot be told, nor so where a next request would begin.
            refuseAndDrain(connection, 400, "body framing unclear", now);
            return Progress::Waiting;
        }
        if (const auto refusal = methodRefusal(head)) {
            refuseAndDrain(connection, refusal->first, "method not served", now, refusal->second);
            return Progress::Waiting;
        }
        if (framing.kind == Framing::Length && framing.length > connection.bodyLimit) {
            // Past the limit the body is refused unread.
            refuseAndDrain(connection, 413, "body over the limit", now);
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
                refuseAndDrain(connection, 413, "body over the limit", now);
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
    if (!chargeBody(connection, std::min(arrived, bodyCap), whole)) {
        refuseAndDrain(connection, 503, "bodies waiting hold their share", now);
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
    connection.slowFrom = connection.slowFromNow(limits_);
    return Progress::Waiting;
}

// The payer is asked as the body's first bytes come (each time twice as many, so a body
// dripped byte by byte costs few questions), until it names one or its first bytes named
// nobody: the share of the requests without a sign-in then pays. Chunked bodies name nobody.
bool HttpServer::chargeBody(Connection& connection, std::size_t bytes, bool whole) {
    if (bodyPayer_ && !connection.payerSettled && bytes > 0 &&
        connection.framing == Framing::Length && (whole || bytes >= connection.nextPayerQuestion)) {
        const std::string_view head =
            std::string_view(connection.pending).substr(0, connection.headLength);
        const std::size_t shown = std::min(bytes, kPayerWindow);
        std::optional<BodyBudget::Payer> payer;
        try {
            payer = bodyPayer_(
                head, std::string_view(connection.pending).substr(connection.headLength, shown),
                whole && shown == bytes);
        } catch (const std::exception&) {
            payer.reset();  // a payer that cannot be told is nobody
        }
        if (payer && *payer != BodyBudget::kAnonymous) {
            connection.payerSettled = true;
            if (!connection.reservation.payBy(*payer)) return false;
        } else if (whole || bytes >= kPayerWindow) {
            connection.payerSettled = true;
        } else {
            connection.nextPayerQuestion = std::max(2 * bytes, kFirstPayerQuestion);
        }
    }
    return connection.reservation.holdUpTo(bytes);
}

void HttpServer::refuse(Connection& connection, int status, std::string_view why,
                        std::string_view extraHeaders) {
    if (refusalLog_) {
        const auto [method, path] = methodAndPath(connection.pending);
        refusalLog_(method, path, status, why);
    }
    const std::string body = refusalBody_ ? refusalBody_(status) : std::string();
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " ";
    reply += statusText(status);
    reply += "\r\n";
    reply += extraHeaders;
    reply += "Content-Type: application/json; charset=utf-8\r\nContent-Length: " +
             std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    sendNow(connection.fd, reply);
}

void HttpServer::refuseAndDrain(Connection& connection, int status, std::string_view why,
                                Clock::time_point now, std::string_view extraHeaders) {
    refuse(connection, status, why, extraHeaders);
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

void HttpServer::onComplete(Connection& connection, Where where) {
    enum class Turn { Serve, Queued, Refused };
    Turn turn = Turn::Refused;
    {
        std::lock_guard lock(mutex_);
        if (where == Where::Here && running_ &&
            handling_ < std::max<std::size_t>(1, limits_.workers)) {
            ++handling_;
            turn = Turn::Serve;
        } else if (running_ && queue_.size() < limits_.queueLength) {
            queue_.push_back(&connection);
            turn = Turn::Queued;
        }
    }
    switch (turn) {
        case Turn::Serve:
            return serveAndDrainQueue(&connection);
        case Turn::Queued:
            if (where == Where::Elsewhere) {
                const std::uint64_t one = 1;
                [[maybe_unused]] const auto written = ::write(workFd_, &one, sizeof one);
            }
            return;
        case Turn::Refused:
            refuse(connection, 503, "every worker busy and the queue full");
            return closeConnection(connection);
    }
}

void HttpServer::serveAndDrainQueue(Connection* connection) {
    while (connection) {
        Connection* next = serve(*connection);
        std::lock_guard lock(mutex_);
        // A connection whose next request is whole already waits behind the others: a client
        // looping on its connections takes its turn with everyone else.
        if (next) queue_.push_back(next);
        if (!running_ || queue_.empty()) {
            --handling_;
            return;
        }
        connection = queue_.front();
        queue_.pop_front();
    }
}

HttpServer::Connection* HttpServer::serve(Connection& connection) {
    ++connection.served;
    const bool reusable =
        connection.framing == Framing::Length || connection.framing == Framing::None;
    bool stopping = false;
    {
        std::lock_guard lock(mutex_);
        stopping = !running_;
    }
    const bool last =
        stopping || !reusable || connection.served >= limits_.maxRequestsPerConnection;
    bool clientClosing = false;
    bool answered = false;
    bool tookAll = false;
    connection.headLength = renameRangeFields(connection.pending, connection.headLength);
    connection.requestLine = connection.pending.substr(0, connection.pending.find('\n'));
    serving_ = &connection;
    {
        RequestStream stream(connection.fd, connection.addresses, connection.pending,
                             connection.headLength + connection.bodyLength,
                             connection.since + limits_.requestTimeout, limits_,
                             connection.continueSent, connection.out);
        // The library's one entry for parsing and routing a request from a stream of one's own
        // (protected, for servers built on it): its public listen() runs a loop and a thread per
        // connection of its own, which this layer exists to replace.
        answered = process_request(stream, last, clientClosing, nullptr);
        tookAll = stream.tookAll();
    }
    serving_ = nullptr;
    connection.offeredBody = nullptr;  // a reply that came out otherwise
    connection.offeredKey.reset();
    connection.offeredFile.reset();
    connection.nextRequest();
    if (!answered) {
        sendNow(connection.fd, connection.out);  // what the parser answered before it gave up
        logCut(connection.requestLine, "closed: the parser could not read the request");
        closeConnection(connection);
        return nullptr;
    }
    // A reader still taking the last reply starts this one with the connection's own buffer;
    // one that took it all keeps the buffer it grew (an idle one is set back by the reply
    // timer). What the kernel still holds past the own size stays booked until taken.
    if (connection.sendBuffer.size > sendBuffers_.own() && unsentBytes(connection.fd) > 0) {
        sendBuffers_.shrink(connection.fd, connection.sendBuffer);
    }
    const double now = replyClock_->now();
    connection.writing = true;
    connection.lastReply = clientClosing || last || !tookAll;
    connection.sentBeforeReply = connection.sent;
    connection.replyStart = now;
    // Between replies the reader owes nothing; what it took meanwhile (an earlier reply's tail)
    // counts at the next look. Each reply starts with its grace at least.
    connection.lookedAt = now;
    connection.readerLead = std::max(connection.readerLead,
                                     static_cast<double>(limits_.minReplyBytesPerSecond) *
                                         std::chrono::duration<double>(limits_.replyGrace).count());
    return writeReply(connection);
}

void HttpServer::streamBody(httplib::Response& response, std::size_t length,
                            const std::string& contentType, BodyReader reader,
                            std::optional<std::uint64_t> unchangingKey,
                            std::optional<BodyFile> file) {
    Connection* const connection = serving_;
    if (!connection) {
        response.set_content_provider(
            length, contentType,
            [reader = std::move(reader)](std::size_t offset, std::size_t left,
                                         httplib::DataSink& sink) {
                std::string piece(std::min<std::size_t>(left, 64 * 1024), '\0');
                return reader(offset, piece) && sink.write(piece.data(), piece.size());
            });
        return;
    }
    // The head tells the length; the parser writes no body of its own for an empty one.
    response.set_header("Content-Type", contentType);
    response.set_header("Content-Length", std::to_string(length));
    connection->offeredBody = std::move(reader);
    connection->offeredLength = length;
    connection->offeredKey = unchangingKey;
    connection->offeredFile = std::move(file);
}

void HttpServer::takeReplyBody(const httplib::Request& request, httplib::Response& response) {
    Connection* const connection = serving_;
    if (!connection || !connection->offeredBody) return;
    BodyReader offered = std::exchange(connection->offeredBody, nullptr);
    const std::string length = std::to_string(std::exchange(connection->offeredLength, 0));
    const std::optional<std::uint64_t> key = std::exchange(connection->offeredKey, std::nullopt);
    std::optional<BodyFile> file = std::exchange(connection->offeredFile, std::nullopt);
    if (request.method != "HEAD" && response.body.empty()) {
        connection->replyBody = std::move(offered);
        connection->replyKey = key;
        connection->replyFile = std::move(file);
        connection->replyBodyOffset = 0;
        connection->replyBodyEnd = std::stoull(length);
        return;
    }
    // Another body took its place (an error's envelope): its length is the one the head tells.
    if (!response.body.empty() && response.get_header_value_count("Content-Length") > 1) {
        const auto [first, end] = response.headers.equal_range("Content-Length");
        const auto ours =
            std::find_if(first, end, [&](const auto& field) { return field.second == length; });
        if (ours != end) response.headers.erase(ours);
    }
}

HttpServer::Sent HttpServer::sendReply(Connection& connection) {
    if (connection.replyFile) return sendFileReply(connection);
    for (std::size_t turn = 0; turn < kReplyBytesPerTurn;) {
        if (connection.pieceSent == connection.pieceLength) {
            // Its reader has it all: the buffer goes back for the next piece, this one's or
            // another reply's.
            connection.piece.reset();
            connection.shared.reset();
            connection.pieceLength = connection.pieceSent = 0;
        }
        if (connection.outSent == connection.out.size()) {
            connection.out.clear();
            connection.outSent = 0;
        }
        const bool bodyLeft =
            connection.replyBody && connection.replyBodyOffset < connection.replyBodyEnd;
        const bool outLeft = !connection.out.empty();
        // The next piece is read once the one before is out, the first while the head waits:
        // both go in one write.
        if (bodyLeft && connection.pieceLength == 0 &&
            (!outLeft || connection.replyBodyOffset == 0)) {
            const Sent read = readNextPiece(connection);
            if (read == Sent::Failed || (read == Sent::Blocked && !outLeft)) return read;
        }
        if (!outLeft && connection.pieceLength == 0) return bodyLeft ? Sent::Blocked : Sent::All;
        iovec parts[2];
        int count = 0;
        if (outLeft) {
            parts[count++] = {connection.out.data() + connection.outSent,
                              connection.out.size() - connection.outSent};
        }
        if (connection.pieceLength > connection.pieceSent) {
            const char* piece = connection.shared ? connection.shared->bytes().data()
                                                  : connection.piece->bytes().data();
            parts[count++] = {const_cast<char*>(piece) + connection.pieceSent,
                              connection.pieceLength - connection.pieceSent};
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<std::size_t>(count);
        const ssize_t sent = ::sendmsg(connection.fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Sent::Full;
        if (sent <= 0) return Sent::Failed;
        auto taken = static_cast<std::size_t>(sent);
        connection.sent += taken;
        turn += taken;
        const std::size_t ofOut = std::min(taken, connection.out.size() - connection.outSent);
        connection.outSent += ofOut;
        connection.pieceSent += taken - ofOut;
    }
    return Sent::Blocked;  // its turn is over: armed again, the socket's room brings it back
}

// The head goes first, marked as followed by more so that it leaves with the body's first
// bytes; the body goes from the file the reply holds open, opened once by its handler.
HttpServer::Sent HttpServer::sendFileReply(Connection& connection) {
    const int more = connection.replyBodyOffset < connection.replyBodyEnd ? MSG_MORE : 0;
    while (connection.outSent < connection.out.size()) {
        const ssize_t sent =
            ::send(connection.fd, connection.out.data() + connection.outSent,
                   connection.out.size() - connection.outSent, MSG_NOSIGNAL | MSG_DONTWAIT | more);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Sent::Full;
        if (sent <= 0) return Sent::Failed;
        connection.outSent += static_cast<std::size_t>(sent);
        connection.sent += static_cast<std::size_t>(sent);
    }
    connection.out.clear();
    connection.outSent = 0;
    if (connection.replyBodyOffset == connection.replyBodyEnd) return Sent::All;
    const int file = connection.replyFile->file->get();
    const std::size_t bytesPerTurn = std::max(kReplyBytesPerTurn, limits_.maxKernelSendBytes);
    for (std::size_t turn = 0; turn < bytesPerTurn;) {
        auto at = static_cast<off_t>(connection.replyFile->start + connection.replyBodyOffset);
        const std::size_t left = connection.replyBodyEnd - connection.replyBodyOffset;
        const ssize_t sent =
            ::sendfile(connection.fd, file, &at, std::min(left, bytesPerTurn - turn));
        if (sent < 0 && errno == EINTR) continue;
        // Full, as a reply from memory: a reader that drains it gets a larger buffer.
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Sent::Full;
        if (sent == 0) {
            logCut(connection.requestLine, "its file ended at " +
                                               std::to_string(connection.replyBodyOffset) + " of " +
                                               std::to_string(connection.replyBodyEnd) + " bytes");
        }
        if (sent <= 0) return Sent::Failed;
        const auto taken = static_cast<std::size_t>(sent);
        connection.replyBodyOffset += taken;
        connection.sent += taken;
        turn += taken;
        if (connection.replyBodyOffset == connection.replyBodyEnd) return Sent::All;
    }
    return Sent::Blocked;  // its turn is over: armed again, the socket's room brings it back
}

// The connection's buffer of the replies' budget, taken now when it has none; false while it
// waits for one (woken once one is kept for it).
bool HttpServer::takePiece(Connection& connection) {
    if (connection.piece) return true;
    connection.piece = replyPieces_.take(connection.key());
    connection.waitsForPiece = !connection.piece;
    connection.askedForPiece = connection.askedForPiece || connection.waitsForPiece;
    return connection.piece.has_value();
}

// Reads the body's [offset, offset + length) into the start of the connection's buffer; false
// when the bytes are gone (a reader that throws counts as one that could not read).
bool HttpServer::readIntoPiece(Connection& connection, std::size_t offset, std::size_t length) {
    try {
        return connection.replyBody(offset, connection.piece->bytes().first(length));
    } catch (const std::exception&) {
        return false;
    }
}

// Reads into a buffer of the replies' budget what the socket takes now (a slow reader's
// socket takes little: its reply holds little), the first piece beside the head.
HttpServer::Sent HttpServer::readNextPiece(Connection& connection) {
    if (connection.replyKey) return holdSharedPiece(connection);
    if (!takePiece(connection)) return Sent::Blocked;
    const std::size_t left = connection.replyBodyEnd - connection.replyBodyOffset;
    std::size_t length = std::min(left, connection.piece->bytes().size());
    // A short rest goes whole, without asking the socket (two calls a small picture).
    if (left > kAskedRoomAbove) {
        const std::size_t waiting = connection.out.size() - connection.outSent;
        const std::size_t room = sendRoom(connection.fd, connection.sendBuffer.size);
        length = std::min(length, std::max(kLeastPiece, room - std::min(room, waiting)));
    }
    // Bytes gone since the reply began end it short of its length.
    if (!readIntoPiece(connection, connection.replyBodyOffset, length)) return Sent::Failed;
    connection.replyBodyOffset += length;
    connection.pieceLength = length;
    connection.pieceSent = 0;
    return Sent::All;
}

// A body of unchanging bytes goes a whole piece at a time (its pieces lie at whole multiples of
// the buffers' size), each piece read once and sent from the one buffer by every reply.
HttpServer::Sent HttpServer::holdSharedPiece(Connection& connection) {
    const std::size_t pieceBytes = replyPieces_.pieceBytes();
    const ReplyPieces::SharedKey key{.body = *connection.replyKey,
                                     .size = connection.replyBodyEnd,
                                     .index = connection.replyBodyOffset / pieceBytes};
    std::optional<ReplyPieces::Shared> shared = replyPieces_.findShared(key);
    if (!shared) {
        if (!takePiece(connection)) return Sent::Blocked;
        ReplyPieces::Claim claim = replyPieces_.claimShared(key, connection.key());
        if (claim.wait) {
            // Another reply is reading the piece: the buffer goes back, and this reply is woken
            // once the piece is kept, as when it waits for a buffer.
            connection.piece.reset();
            connection.waitsForPiece = connection.askedForPiece = true;
            return Sent::Blocked;
        }
        if (claim.read()) {
            const std::size_t start = key.index * pieceBytes;
            const std::size_t length = std::min(pieceBytes, connection.replyBodyEnd - start);
            if (!readIntoPiece(connection, start, length)) {
                replyPieces_.abandonShared(key);
                return Sent::Failed;
            }
            ReplyPieces::Piece filled = std::move(*connection.piece);
            connection.piece.reset();
            claim.held = replyPieces_.share(key, std::move(filled), length);
        }
        shared = std::move(claim.held);
    }
    // A buffer given to it while it waited, or kept for it since, goes to the next reply.
    connection.piece.reset();
    if (std::exchange(connection.waitsForPiece, false)) replyPieces_.forget(connection.key());
    const std::size_t within = connection.replyBodyOffset - key.index * pieceBytes;
    connection.pieceLength = shared->bytes().size();
    connection.pieceSent = within;
    connection.replyBodyOffset += connection.pieceLength - within;
    connection.shared = std::move(shared);
    return Sent::All;
}

void HttpServer::wakeForPiece(std::uint64_t key) {
    const auto fd = static_cast<std::size_t>(key & 0xffff'ffffU);
    std::lock_guard lock(mutex_);
    if (!running_) return;
    Connection* connection = fd < connections_.size() ? connections_[fd].get() : nullptr;
    // One gone gives what was kept for it back as it goes.
    if (!connection || connection->key() != key) return;
    if (!connection->armed) {
        // The thread that has it takes the buffer when it arms it again.
        connection->eventCame = true;
        return;
    }
    // Its socket has room (it took all that was sent): the event comes at once.
    epollControl(epoll_, EPOLL_CTL_MOD, connection->fd, key, EPOLLOUT | EPOLLONESHOT);
}

HttpServer::Connection* HttpServer::writeReply(Connection& connection) {
    for (;;) {
        // Its reader took all the socket held since it was last full: a larger buffer spares
        // both sides a wake-up for each buffer's worth.
        if (std::exchange(connection.socketFull, false) &&
            unsentBytes(connection.fd) < connection.sendBuffer.size / 4) {
            sendBuffers_.grow(connection.fd, connection.sendBuffer, limits_.maxKernelSendBytes);
        }
        switch (sendReply(connection)) {
            case Sent::All:
                return afterReply(connection);
            case Sent::Failed:
                closeConnection(connection);
                return nullptr;
            case Sent::Full:
                connection.socketFull = true;
                break;
            case Sent::Blocked:
                break;
        }
        // No deadline fixed now: a slow reader drains what the kernel holds without the socket
        // waking the loop for minutes. The reply timer counts what it takes (checkReplies).
        connection.deadline = Clock::time_point::max();
        if (arm(connection)) return nullptr;
    }
}

HttpServer::Connection* HttpServer::afterReply(Connection& connection) {
    connection.writing = false;
    connection.socketFull = false;
    connection.replyBody = nullptr;
    connection.replyFile.reset();
    connection.piece.reset();
    // Its shared pieces stay a while for the next replies; the reply timer gives them back.
    if (std::exchange(connection.replyKey, std::nullopt)) {
        connection.shared.reset();
        std::lock_guard lock(mutex_);
        startReplyTimerLocked();
    }
    connection.pieceLength = connection.pieceSent = 0;
    connection.waitsForPiece = false;
    connection.out = std::string();
    const Clock::time_point now = Clock::now();
    if (connection.lastReply) {
        ::shutdown(connection.fd, SHUT_WR);
        connection.draining = true;
        connection.drainLimit = kDrainBytes;
        connection.drainEnd = now + kDrainTime;
        connection.pending.clear();
        connection.deadline = connection.drainEnd;
        return rest(connection);
    }
    connection.since = now;
    // Idle, or sending its next head: no longer a new connection.
    connection.slowFrom = now;
    // The thread never waits for a kept-alive connection's next request: the connection goes
    // back to the epoll set, or, when its next request is already here whole, behind the
    // requests waiting for a handler.
    if (connection.pending.empty()) {
        connection.deadline = now + limits_.keepAliveTimeout;
        return rest(connection);
    }
    // Bytes of the next request already here put it on the head's clock.
    connection.deadline = now + limits_.headerTimeout;
    switch (advance(connection, now)) {
        case Progress::Complete:
            return &connection;
        case Progress::Waiting:
            return rest(connection);
        case Progress::Finished:
            closeConnection(connection);
            return nullptr;
    }
    return nullptr;
}

}  // namespace demoservice
