#include "platform/kits/im/XmppStream.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <strophe.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedLibrary.h"
#include "platform/foundation/UnboundStep.h"

#if defined(__SANITIZE_ADDRESS__)
#define SYS_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SYS_LEAK_CHECKED 1
#endif
#endif
#ifdef SYS_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace sys {
namespace {

// libstrophe and its TLS library, opened and set up by the first connection's thread (or the
// first stanza read), not before the launch's first frame.
struct Strophe {
#define SYS_STROPHE_FUNCTIONS(X)              \
    X(xmpp_, conn_is_connecting)              \
    X(xmpp_, conn_is_secured)                 \
    X(xmpp_, conn_new)                        \
    X(xmpp_, conn_release)                    \
    X(xmpp_, conn_send_queue_len)             \
    X(xmpp_, conn_set_flags)                  \
    X(xmpp_, conn_set_jid)                    \
    X(xmpp_, conn_set_pass)                   \
    X(xmpp_, conn_set_sockopt_callback)       \
    X(xmpp_, connect_client)                  \
    X(xmpp_, ctx_free)                        \
    X(xmpp_, ctx_new)                         \
    X(xmpp_, disconnect)                      \
    X(xmpp_, free)                            \
    X(xmpp_, handler_add)                     \
    X(xmpp_, initialize)                      \
    X(xmpp_, run_once)                        \
    X(xmpp_, send)                            \
    X(xmpp_, send_raw)                        \
    X(xmpp_, sockopt_cb_keepalive)            \
    X(xmpp_, stanza_add_child_ex)             \
    X(xmpp_, stanza_get_attribute_count)      \
    X(xmpp_, stanza_get_attributes)           \
    X(xmpp_, stanza_get_child_by_name_and_ns) \
    X(xmpp_, stanza_get_children)             \
    X(xmpp_, stanza_get_name)                 \
    X(xmpp_, stanza_get_next)                 \
    X(xmpp_, stanza_get_ns)                   \
    X(xmpp_, stanza_get_text_ptr)             \
    X(xmpp_, stanza_get_type)                 \
    X(xmpp_, stanza_is_text)                  \
    X(xmpp_, stanza_new)                      \
    X(xmpp_, stanza_new_from_string)          \
    X(xmpp_, stanza_release)                  \
    X(xmpp_, stanza_reply)                    \
    X(xmpp_, stanza_reply_error)              \
    X(xmpp_, stanza_set_attribute)            \
    X(xmpp_, stanza_set_name)                 \
    X(xmpp_, stanza_set_ns)                   \
    X(xmpp_, stanza_set_text_with_size)       \
    X(xmpp_, stanza_set_type)                 \
    X(xmpp_, stanza_to_text)
    SYS_STROPHE_FUNCTIONS(SYS_LIBRARY_MEMBER)
};

const Strophe& strophe() {
    return requiredLibrary<Strophe>(
        SYS_STROPHE_LIBRARY,
        [](SharedLibrary& library, Strophe& table) { SYS_STROPHE_FUNCTIONS(SYS_LIBRARY_BIND) },
        [](const Strophe& table) { table.initialize(); });
}

// libstrophe 0.12 keeps a SCRAM login's state in a block of its own that only the server's answer
// frees: a connection that ends between the client's first SASL step and that answer loses it
// (61 bytes), and nothing in the library's interface reaches it. Under the leak checker, what
// libstrophe allocates of its own accord during a login's turns is therefore left out of the
// check; the connection itself, and what this file allocates (in the library's callbacks too, see
// OwnAllocations), are still checked.
thread_local bool libraryAllocationsUnchecked = false;

void checkLeaksOfThisThread(bool checked) {
#ifdef SYS_LEAK_CHECKED
    checked ? __lsan_enable() : __lsan_disable();
#else
    static_cast<void>(checked);
#endif
}

class LibraryLoginTurn {
public:
    explicit LibraryLoginTurn(bool loggingIn) : active_(loggingIn) {
        if (!active_) return;
        checkLeaksOfThisThread(false);
        libraryAllocationsUnchecked = true;
    }
    ~LibraryLoginTurn() {
        if (!active_) return;
        libraryAllocationsUnchecked = false;
        checkLeaksOfThisThread(true);
    }
    LibraryLoginTurn(const LibraryLoginTurn&) = delete;
    LibraryLoginTurn& operator=(const LibraryLoginTurn&) = delete;

private:
    const bool active_;
};

// In a callback of libstrophe's: what it allocates is checked, whatever turn it runs in.
class OwnAllocations {
public:
    OwnAllocations() : active_(std::exchange(libraryAllocationsUnchecked, false)) {
        if (active_) checkLeaksOfThisThread(true);
    }
    ~OwnAllocations() {
        if (!active_) return;
        checkLeaksOfThisThread(false);
        libraryAllocationsUnchecked = true;
    }
    OwnAllocations(const OwnAllocations&) = delete;
    OwnAllocations& operator=(const OwnAllocations&) = delete;

private:
    const bool active_;
};

// The connection's thread sleeps until a socket or the wake-up has something, with no time-out
// while every session is open (or there is none). Opening and closing a session have
// time-outs that libstrophe runs only when it gets a turn, and its interface does not say
// when the next is due, so a session being opened or closed is turned at least this often.
constexpr int kTransitionWaitMs = 1000;
// libstrophe reads 4 KB a turn; TLS decrypts a whole record (up to 16 KB) at once and keeps
// the rest, which the socket no longer shows. A turn that read is followed by enough turns to
// take a whole record.
constexpr int kTurnsPerTlsRecord = 4;

constexpr const char* kPingNamespace = "urn:xmpp:ping";
constexpr const char* kStreamManagement = "urn:xmpp:sm:3";

bool named(xmpp_stanza_t* stanza, const char* name) {
    const char* actual = strophe().stanza_get_name(stanza);
    return actual && std::strcmp(actual, name) == 0;
}

std::string_view streamErrorName(xmpp_error_type_t type) {
    static constexpr std::array<std::string_view, 24> names = {"bad-format",
                                                               "bad-namespace-prefix",
                                                               "conflict",
                                                               "connection-timeout",
                                                               "host-gone",
                                                               "host-unknown",
                                                               "improper-addressing",
                                                               "internal-server-error",
                                                               "invalid-from",
                                                               "invalid-id",
                                                               "invalid-namespace",
                                                               "invalid-xml",
                                                               "not-authorized",
                                                               "policy-violation",
                                                               "remote-connection-failed",
                                                               "resource-constraint",
                                                               "restricted-xml",
                                                               "see-other-host",
                                                               "system-shutdown",
                                                               "undefined-condition",
                                                               "unsupported-encoding",
                                                               "unsupported-stanza-type",
                                                               "unsupported-version",
                                                               "not-well-formed"};
    const auto index = static_cast<std::size_t>(type);
    return index < names.size() ? names[index] : "unknown";
}

// A received stanza as plain data, within the size and depth the stream accepts.
void copyElement(xmpp_stanza_t* stanza, XmppElement& out, int depth, std::size_t& budget,
                 bool& over) {
    const char* name = strophe().stanza_get_name(stanza);
    const char* xmlns = strophe().stanza_get_ns(stanza);
    out.name = name ? name : "";
    out.xmlns = xmlns ? xmlns : "";
    const int count = strophe().stanza_get_attribute_count(stanza);
    if (count > 0) {
        std::vector<const char*> pairs(static_cast<std::size_t>(count) * 2, nullptr);
        const int filled = strophe().stanza_get_attributes(stanza, pairs.data(), count * 2);
        for (int i = 0; i + 1 < filled; i += 2) {
            if (!pairs[i] || !pairs[i + 1] || std::strcmp(pairs[i], "xmlns") == 0) continue;
            const std::size_t size = std::strlen(pairs[i]) + std::strlen(pairs[i + 1]);
            if (size > budget) {
                over = true;
                return;
            }
            budget -= size;
            out.attributes.emplace_back(pairs[i], pairs[i + 1]);
        }
    }
    for (xmpp_stanza_t* child = strophe().stanza_get_children(stanza); child && !over;
         child = strophe().stanza_get_next(child)) {
        if (strophe().stanza_is_text(child)) {
            const char* text = strophe().stanza_get_text_ptr(child);
            const std::size_t size = text ? std::strlen(text) : 0;
            if (size > budget) {
                over = true;
                return;
            }
            budget -= size;
            if (text) out.text += text;
        } else if (depth < XmppStream::kMaxDepth) {
            copyElement(child, out.addChild({}), depth + 1, budget, over);
        }
    }
}

XmppElement receivedElement(xmpp_stanza_t* stanza) {
    XmppElement element;
    std::size_t budget = XmppStream::kMaxStanzaBytes;
    bool over = false;
    copyElement(stanza, element, 1, budget, over);
    if (over) {
        // Only what names the stanza, so that the listener can say which one it refused.
        XmppElement head(element.name, element.xmlns);
        head.attributes = std::move(element.attributes);
        head.oversized = true;
        return head;
    }
    return element;
}

xmpp_stanza_t* libraryStanza(xmpp_ctx_t* ctx, const XmppElement& element) {
    xmpp_stanza_t* stanza = strophe().stanza_new(ctx);
    strophe().stanza_set_name(stanza, element.name.c_str());
    if (!element.xmlns.empty()) strophe().stanza_set_ns(stanza, element.xmlns.c_str());
    for (const auto& [key, value] : element.attributes) {
        strophe().stanza_set_attribute(stanza, key.c_str(),
                                       XmppElement::xmlCharacters(value).c_str());
    }
    if (!element.text.empty()) {
        const std::string safe = XmppElement::xmlCharacters(element.text);
        xmpp_stanza_t* text = strophe().stanza_new(ctx);
        strophe().stanza_set_text_with_size(text, safe.data(), safe.size());
        strophe().stanza_add_child_ex(stanza, text, 0);
    }
    for (const XmppElement& child : element.children) {
        strophe().stanza_add_child_ex(stanza, libraryStanza(ctx, child), 0);
    }
    return stanza;
}

}  // namespace

