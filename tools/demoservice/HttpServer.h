#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileDescriptor.h"
#include "tools/demoservice/BodyBudget.h"
#include "tools/demoservice/ConnectionLimits.h"
#include "tools/demoservice/ReplyPieces.h"
#include "tools/demoservice/SendBuffers.h"

namespace demoservice {

// cpp-httplib's request parsing and routing behind a connection layer of our own. Every thread
// of the pool waits on one epoll set holding each connection that has no whole request yet
// (new, kept alive, slow, or still sending its body) or a reply still going out, each armed for
// one event at a time: the thread the kernel wakes for a connection reads what arrived and,
// once the request is whole, head and body, serves it itself, so a request crosses no thread
// on its way. The handler makes the reply and is free: the reply is written as the socket
// takes it, a large body (a content provider) a piece at a time, by whichever thread the
// kernel wakes when the socket has room. A slow or idle client costs one connection, never a
// handler; at most `workers` requests are handled at once, the whole requests beyond wait in a
// queue, and a full queue is answered with 503 at once. Every request runs against deadlines,
// a body and a reply against minimum rates. Handlers are registered on the base class as usual.
class HttpServer final : public httplib::Server {
public:
    using Clock = std::chrono::steady_clock;

    using Limits = ConnectionLimits;
    // The largest body a request to the path (percent-decoded, without the query) may carry;
    // called on the connection threads.
    using BodyLimit = std::function<std::size_t(std::string_view method, std::string_view path)>;
    // Who pays for a body in the budget: the signed-in user the request names in its head or
    // in the body's first bytes (`body`, whole or not), none while nobody is named. Called on
    // the connection threads, a few times per request at most.
    using BodyPayer = std::function<std::optional<BodyBudget::Payer>(
        std::string_view head, std::string_view body, bool whole)>;
    // The methods a path is served with, as an "Allow" header lists them ("GET, POST"); empty
    // for a path nothing serves.
    using AllowedMethods = std::function<std::string(std::string_view path)>;
    // Told of every request the connection layer answers itself, with why (the method and
    // path as far as the head shows them); called on the connection threads.
    using RefusalLog = std::function<void(std::string_view method, std::string_view path,
                                          int status, std::string_view why)>;
    // Told of every connection the layer cuts short: a reply reset for its slow reader, a
    // connection closed for a new one at the cap or at a deadline, with why (the method and
    // path as far as its head shows them, or of the last request answered on it); called on
    // the connection threads.
    using CutLog =
        std::function<void(std::string_view method, std::string_view path, std::string_view why)>;

    // Fills `into` with the body's bytes from `offset` (never past its length); false when they
    // are gone, which ends the reply short. Called on the connection threads, one call at a time.
    using BodyReader = std::function<bool(std::size_t offset, std::span<char> into)>;

    // Where a body's bytes lie in a file: the connection sends them from there (sendfile), so
    // the kernel hands the file's pages to the socket with no copy through the process and the
    // reply holds no buffer. `file` is open from the moment the handler found it until the
    // reply is out, so a reply opens its file once, and a file removed meanwhile is still sent
    // as it was; `start` is where the body's first byte lies in it.
    struct BodyFile {
        std::shared_ptr<const sys::FileDescriptor> file;
        std::size_t start = 0;
    };

    // The parser never sees a "Range" field: it would build a reply of every part asked for
    // in memory. Handlers find its value under this name and answer ranges themselves.
    static constexpr std::string_view kRangeField = "X-Asked-Range";

    // `refusalBody` gives the body of the replies the connection layer writes itself (503 when
    // the queue is full, 431 for an oversized head, 400 for a request it cannot frame, 405 or
    // 404 for another method than GET, HEAD and POST).
    HttpServer(Limits limits, std::function<std::string(int status)> refusalBody);
    ~HttpServer() override;
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Without it every path takes the limits' `maxBodyBytes`; a longer one is capped to it.
    void setBodyLimit(BodyLimit limit) { bodyLimit_ = std::move(limit); }
    // Without it every body is paid from the share of requests without a sign-in.
    void setBodyPayer(BodyPayer payer) { bodyPayer_ = std::move(payer); }
    // Without it requests of other methods than GET, HEAD and POST go to the parser like any.
    void setAllowedMethods(AllowedMethods allowed) { allowedMethods_ = std::move(allowed); }
    void setRefusalLog(RefusalLog log) { refusalLog_ = std::move(log); }
    void setCutLog(CutLog log) { cutLog_ = std::move(log); }
    // The clock a reply's reader is measured against the floor rate by (the steady clock
    // unless set); set before start(), it outlives the server.
    void setReplyClock(const sys::Clock& clock) { replyClock_ = &clock; }

    // Listens on host:port (0: a free port); the port. Connections wait in the listen queue
    // until start(). Throws std::runtime_error when the address cannot be taken.
    int bindTo(const std::string& host, int port);
    void start();
    // Stops accepting, closes every connection and waits for the threads. Idempotent.
    void close();

