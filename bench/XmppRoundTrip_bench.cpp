// Messages between two phones through a prosody server on loopback, through the IM client kit
// (two clients over the XMPP transport, each keeping its messages in its store, callbacks on
// the main run loop) and, beside it on the same server in the same run, through a bare pair of
// libstrophe connections on one thread doing the same in their handlers:
//   Delivered: the first sends a text; done when the server has confirmed it to the sender
//              (the kit's did-send callback; a ping behind the message for the bare pair, as
//              the kit does it) and the second phone has it.
//   Answered:  the second phone answers each text as it arrives; done when the first hears
//              the answer (the same-work pair also keeps the answer on both sides and has both
//              messages confirmed, as the kit does).
// The bare pair runs twice for Delivered. Doing the kit's work, which is the comparison that
// counts: the same three durable SQLite commits (the sender's message before it leaves, the
// receiver's on arrival, the sender's confirmed state; WAL, synchronous=FULL, the store's own
// schema) and the same confirmation, stream management with each received message
// acknowledged to the server once its commit is done (libstrophe's own, which answers the
// server's count request after the handler that stored the message has returned). And with
// neither, for reference: the plain XMPP round trip.
// Disk flushes dominate and vary from run to run; compare runs taken together, e.g.
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <strophe.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/IMStore.h"
#include "platform/kits/im/XmppPacketCodec.h"
#include "platform/kits/im/XmppTransport.h"
#include "testing/ProsodyServer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "bench-pw-1";

// One server for the whole run, with the accounts of both pairs.
testing::ProsodyServer& server() {
    static testing::ProsodyServer& shared = []() -> testing::ProsodyServer& {
        static testing::ProsodyServer instance;
        for (const char* account : {"kit-a", "kit-b", "bare-a", "bare-b"}) {
            instance.addAccount(account, kPassword);
        }
        return instance;
    }();
    return shared;
}

// ---- Through the kit.

class Phone final : public sys::IMChatDelegate {
public:
    explicit Phone(sys::IMClient& client, bool answers) : client_(client), answers_(answers) {}

    void didReceiveMessage(const sys::IMMessagePtr& message) override {
        ++received;
        if (!answers_) return;
        client_.sendMessage(std::make_shared<sys::IMMessage>(
            message->from(), std::vector{sys::IMMessageBody::textBody("pong")}));
    }
    void didSendMessage(const sys::IMMessagePtr&, const std::optional<sys::Error>& e) override {
        if (!e) ++delivered;
    }

    int received = 0;
    int delivered = 0;

private:
    sys::IMClient& client_;
    const bool answers_;
};

bool logIn(sys::IMClient& client, const std::string& account) {
    bool done = false;
    bool ok = false;
    client.asyncLogin(account, kPassword,
                      sys::unbound([&](const sys::Value&, std::optional<sys::Error> e) {
                          done = true;
                          ok = !e;
                      }));
    sys::RunLoop::main().runUntil([&] { return done; }, 30);
    return ok;
}

void throughTheKit(benchmark::State& state, bool answered) {
    if (!server().isRunning()) {
        state.SkipWithError("prosody did not start");
        return;
    }
    const fs::path home =
        fs::temp_directory_path() / ("drapolix-bench-xmpp-" + std::to_string(::getpid()));
    fs::remove_all(home);
    sys::Paths::setRootForTesting(home);
    sys::XmppTransport::Settings settings;
    settings.port = server().port();
    settings.domain = server().domain();
    {
        sys::IMClient a(std::make_unique<sys::XmppTransport>(settings));
        sys::IMClient b(std::make_unique<sys::XmppTransport>(settings));
        auto first = std::make_shared<Phone>(a, false);
        auto second = std::make_shared<Phone>(b, answered);
        a.addDelegate(first);
        b.addDelegate(second);
        if (!logIn(a, "kit-a") || !logIn(b, "kit-b")) {
            state.SkipWithError("the kit could not log in");
            return;
        }
        for (auto _ : state) {
            const int delivered = first->delivered;
            const int received = second->received;
            const int answers = first->received;
            a.sendMessage(std::make_shared<sys::IMMessage>(
                "kit-b", std::vector{sys::IMMessageBody::textBody("ping")}));
            const bool done = sys::RunLoop::main().runUntil(
                [&] {
                    return answered ? first->received > answers
                                    : first->delivered > delivered && second->received > received;
                },
                10);
            if (!done) {
                state.SkipWithError("no answer");
                break;
            }
        }
        a.logoff(false);
        b.logoff(false);
        sys::RunLoop::main().runUntilIdle();
    }
    sys::Paths::setRootForTesting({});
    fs::remove_all(home);
}

