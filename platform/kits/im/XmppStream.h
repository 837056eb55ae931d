#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kits/im/XmppElement.h"

namespace sys {

// One XMPP client connection, run by libstrophe on a thread of its own: libstrophe is not
// thread-safe, so only that thread touches it. Calls queue work for that thread and return at
// once. What happens on the connection comes back on the main run loop, in order, through the
// listener; nothing of a connection arrives once disconnect() or connect() has been called
// again, or once the stream is gone.
//
// The stream answers the server's own requests itself (a ping with a result, anything else
// with "service-unavailable"); every other stanza reaches the listener. Where the server
// offers stream management (XEP-0198), the stream switches it on: the server then keeps each
// message it sent until the listener acknowledges it, but only as many as its queue holds (a
// prosody's holds 500 unless told otherwise, and overwrites the oldest). What a broken session
// left unacknowledged goes to the server's offline store, for the next login, as far as that
// queue still held it; the rest is in the server's archive alone (XmppTransport reads it after
// each login).
class XmppStream {
public:
    enum class Failure {
        Refused,      // the server did not accept the account and password
        Conflict,     // a login of the same account and resource elsewhere took over
        Unreachable,  // no session could be opened
        Malformed,    // the server sent XML that does not parse
        Lost,         // the connection broke
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        // Authenticated, with the resource bound.
        virtual void streamDidConnect() = 0;
        virtual void streamDidReceive(XmppElement stanza) = 0;
        // `detail` says what happened, for the log.
        virtual void streamDidDisconnect(Failure failure, std::string detail) = 0;
    };

    struct Endpoint {
        std::string host;
        int port = 5222;
        std::string jid;  // account@domain/resource
        std::string password;
        // No session without TLS (and a certificate that checks out).
        bool requireTls = false;
    };

    // The name of each stream's thread (as /proc/<pid>/task/<tid>/comm shows it).
    static constexpr const char* kThreadName = "im-stream";

    // A received stanza larger than this (names, attributes and texts) reaches the listener
    // `oversized`: its name, namespace and attributes only.
    static constexpr std::size_t kMaxStanzaBytes = 64 * 1024;
    // Elements nested deeper than this are left out of a received stanza.
    static constexpr int kMaxDepth = 16;

    // One stanza in XML text, read as a connection reads what the server sends: libstrophe's
    // parser, then the stream's size and depth limits. None when the text does not parse.
    static std::optional<XmppElement> parse(const std::string& xml);

    // The listener is not owned; it outlives the stream.
    explicit XmppStream(Listener* listener);
    // Stops the thread; the connection, if any, is dropped.
    ~XmppStream();
    XmppStream(const XmppStream&) = delete;
    XmppStream& operator=(const XmppStream&) = delete;

    // Opens a new session (a connection there is, is dropped). TLS is used when the server
    // offers it, with the certificate checked; an endpoint that requires it gets no session
    // without it.
    void connect(Endpoint endpoint);
    // Sent on the session opened last, once it is up; dropped when there is none.
    void send(XmppElement stanza);
    // The same for stanzas that go out together, in order, in one write: the server reads
    // them in one piece, with nothing of another session between them.
    void send(std::vector<XmppElement> stanzas);
    // The listener kept the received message with this receipt (XmppElement::receipt) for
    // good: the server may forget it. Messages of an earlier session are not acknowledged.
    void acknowledge(std::uint64_t receipt);
    // Closes the session politely.
    void disconnect();
    // The end of the process: the thread ends (after what it is doing, such as opening its
    // libraries) and the connection is dropped; nothing more arrives, and what is asked
    // afterwards is never done.
    void shutdown();
    // A close asked for is still under way: the server may not have seen the session go yet.
    bool isClosing() const;

private:
    struct Target;
    class Worker;

    std::shared_ptr<Target> target_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace sys