struct XmppStream::Target {
    explicit Target(Listener* l) : listener(l) {}
    Listener* listener;
    // Main thread: the session whose events are wanted.
    std::uint64_t generation = 0;
};

class XmppStream::Worker {
public:
    explicit Worker(std::weak_ptr<Target> target) : target_(std::move(target)) {
        wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        // On the main loop's next turn: a stream made during start-up neither loads libstrophe
        // nor takes a core before the first frame is drawn. Commands wait on the queue.
        RunLoop::main().post(unbound([self = std::weak_ptr<Worker*>(self_)] {
            if (const auto worker = self.lock()) (*worker)->start();
        }));
    }

    ~Worker() {
        stop();
        if (wake_ >= 0) ::close(wake_);
    }

    // Ends the thread (main thread): it finishes what it is doing (opening libstrophe and its
    // TLS library included), drops its sessions and returns. No thread starts afterwards.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        signal();
        if (thread_.joinable()) thread_.join();
    }

    void connect(std::uint64_t generation, Endpoint endpoint) {
        push(Connect{generation, std::move(endpoint)});
    }
    void send(std::uint64_t generation, std::vector<XmppElement> stanzas) {
        push(Send{generation, std::move(stanzas)});
    }
    void disconnect() {
        ++closesUnderWay_;
        push(Disconnect{});
    }
    void acknowledge(std::uint64_t generation, std::uint64_t receipt) {
        push(Acknowledge{generation, receipt});
    }
    bool isClosing() const { return closesUnderWay_ > 0; }

