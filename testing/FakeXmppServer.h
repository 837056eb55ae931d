#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing {

// A tiny XMPP server on 127.0.0.1 (port chosen by the system) for one client connection at a
// time, on a thread of its own: it lets the account in with SASL PLAIN whatever the password,
// binds the resource, answers pings (and queries of the message archive, which it keeps
// empty, unless told to hold them), and otherwise sends exactly the text a test scripts, so a
// test can feed a client broken or strange input. All members are safe to call from any thread.
class FakeXmppServer {
public:
    explicit FakeXmppServer(std::string account, std::string domain = "localhost");
    ~FakeXmppServer();
    FakeXmppServer(const FakeXmppServer&) = delete;
    FakeXmppServer& operator=(const FakeXmppServer&) = delete;

    int port() const { return port_; }
    // Text for the client, sent as it is once its session is up (presence received).
    void send(std::string text);
    // When a login's text goes out: as soon as the resource is bound (before the client has
    // said anything of its own), or as soon as the client's presence arrives (where a server
    // hands over what it kept for the account).
    enum class LoginMoment { AfterBind, AfterPresence };
    // Text for the next login of a client, sent as it is at `moment`.
    void sendWhileLoggingIn(std::string text, LoginMoment moment);
    // Closes the client's connection without a word.
    void dropClient();
    // Closes the client's connection without a word once an element from it holds `part`,
    // before anything after that element is answered (once).
    void dropClientOnReceiving(std::string part);
    // The next login is offered SCRAM-SHA-1 before PLAIN (as a real server offers it), and its
    // connection closes without a word once the client's <auth> arrives: a server that dies
    // between the client's first SASL step and its answer.
    void dieAtNextAuthentication();
    // From now on a query for a page of the archive gets no answer from the server: the test
    // answers it itself (send), knowing its ids (heldArchivePages). The question where the
    // archive ends is still answered.
    void holdArchivePages();
    // The page queries held so far, oldest first: the iq's id, and the id the results name.
    struct HeldQuery {
        std::string iqId;
        std::string queryId;
    };
    std::vector<HeldQuery> heldArchivePages() const;
    // Sessions that came up so far.
    int sessions() const;
    // In how many TCP segments the last login's stanzas after the bound resource arrived, up to
    // its last ping (0 before any): where the client writes them at once, the server reads
    // them in one piece.
    int loginSegments() const;
    // Everything the clients sent, in order.
    std::string received() const;

private:
    void run();
    void serve(int client);
    // Answers the stanzas complete in `pending`; false once the client ended the stream.
    bool answer(int client, std::string& pending, int& stage);
    void reply(int client, const std::string& text);
    // Sends what waits in `queue` (one of the login's), leaving it empty.
    void replyAll(int client, std::deque<std::string>& queue);
    void signal();

    const std::string account_;
    const std::string domain_;
    int listener_ = -1;
    int wake_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::deque<std::string> outgoing_;
    std::deque<std::string> afterBind_;
    std::deque<std::string> afterPresence_;
    std::string received_;
    int sessions_ = 0;
    // Data segments the client's socket had received when its resource was bound.
    std::uint64_t segmentsAtBind_ = 0;
    bool presenceSeen_ = false;
    bool loginMeasured_ = false;
    int loginSegments_ = 0;
    bool sessionUp_ = false;
    bool dropRequested_ = false;
    std::string dropOnReceiving_;
    bool dieAtAuthentication_ = false;
    bool holdArchivePages_ = false;
    std::vector<HeldQuery> heldArchivePages_;
    bool stopping_ = false;
};

}  // namespace testing