void XmppDeliveredThroughTheKit(benchmark::State& state) {
    throughTheKit(state, false);
}
void XmppAnsweredThroughTheKit(benchmark::State& state) {
    throughTheKit(state, true);
}

// ---- A bare libstrophe pair, sending the very stanza the kit sends for the same text.

// `element` built with libstrophe's own calls: its name, namespace, attributes, text and
// children.
xmpp_stanza_t* bareCopy(xmpp_ctx_t* ctx, const sys::XmppElement& element) {
    xmpp_stanza_t* stanza = xmpp_stanza_new(ctx);
    xmpp_stanza_set_name(stanza, element.name.c_str());
    if (!element.xmlns.empty()) xmpp_stanza_set_ns(stanza, element.xmlns.c_str());
    for (const auto& [key, value] : element.attributes) {
        xmpp_stanza_set_attribute(stanza, key.c_str(), value.c_str());
    }
    if (!element.text.empty()) {
        xmpp_stanza_t* text = xmpp_stanza_new(ctx);
        xmpp_stanza_set_text(text, element.text.c_str());
        xmpp_stanza_add_child_ex(stanza, text, 0);
    }
    for (const sys::XmppElement& child : element.children) {
        xmpp_stanza_add_child_ex(stanza, bareCopy(ctx, child), 0);
    }
    return stanza;
}

// The very stanza the kit's codec makes of a text message (for a plain text, its body alone).
xmpp_stanza_t* bareStanza(xmpp_ctx_t* ctx, const std::string& to, const std::string& text) {
    sys::IMPacket packet;
    packet.id = "bare-" + text;
    packet.to = to;
    packet.bodies = sys::Value(sys::Array{sys::IMMessageBody::textBody(text).wireRecord()});
    return bareCopy(ctx, sys::XmppPacketCodec::encode(packet, server().domain()));
}

// One phone's messages as the kit's store keeps them, written with bare statements.
class BareStore {
public:
    explicit BareStore(const fs::path& folder) {
        fs::remove_all(folder);
        sys::IMStore{folder};  // the schema
        sqlite3_open_v2((folder / sys::IMStore::kDatabaseName).c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr,
                     nullptr);
        sqlite3_prepare_v2(db_,
                           "INSERT INTO messages(id, chatter, chat_type, sender, receiver, "
                           "group_sender, time, is_read, state, encrypted, bodies, ext) "
                           "VALUES(?, ?, 0, ?, ?, '', ?, 0, 1, 0, ?, NULL)",
                           -1, &insert_, nullptr);
        sqlite3_prepare_v2(db_,
                           "UPDATE messages SET state = 2 WHERE chatter = ? AND sender = ? AND "
                           "id = ?",
                           -1, &confirm_, nullptr);
        bodies_ = sys::Json::encode(
            sys::Value(sys::Array{sys::IMMessageBody::textBody("ping").wireRecord()}));
    }
    ~BareStore() {
        sqlite3_finalize(insert_);
        sqlite3_finalize(confirm_);
        sqlite3_close(db_);
    }
    BareStore(const BareStore&) = delete;
    BareStore& operator=(const BareStore&) = delete;