private:
    void start() {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        thread_ = std::thread([this] { run(); });
        ::pthread_setname_np(thread_.native_handle(), kThreadName);
    }

    // One libstrophe connection: the connection's thread only.
    struct Session {
        xmpp_conn_t* conn = nullptr;
        std::uint64_t generation = 0;
        int socket = -1;
        bool connected = false;
        bool ended = false;
        // Its events are no longer wanted (closed on purpose, or its end already told).
        bool silenced = false;
        bool authFailed = false;
        bool parseFailed = false;
        // libstrophe did something (it says so in its log) since this was last cleared.
        bool active = false;
        // Stream management: the server offered it, and it is on. Once on, the stanzas that
        // arrive are counted, and the server hears how many of them are handled: every one up
        // to the first message that the listener has not acknowledged yet.
        bool managementOffered = false;
        bool managed = false;
        std::uint64_t counted = 0;
        // Receipt -> its stanza's count.
        std::map<std::uint64_t, std::uint64_t> unacknowledged;
        // The server asked how many are handled and heard fewer than had come: it hears again
        // once all of them are.
        bool answerOwed = false;
        // Stanzas handed to libstrophe once the session was up, and those it said it wrote
        // whole. libstrophe's queue length leaves out the stanza it is part way through, and
        // on a full socket the rest of it waits for the socket to take more: the difference
        // says to wait for that.
        std::uint64_t queued = 0;
        std::uint64_t written = 0;
        int writesWithoutProgress = 0;
        bool writing() const { return written < queued; }

        std::uint64_t handled() const {
            return unacknowledged.empty() ? counted : unacknowledged.begin()->second - 1;
        }
    };

    struct Connect {
        std::uint64_t generation;
        Endpoint endpoint;
    };
    struct Send {
        std::uint64_t generation;
        std::vector<XmppElement> stanzas;
    };
    struct Disconnect {};
    struct Acknowledge {
        std::uint64_t generation;
        std::uint64_t receipt;
    };
    using Command = std::variant<Connect, Send, Disconnect, Acknowledge>;

    void push(Command command) {
        {
            std::lock_guard lock(mutex_);
            commands_.push_back(std::move(command));
        }
        signal();
    }

    void signal() {
        const std::uint64_t one = 1;
        if (wake_ >= 0) [[maybe_unused]]
            auto written = ::write(wake_, &one, sizeof one);
    }

    void run() {
        // Named for whoever counts the process's threads and their wake-ups.
        ::pthread_setname_np(::pthread_self(), kThreadName);
        strophe();
        running_ = this;
        log_ = {&Worker::onLog, this};
        {
            std::lock_guard library(libraryMutex());
            ctx_ = strophe().ctx_new(nullptr, &log_);
        }
        // What the open session's socket had when the thread woke.
        short woke = 0;
        for (;;) {
            std::deque<Command> commands;
            bool stopping;
            {
                std::lock_guard lock(mutex_);
                commands.swap(commands_);
                stopping = stopping_;
            }
            if (stopping) break;
            std::vector<pollfd> watched;
            int waitMs = -1;
            {
                LibraryTurn library(needsLibraryAlone(commands));
                for (Command& command : commands) execute(command);
                const std::uint64_t writtenBefore = current_ ? current_->written : 0;
                const bool cutShort = runLibrary(woke & (POLLIN | POLLHUP | POLLERR));
                checkWriteProgress(woke, writtenBefore);
                acknowledgeAtOnce();
                abandonUnparsable();
                releaseEnded();
                deliver();
                watched = watchList(waitMs);
                // What the last turn left inside TLS is taken at once.
                if (cutShort) waitMs = 0;
            }
            woke = waitForActivity(watched, waitMs);
        }
        std::lock_guard library(libraryMutex());
        drop(current_);
        for (auto& session : closing_) drop(session);
        strophe().ctx_free(ctx_);
        running_ = nullptr;
    }

    // One turn of libstrophe writes what is queued, then reads (up to 4 KB) and handles it.
    // What a turn set off (its own answers, the next login step) goes out on a later turn.
    // During a login libstrophe says when a step is due only in its log, so turns follow as
    // long as the last one did anything; on TLS a turn that read is followed by enough turns to
    // take the rest of its record (see kTurnsPerTlsRecord), and more while they handle stanzas;
    // on an open plain session a turn follows only while stanzas wait to be written, which
    // spares a turn (and the library's lock, which the other connections wait for) on every
    // wake-up. True when the turns stopped at their limit with more perhaps to do.
    bool runLibrary(bool read) {
        constexpr int kMaxTurns = 16;
        for (int turn = 0; turn < kMaxTurns; ++turn) {
            if (current_) current_->active = false;
            {
                const LibraryLoginTurn login(current_ && !current_->connected && !current_->ended);
                strophe().run_once(ctx_, 0);
            }
            if (!current_ || current_->ended) return false;
            const bool secured = strophe().conn_is_secured(current_->conn);
            const bool more = strophe().conn_send_queue_len(current_->conn) > 0 ||
                              ((!current_->connected || secured) && current_->active) ||
                              (secured && read && turn + 1 < kTurnsPerTlsRecord);
            if (!more) return false;
        }
        return true;
    }

    // What was read is acknowledged at once. A server that leaves Nagle's algorithm on holds
    // its next small write until then, and a client that says nothing back (the answer to a
    // ping was the last thing read) would otherwise delay that acknowledgement by up to 40 ms.
    void acknowledgeAtOnce() {
        if (!current_ || current_->socket < 0 || current_->ended) return;
        const int on = 1;
        ::setsockopt(current_->socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    }

    // libstrophe keeps state of its own beyond its contexts: two logins that ran at once on
    // two threads were seen to spoil each other's authentication. So a thread that opens, logs
    // in or closes a session has the library to itself; threads whose sessions are all up share
    // it (each touches only its own context), so that two connections of one process do not
    // queue behind each other for every stanza. Its calls never block here (the waiting is done
    // outside).
    static std::shared_mutex& libraryMutex() {
        static std::shared_mutex mutex;
        return mutex;
    }

    class LibraryTurn {
    public:
        explicit LibraryTurn(bool alone) : alone_(alone) {
            alone_ ? libraryMutex().lock() : libraryMutex().lock_shared();
        }
        ~LibraryTurn() { alone_ ? libraryMutex().unlock() : libraryMutex().unlock_shared(); }
        LibraryTurn(const LibraryTurn&) = delete;
        LibraryTurn& operator=(const LibraryTurn&) = delete;

    private:
        const bool alone_;
    };

    bool needsLibraryAlone(const std::deque<Command>& commands) const {
        const bool opens = std::any_of(commands.begin(), commands.end(), [](const Command& c) {
            return std::holds_alternative<Connect>(c) || std::holds_alternative<Disconnect>(c);
        });
        const bool loggingIn = current_ && !current_->connected && !current_->ended;
        return opens || loggingIn || !closing_.empty();
    }

    void execute(Command& command) {
        if (auto* c = std::get_if<Connect>(&command)) {
            open(*c);
        } else if (auto* s = std::get_if<Send>(&command)) {
            if (current_ && current_->generation == s->generation && current_->connected &&
                !current_->ended) {
                sendTogether(s->stanzas);
            }
        } else if (auto* a = std::get_if<Acknowledge>(&command)) {
            acknowledged(*a);
        } else {
            close();
        }
    }

    // Stanzas sent together leave in one write, so the server reads them in one piece and
    // handles them one after the other: nothing of another session comes between (a login's
    // pings around its presence mark where the messages the server kept come).
    void sendTogether(const std::vector<XmppElement>& elements) {
        std::string text;
        for (const XmppElement& element : elements) {
            xmpp_stanza_t* stanza = libraryStanza(ctx_, element);
            char* buffer = nullptr;
            std::size_t length = 0;
            if (strophe().stanza_to_text(stanza, &buffer, &length) == XMPP_EOK && buffer) {
                text.append(buffer, length);
                strophe().free(ctx_, buffer);
            }
            strophe().stanza_release(stanza);
        }
        if (text.empty()) return;
        strophe().send_raw(current_->conn, text.data(), text.size());
        if (current_->connected) ++current_->queued;  // one write for libstrophe's queue
    }

    void acknowledged(const Acknowledge& a) {
        Session* s = current_.get();
        if (!s || s->generation != a.generation || s->ended) return;
        if (s->unacknowledged.erase(a.receipt) == 0 || !s->answerOwed) return;
        // The server hears again once everything it asked about is handled, not at each
        // message in between: it asks again itself as it sends more.
        if (s->handled() == s->counted) tellHandled(*s);
    }

    void tellHandled(Session& s) {
        xmpp_stanza_t* answer = strophe().stanza_new(ctx_);
        strophe().stanza_set_name(answer, "a");
        strophe().stanza_set_ns(answer, kStreamManagement);
        strophe().stanza_set_attribute(answer, "h",
                                       std::to_string(s.handled() & 0xFFFFFFFFu).c_str());
        queue(s, answer);
        strophe().stanza_release(answer);
        s.answerOwed = s.handled() != s.counted;
    }

    // Stream management's own elements; false for anything else.
    bool managementElement(Session& s, xmpp_stanza_t* element) {
        const char* ns = strophe().stanza_get_ns(element);
        if (!ns || std::strcmp(ns, kStreamManagement) != 0) return false;
        if (named(element, "enabled")) {
            s.managed = true;
            s.counted = 0;
        } else if (named(element, "r") && s.managed) {
            tellHandled(s);
        } else if (named(element, "failed")) {
            Log::write("XMPP: the server did not switch stream management on");
        }
        return true;
    }

    void close() {
        if (current_ && current_->connected && !current_->ended) {
            current_->silenced = true;
            // The server hears what was handled before the stream ends: what it still counts
            // as unacknowledged then goes back to its offline store for the account's next
            // login, on whichever phone, though this one kept it.
            if (current_->managed) tellHandled(*current_);
            // Ends the stream; the server's answer (or libstrophe's time-out) closes it, and
            // the close is under way until then.
            strophe().disconnect(current_->conn);
            closing_.push_back(std::move(current_));
            return;
        }
        if (current_) {
            current_->silenced = true;
            drop(current_);
        }
        --closesUnderWay_;
    }

    void open(Connect& c) {
        drop(current_);
        auto session = std::make_unique<Session>();
        session->generation = c.generation;
        session->conn = strophe().conn_new(ctx_);
        // The stream manages the stream itself (see managementElement): libstrophe's own
        // would acknowledge messages before the listener has kept them.
        strophe().conn_set_flags(
            session->conn,
            XMPP_CONN_FLAG_DISABLE_SM | (c.endpoint.requireTls ? XMPP_CONN_FLAG_MANDATORY_TLS : 0));
        strophe().conn_set_jid(session->conn, c.endpoint.jid.c_str());
        strophe().conn_set_pass(session->conn, c.endpoint.password.c_str());
        strophe().conn_set_sockopt_callback(session->conn, &Worker::onSocket);
        strophe().handler_add(session->conn, &Worker::onStanza, nullptr, nullptr, nullptr,
                              session.get());
        current_ = std::move(session);
        const int failed = strophe().connect_client(current_->conn, c.endpoint.host.c_str(),
                                                    static_cast<unsigned short>(c.endpoint.port),
                                                    &Worker::onConnection, current_.get());
        if (failed) {
            current_->silenced = true;
            post(c.generation, [detail = "cannot connect to " + c.endpoint.host](Listener& l) {
                l.streamDidDisconnect(Failure::Unreachable, detail);
            });
            drop(current_);
        }
    }

    // Releases a session at once; its events are not wanted any more.
    void drop(std::unique_ptr<Session>& session) {
        if (!session) return;
        session->silenced = true;
        strophe().conn_release(session->conn);
        session.reset();
    }

    // After XML that does not parse, libstrophe only tells the server and waits for it to
    // close the stream; a server that sent such XML may never do that.
    void abandonUnparsable() {
        if (!current_ || !current_->parseFailed || current_->ended) return;
        if (!current_->silenced) {
            current_->silenced = true;
            post(current_->generation, [](Listener& l) {
                l.streamDidDisconnect(Failure::Malformed,
                                      "the server sent XML that does not parse");
            });
        }
        drop(current_);
    }

    void releaseEnded() {
        for (auto it = closing_.begin(); it != closing_.end();) {
            if ((*it)->ended) {
                drop(*it);
                it = closing_.erase(it);
                --closesUnderWay_;
            } else {
                ++it;
            }
        }
        if (current_ && current_->ended) drop(current_);
    }

    // The wake-up and the sockets to wait for, and how long (-1: until one has something).
    std::vector<pollfd> watchList(int& waitMs) const {
        std::vector<pollfd> fds{{wake_, POLLIN, 0}};
        auto watch = [&](const Session& s, bool closing) {
            if (s.socket < 0 || s.ended) return;
            short events = POLLIN;
            // A connection under way is done when its socket can be written.
            if (strophe().conn_send_queue_len(s.conn) > 0 || s.writing() ||
                strophe().conn_is_connecting(s.conn))
                events |= POLLOUT;
            fds.push_back({s.socket, events, 0});
            if (closing || !s.connected) waitMs = kTransitionWaitMs;
        };
        if (current_) watch(*current_, false);
        for (const auto& s : closing_) watch(*s, true);
        return fds;
    }

    // Sleeps until the wake-up or a socket has something; what the current session's socket had
    // (poll's revents; 0 when it had nothing).
    short waitForActivity(std::vector<pollfd>& fds, int waitMs) {
        if (::poll(fds.data(), fds.size(), waitMs) <= 0) return 0;
        if (fds[0].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] auto read = ::read(wake_, &count, sizeof count);
        }
        const bool current = fds.size() > 1 && current_ && fds[1].fd == current_->socket;
        return current ? fds[1].revents : 0;
    }

    // A socket that keeps taking more while libstrophe finishes no stanza means the count of
    // what is unwritten went wrong (libstrophe wrote one without saying so): after this many
    // such wake-ups the stream stops waiting for it rather than turn on every one.
    static constexpr int kMaxWritesWithoutProgress = 64;

    void checkWriteProgress(short woke, std::uint64_t writtenBefore) {
        Session* s = current_.get();
        if (!s) return;
        if (!(woke & POLLOUT) || !s->writing() || s->written != writtenBefore) {
            s->writesWithoutProgress = 0;
            return;
        }
        if (++s->writesWithoutProgress < kMaxWritesWithoutProgress) return;
        Log::write("XMPP: a stanza seems written though libstrophe did not say so");
        s->written = s->queued;
        s->writesWithoutProgress = 0;
    }

    Session* sessionOf(xmpp_conn_t* conn) {
        if (current_ && current_->conn == conn) return current_.get();
        for (auto& s : closing_) {
            if (s->conn == conn) return s.get();
        }
        return nullptr;
    }

    // Events go to the main thread together once a pass of the loop is done: a burst of
    // stanzas (the offline batch, a bounce before its confirmation) wakes the main thread once.
    void post(std::uint64_t generation, std::function<void(Listener&)> event) {
        outbox_.push_back({generation, std::move(event)});
    }

    void deliver() {
        if (outbox_.empty()) return;
        RunLoop::main().post(unbound([target = target_, events = std::exchange(outbox_, {})] {
            for (const auto& [generation, event] : events) {
                // A listener may end the stream, or open a new session, on any event.
                const std::shared_ptr<Target> t = target.lock();
                if (t && t->generation == generation) event(*t->listener);
            }
        }));
    }

    void answerRequest(xmpp_conn_t* conn, xmpp_stanza_t* request) {
        xmpp_stanza_t* reply;
        if (strophe().stanza_get_child_by_name_and_ns(request, "ping", kPingNamespace)) {
            reply = strophe().stanza_reply(request);
            strophe().stanza_set_type(reply, "result");
        } else {
            reply = strophe().stanza_reply_error(request, "cancel", "service-unavailable", nullptr);
        }
        if (!reply) return;
        if (Session* s = sessionOf(conn)) {
            queue(*s, reply);
        } else {
            strophe().send(conn, reply);
        }
        strophe().stanza_release(reply);
    }

    static void queue(Session& s, xmpp_stanza_t* stanza) {
        strophe().send(s.conn, stanza);
        if (s.connected) ++s.queued;
    }

    static int onSocket(xmpp_conn_t* conn, void* socket) {
        const int fd = *static_cast<int*>(socket);
        if (Session* s = running_ ? running_->sessionOf(conn) : nullptr) s->socket = fd;
        // A message and the ping behind it go out at once, not when the server acknowledges
        // the first (small writes otherwise wait for that, up to its delayed-ack time).
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Dead peers are noticed even when nothing is being sent.
        return strophe().sockopt_cb_keepalive(conn, socket);
    }

    static void onConnection(xmpp_conn_t*, xmpp_conn_event_t event, int error,
                             xmpp_stream_error_t* streamError, void* userdata) {
        const OwnAllocations own;
        auto* s = static_cast<Session*>(userdata);
        Worker* worker = running_;
        if (!worker || event == XMPP_CONN_RAW_CONNECT) return;
        if (event == XMPP_CONN_CONNECT) {
            s->connected = true;
            // Before anything else goes out: from here on the server keeps every stanza it
            // sends until this side says it is handled.
            if (s->managementOffered) {
                xmpp_stanza_t* enable = strophe().stanza_new(worker->ctx_);
                strophe().stanza_set_name(enable, "enable");
                strophe().stanza_set_ns(enable, kStreamManagement);
                queue(*s, enable);
                strophe().stanza_release(enable);
            }
            if (!s->silenced) {
                worker->post(s->generation, [](Listener& l) { l.streamDidConnect(); });
            }
            return;
        }
        s->socket = -1;
        s->ended = true;
        if (s->silenced) return;
        s->silenced = true;

        Failure failure = s->connected ? Failure::Lost : Failure::Unreachable;
        std::string detail;
        if (streamError) {
            detail = "stream error " + std::string(streamErrorName(streamError->type));
            if (streamError->text) detail += std::string(": ") + streamError->text;
            if (streamError->type == XMPP_SE_CONFLICT) failure = Failure::Conflict;
            if (streamError->type == XMPP_SE_NOT_AUTHORIZED) failure = Failure::Refused;
        } else if (s->parseFailed) {
            failure = Failure::Malformed;
            detail = "the server sent XML that does not parse";
        } else if (s->authFailed) {
            failure = Failure::Refused;
            detail = "authentication failed";
        } else if (error) {
            detail = std::strerror(error);
        } else {
            detail = s->connected ? "closed by the server" : "closed by the server during login";
        }
        worker->post(s->generation,
                     [failure, detail](Listener& l) { l.streamDidDisconnect(failure, detail); });
    }

    static int onStanza(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* userdata) {
        const OwnAllocations own;
        auto* s = static_cast<Session*>(userdata);
        Worker* worker = running_;
        if (!worker) return 1;
        if (worker->managementElement(*s, stanza)) return 1;
        const bool message = named(stanza, "message");
        const bool counts =
            s->managed && (message || named(stanza, "iq") || named(stanza, "presence"));
        if (counts) ++s->counted;
        const char* type = strophe().stanza_get_type(stanza);
        if (named(stanza, "iq") && type &&
            (std::strcmp(type, "get") == 0 || std::strcmp(type, "set") == 0)) {
            worker->answerRequest(conn, stanza);
            return 1;
        }
        if (s->silenced) return 1;
        XmppElement element = receivedElement(stanza);
        // A message counts as handled once the listener has kept it (acknowledge()); a
        // message it never acknowledges stays with the server, which hands it over again.
        const bool bounce = type && std::strcmp(type, "error") == 0;
        if (counts && message && !bounce) {
            element.receipt = ++worker->receipts_;
            s->unacknowledged.emplace(element.receipt, s->counted);
        }
        worker->post(s->generation, [element = std::move(element)](Listener& l) mutable {
            l.streamDidReceive(std::move(element));
        });
        return 1;
    }

    // libstrophe says what went wrong, and that it did anything at all, only in its log.
    static void onLog(void* userdata, xmpp_log_level_t level, const char* area, const char* msg) {
        const OwnAllocations own;
        auto* worker = static_cast<Worker*>(userdata);
        Session* s = worker->current_.get();
        if (!s || !area || !msg) return;
        const std::string_view where(area);
        const std::string_view text(msg);
        s->active = true;
        // The features the server offers once logged in are seen only here.
        const bool features =
            text.starts_with("RECV: <features") || text.starts_with("RECV: <stream:features");
        if (!s->connected && features && text.find(kStreamManagement) != std::string_view::npos) {
            s->managementOffered = true;
        }
        if (s->connected && where == "conn" && text.starts_with("SENT: ") && s->writing()) {
            ++s->written;
        }
        if (level == XMPP_LEVEL_ERROR && where == "auth") s->authFailed = true;
        if (text.starts_with("parse error")) s->parseFailed = true;
        if (level == XMPP_LEVEL_ERROR) Log::write("XMPP " + std::string(where) + ": " + msg);
    }

    std::weak_ptr<Target> target_;
    std::mutex mutex_;
    std::deque<Command> commands_;
    bool stopping_ = false;
    int wake_ = -1;
    std::thread thread_;

    // The connection's thread only.
    xmpp_ctx_t* ctx_ = nullptr;
    xmpp_log_t log_{};
    std::unique_ptr<Session> current_;
    std::vector<std::unique_ptr<Session>> closing_;
    // Closes asked for and not yet ended: any thread reads it.
    std::atomic<int> closesUnderWay_{0};
    // What the posted start of the thread finds while the worker lives (both on the main thread).
    const std::shared_ptr<Worker*> self_ = std::make_shared<Worker*>(this);
    std::vector<std::pair<std::uint64_t, std::function<void(Listener&)>>> outbox_;
    std::uint64_t receipts_ = 0;
    static thread_local Worker* running_;
};