    const Limits& limits() const { return limits_; }
    // Whole requests waiting for a worker.
    std::size_t queuedRequests() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }
    // What the pieces of replies hold now, and the most they held at once.
    std::size_t heldReplyBytes() const { return replyPieces_.heldBytes(); }
    std::size_t mostHeldReplyBytes() const { return replyPieces_.mostHeldBytes(); }
    // What the send buffers grown for fast readers hold beyond the connections' own, now, until
    // the kernel has let the bytes sent into them go.
    std::size_t grownSendBytes() const { return sendBuffers_.grown(); }
    // Connections closed whose sockets stay open while the kernel holds their replies' grown
    // tails.
    std::size_t lingeringConnections() {
        std::lock_guard lock(mutex_);
        return lingering_.size();
    }

    // Answers with `length` bytes read by `reader` a piece at a time, as the reader takes
    // them: a handler's way to send a large body. Under this server the parser writes the
    // head and the connection the body, each piece read into a buffer of the replies' budget;
    // elsewhere the parser's own content provider sends it. Bytes that never change under
    // `unchangingKey` (a stored file's id) are read a piece once for every reply sending them
    // at the time, each piece sent from the one buffer (see ReplyPieces). Bytes lying in a
    // `file` are sent from it instead, `reader` serving only where the parser sends the body.
    static void streamBody(httplib::Response& response, std::size_t length,
                           const std::string& contentType, BodyReader reader,
                           std::optional<std::uint64_t> unchangingKey = std::nullopt,
                           std::optional<BodyFile> file = std::nullopt);
    // How long a shared piece no reply holds stays for the next reply of the same bytes, on
    // the reply clock.
    static constexpr std::chrono::seconds kKeepIdleSharedPieces{2};

private:
    struct Connection;
    using ConnectionPtr = std::unique_ptr<Connection>;

    enum class Progress { Waiting, Complete, Finished };

    void eventLoop();
    // `events`: what epoll said of the socket (EPOLLERR, EPOLLHUP: its peer has gone).
    void onConnectionEvent(std::uint64_t key, std::uint32_t events);
    void acceptAll();
    // A new connection, this thread's until armed; none when none is waiting.
    Connection* acceptOne();
    // Closes the waiting connections past their deadlines, each logged with why, but those
    // whose bytes wait unread (the service is behind them, not their clients).
    void sweep();
    std::string missedDeadline(const Connection& connection, Clock::time_point now) const;
    // Takes the connection for this thread when it waits for an event; none when it is gone
    // or another thread has it (which then reads again).
    Connection* claim(std::uint64_t key);
    // Hands the connection back to the epoll set until its deadline; false when bytes came
    // meanwhile, the connection staying this thread's to read them.
    bool arm(Connection& connection);
    void closeConnection(Connection& connection);
    // Closes a connection taken out of the open ones; one whose replies' grown tail the kernel
    // still holds lingers instead, shut for writing, counted at the cap and looked at by the
    // reply timer until the tail is taken (or its reader falls behind the floor).
    void retire(ConnectionPtr connection);
    // Chooses a connection to close for a new one, taking it out, with why; none when every
    // connection is being served, receiving a request at a live rate or has bytes unread.
    std::pair<ConnectionPtr, std::string> evictionVictimLocked(Clock::time_point now);
    // Looks at every reply waiting for its reader (on the reply timer), and every reply out
    // whose grown tail the kernel still holds, its connection closed or not: counts what each
    // reader took, gives back the growth the kernel let go and resets readers below the floor
    // rate.
    void checkReplies();
    // Starts the reply timer when a reply waits for its reader and it is not running.
    void startReplyTimerLocked();
    // Why the reply's reader is cut, counting what it took by `now`; empty while it reads on.
    std::string slowReaderLocked(Connection& connection, double now) const;
    // Tells the cut log of a connection cut short: `head` holds its request's head as far as it
    // came (the request line is enough).
    void logCut(std::string_view head, std::string_view why) const;
    // When the first of the bodies under way stops being live; none without any.
    Clock::time_point nextSlowLocked() const;
    void lowerTimerLocked(Clock::time_point deadline);

    // Takes what arrived and moves the request on: Waiting for more, Complete (head and body
    // are in) or Finished (closed, refused or drained to the end).
    Progress readArrived(Connection& connection, Clock::time_point now);
    // Reads the head's framing once it is whole, then the body as far as it arrived.
    Progress advance(Connection& connection, Clock::time_point now);
    // Charges the body that arrived to whoever pays for it; false when that passes a share.
    bool chargeBody(Connection& connection, std::size_t arrived, bool whole);
    std::size_t bodyLimitOf(std::string_view head) const;
    // Other methods than GET, HEAD and POST: the status they are refused with, and "Allow".
    std::optional<std::pair<int, std::string>> methodRefusal(std::string_view head) const;
    // Answers with `status` and logs why.
    void refuse(Connection& connection, int status, std::string_view why,
                std::string_view extraHeaders = {});
    // Answers with `status`, then reads away what the client still sends (for a while) so
    // that closing does not reset the answer away.
    void refuseAndDrain(Connection& connection, int status, std::string_view why,
                        Clock::time_point now, std::string_view extraHeaders = {});