    void add(const std::string& id, const char* chatter, const char* sender, const char* receiver) {
        sqlite3_bind_text(insert_, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert_, 2, chatter, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert_, 3, sender, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert_, 4, receiver, -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert_, 5, sys::IMTransport::nowMilliseconds());
        sqlite3_bind_text(insert_, 6, bodies_.c_str(), -1, SQLITE_STATIC);
        sqlite3_step(insert_);
        sqlite3_reset(insert_);
    }
    void confirm(const std::string& id, const char* chatter, const char* sender) {
        sqlite3_bind_text(confirm_, 1, chatter, -1, SQLITE_STATIC);
        sqlite3_bind_text(confirm_, 2, sender, -1, SQLITE_STATIC);
        sqlite3_bind_text(confirm_, 3, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(confirm_);
        sqlite3_reset(confirm_);
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* confirm_ = nullptr;
    std::string bodies_;
};

struct BarePair {
    xmpp_ctx_t* ctx = nullptr;
    // Made once: the pair sends the same stanzas again and again.
    xmpp_stanza_t* message = nullptr;
    xmpp_stanza_t* reply = nullptr;
    xmpp_conn_t* a = nullptr;
    xmpp_conn_t* b = nullptr;
    bool answers = false;
    // Stream management on, as the kit has it.
    bool managed = false;
    int connected = 0;
    int received = 0;
    int answered = 0;
    int confirmed = 0;
    bool failed = false;
    // With storage: each side's store and the id of the message under way.
    std::unique_ptr<BareStore> sent;
    std::unique_ptr<BareStore> kept;
    std::string id;
    // The confirmation that follows every message the kit sends, and whether it is sent (the
    // kit's work, and what Delivered waits for).
    std::string ping;
    bool confirms = false;
};

void onBareConnection(xmpp_conn_t* conn, xmpp_conn_event_t event, int, xmpp_stream_error_t*,
                      void* userdata) {
    auto* pair = static_cast<BarePair*>(userdata);
    if (event != XMPP_CONN_CONNECT) {
        pair->failed = true;
        return;
    }
    xmpp_stanza_t* presence = xmpp_presence_new(pair->ctx);
    xmpp_send(conn, presence);
    xmpp_stanza_release(presence);
    ++pair->connected;
}

int onBareMessage(xmpp_conn_t* conn, xmpp_stanza_t*, void* userdata) {
    auto* pair = static_cast<BarePair*>(userdata);
    if (conn == pair->a) {
        // The answer, kept by the first phone as it arrives.
        if (pair->sent) pair->sent->add(pair->id + "-answer", "bare-b", "bare-b", "bare-a");
        ++pair->answered;
        return 1;
    }
    ++pair->received;
    if (pair->kept) pair->kept->add(pair->id, "bare-a", "bare-a", "bare-b");
    if (!pair->answers) return 1;
    // The answer is kept before it leaves, as the kit keeps what it sends.
    if (pair->kept) pair->kept->add(pair->id + "-answer", "bare-a", "bare-b", "bare-a");
    xmpp_send(conn, pair->reply);
    if (pair->confirms) xmpp_send_raw_string(conn, "%s", pair->ping.c_str());
    return 1;
}

// The same socket settings the kit uses: small writes go out at once, reads are acknowledged
// at once (prosody leaves Nagle's algorithm on: a socket whose acknowledgements are delayed
// holds the server's next small write for up to 40 ms).
// (libstrophe tells the socket callback nothing but the connection, hence the list.)
std::vector<int>& bareSockets() {
    static std::vector<int> sockets;
    return sockets;
}

int bareSocket(xmpp_conn_t*, void* socket) {
    const int fd = *static_cast<int*>(socket);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    bareSockets().push_back(fd);
    return 0;
}

void runBare(BarePair& pair) {
    xmpp_run_once(pair.ctx, 10);
    const int on = 1;
    for (const int fd : bareSockets()) ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

int onBarePingResult(xmpp_conn_t* conn, xmpp_stanza_t*, void* userdata) {
    auto* pair = static_cast<BarePair*>(userdata);
    if (conn == pair->b) {
        if (pair->kept) pair->kept->confirm(pair->id + "-answer", "bare-a", "bare-b");
        return 1;
    }
    if (pair->sent) pair->sent->confirm(pair->id, "bare-b", "bare-a");
    ++pair->confirmed;
    return 1;
}

xmpp_conn_t* bareConnection(BarePair& pair, const std::string& account) {
    xmpp_conn_t* conn = xmpp_conn_new(pair.ctx);
    if (!pair.managed) xmpp_conn_set_flags(conn, XMPP_CONN_FLAG_DISABLE_SM);
    const std::string jid = account + "@" + server().domain() + "/bench";
    xmpp_conn_set_jid(conn, jid.c_str());
    xmpp_conn_set_pass(conn, kPassword);
    xmpp_conn_set_sockopt_callback(conn, bareSocket);
    xmpp_handler_add(conn, onBareMessage, nullptr, "message", nullptr, &pair);
    xmpp_handler_add(conn, onBarePingResult, nullptr, "iq", "result", &pair);
    xmpp_connect_client(conn, "127.0.0.1", static_cast<unsigned short>(server().port()),
                        onBareConnection, &pair);
    return conn;
}

struct BareWork {
    bool stored = false;
    bool managed = false;
};

void bareLibstrophe(benchmark::State& state, bool answered, BareWork work = {}) {
    if (!server().isRunning()) {
        state.SkipWithError("prosody did not start");
        return;
    }
    xmpp_initialize();
    BarePair pair;
    pair.answers = answered;
    pair.managed = work.managed;
    pair.confirms = !answered || work.stored;
    const fs::path home =
        fs::temp_directory_path() / ("drapolix-bench-bare-" + std::to_string(::getpid()));
    if (work.stored) {
        pair.sent = std::make_unique<BareStore>(home / "a");
        pair.kept = std::make_unique<BareStore>(home / "b");
    }
    int sequence = 0;
    pair.ctx = xmpp_ctx_new(nullptr, nullptr);
    pair.message = bareStanza(pair.ctx, "bare-b", "ping");
    pair.reply = bareStanza(pair.ctx, "bare-a", "pong");
    // The sockets of this pair only: libstrophe hands each one over as its connection is made.
    bareSockets().clear();
    pair.a = bareConnection(pair, "bare-a");
    while (pair.connected < 1 && !pair.failed) runBare(pair);
    pair.b = bareConnection(pair, "bare-b");
    while (pair.connected < 2 && !pair.failed) runBare(pair);
    pair.ping = "<iq type='get' id='ping' to='" + server().domain() +
                "'><ping xmlns='urn:xmpp:ping'/></iq>";
    for (auto _ : state) {
        if (pair.failed) {
            state.SkipWithError("the bare pair lost its connection");
            break;
        }
        const int received = pair.received;
        const int confirmed = pair.confirmed;
        const int answers = pair.answered;
        pair.id = "bare-" + std::to_string(++sequence);
        if (pair.sent) pair.sent->add(pair.id, "bare-b", "bare-a", "bare-b");
        xmpp_send(pair.a, pair.message);
        if (pair.confirms) xmpp_send_raw_string(pair.a, "%s", pair.ping.c_str());
        auto done = [&] {
            return answered ? pair.answered > answers
                            : pair.received > received && pair.confirmed > confirmed;
        };
        while (!done() && !pair.failed) runBare(pair);
    }
    xmpp_stanza_release(pair.message);
    xmpp_stanza_release(pair.reply);
    xmpp_conn_release(pair.a);
    xmpp_conn_release(pair.b);
    xmpp_ctx_free(pair.ctx);
    pair.sent.reset();
    pair.kept.reset();
    fs::remove_all(home);
}

void XmppDeliveredBareLibstropheSameWork(benchmark::State& state) {
    bareLibstrophe(state, false, {.stored = true, .managed = true});
}
void XmppDeliveredBareLibstrophe(benchmark::State& state) {
    bareLibstrophe(state, false);
}
void XmppAnsweredBareLibstrophe(benchmark::State& state) {
    bareLibstrophe(state, true);
}
void XmppAnsweredBareLibstropheSameWork(benchmark::State& state) {
    bareLibstrophe(state, true, {.stored = true, .managed = true});
}

BENCHMARK(XmppDeliveredThroughTheKit)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(XmppDeliveredBareLibstropheSameWork)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(XmppDeliveredBareLibstrophe)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(XmppAnsweredThroughTheKit)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(XmppAnsweredBareLibstropheSameWork)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(XmppAnsweredBareLibstrophe)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