thread_local XmppStream::Worker* XmppStream::Worker::running_ = nullptr;

std::optional<XmppElement> XmppStream::parse(const std::string& xml) {
    xmpp_ctx_t* ctx = strophe().ctx_new(nullptr, nullptr);
    if (!ctx) return std::nullopt;
    std::optional<XmppElement> element;
    if (xmpp_stanza_t* stanza = strophe().stanza_new_from_string(ctx, xml.c_str())) {
        element = receivedElement(stanza);
        strophe().stanza_release(stanza);
    }
    strophe().ctx_free(ctx);
    return element;
}

XmppStream::XmppStream(Listener* listener)
    : target_(std::make_shared<Target>(listener)), worker_(std::make_unique<Worker>(target_)) {}

XmppStream::~XmppStream() {
    worker_.reset();
}

void XmppStream::shutdown() {
    ++target_->generation;
    worker_->stop();
}

void XmppStream::connect(Endpoint endpoint) {
    worker_->connect(++target_->generation, std::move(endpoint));
}

void XmppStream::send(XmppElement stanza) {
    std::vector<XmppElement> one;
    one.push_back(std::move(stanza));
    send(std::move(one));
}

void XmppStream::send(std::vector<XmppElement> stanzas) {
    worker_->send(target_->generation, std::move(stanzas));
}

void XmppStream::acknowledge(std::uint64_t receipt) {
    if (receipt != 0) worker_->acknowledge(target_->generation, receipt);
}

void XmppStream::disconnect() {
    ++target_->generation;
    worker_->disconnect();
}

bool XmppStream::isClosing() const {
    return worker_->isClosing();
}

}  // namespace sys