    // Reads what arrived and hands the connection back to the epoll set until its request is
    // whole: then the connection, else none (waiting again, or closed).
    Connection* readUntilWaiting(Connection& connection);
    // Hands the connection back to the epoll set; itself when its request came whole meanwhile.
    Connection* rest(Connection& connection);
    // A whole request: served Here when a handler is free, else queued or refused. One for
    // Elsewhere is queued (or refused), and another thread woken to take it.
    enum class Where { Here, Elsewhere };
    void onComplete(Connection& connection, Where where = Where::Here);
    // Takes a request handed off when a handler is free (woken by onComplete).
    void serveHandedOff();
    // Serves the request, then queued ones while there are any; frees the handler after.
    void serveAndDrainQueue(Connection* connection);
    // Serves one request; the connection again when its next request is whole already.
    Connection* serve(Connection& connection);
    // Takes the body a handler streams (streamBody) once the parser is about to write the
    // reply's head, unless the reply came out otherwise (a HEAD request, an error's body): the
    // connection writes it as the client takes it (see writeReply).
    static void takeReplyBody(const httplib::Request& request, httplib::Response& response);

    // All sent; Blocked (its turn over, or waiting for a piece); Full (the socket takes no more
    // now); Failed.
    enum class Sent { All, Blocked, Full, Failed };
    // Sends what the socket takes of the reply, its body's pieces made as they are needed.
    Sent sendReply(Connection& connection);
    // Sends what the socket takes of a reply whose body lies in a file: the head, then the
    // body from the file.
    Sent sendFileReply(Connection& connection);
    // The connection's buffer of the replies' budget; false while it waits for one.
    bool takePiece(Connection& connection);
    // Reads the body's bytes at `offset` into the connection's buffer; false when they are gone.
    bool readIntoPiece(Connection& connection, std::size_t offset, std::size_t length);
    // Reads the next piece of the body into a buffer of the replies' budget, as much as the
    // socket takes now; Blocked (waiting for a buffer) when none is free.
    Sent readNextPiece(Connection& connection);
    // The next piece of a body of unchanging bytes: shared when a reply read it already, else
    // read whole into a buffer of the budget and shared from then on.
    Sent holdSharedPiece(Connection& connection);
    // Wakes a reply waiting for a buffer kept for it now.
    void wakeForPiece(std::uint64_t key);
    // Writes the reply as far as the socket takes it, then waits for room in the epoll set;
    // once it is out, moves on as serve() does: the connection when its next request is whole.
    Connection* writeReply(Connection& connection);
    // After a reply is out: closes, drains, waits for the next request or returns it whole.
    Connection* afterReply(Connection& connection);

    const Limits limits_;
    const std::function<std::string(int)> refusalBody_;
    BodyLimit bodyLimit_;
    BodyPayer bodyPayer_;
    AllowedMethods allowedMethods_;
    RefusalLog refusalLog_;
    CutLog cutLog_;
    sys::RealClock realClock_;
    const sys::Clock* replyClock_ = &realClock_;
    BodyBudget bodyBudget_;
    BodyBudget smallBodyBudget_;  // for bodies of at most `smallBodyBytes`
    SendBuffers sendBuffers_;     // outlives the connections, which give their growth back
    ReplyPieces replyPieces_;     // outlives the connections, which give their pieces back
    int listener_ = -1;
    int epoll_ = -1;
    int stopFd_ = -1;        // readable once closing: wakes every thread
    int timerFd_ = -1;       // fires at the nearest deadline of a waiting connection
    int workFd_ = -1;        // counts requests handed off to other threads
    int replyTimerFd_ = -1;  // ticks every replyCheckInterval while replies wait for readers
    std::size_t maxOpen_ = 0;

    std::mutex mutex_;
    bool running_ = false;
    // Every open connection, by descriptor.
    std::vector<ConnectionPtr> connections_;
    // Connections closed while the kernel still holds their replies' grown tails (retire).
    std::vector<ConnectionPtr> lingering_;
    std::uint32_t nextGeneration_ = 0;
    std::size_t open_ = 0;
    bool listenerArmed_ = false;
    Clock::time_point timerAt_ = Clock::time_point::max();
    bool replyTimerRunning_ = false;
    std::size_t handling_ = 0;       // requests in a handler
    std::deque<Connection*> queue_;  // whole requests waiting for a handler
    // The connection this thread serves, for streamBody and takeReplyBody: it only crosses the
    // parser's call into the handlers, on one thread.
    static thread_local Connection* serving_;
    std::vector<std::thread> threads_;
};

}  // namespace demoservice
