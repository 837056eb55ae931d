// What a login costs when messages wait for the account, through the IM client kit and, beside it
// on the same prosody in the same run, through bare libstrophe clients that store into SQLite as
// the kit does (the kit's tables, WAL, synchronous=FULL, each part in one durable commit):
//   LoginWithWaiting:   3,000 texts were sent to the account while it was away; from the login's
//                       start until every one of them is stored (the kit: the login done too,
//                       and its reading of the archive ended, as in the other rows).
//   Reconnection:       the server restarts under a logged-in account that has kept 3,000 live
//                       messages, and one more is sent to it meanwhile; from the server's return
//                       until that message is stored and the reconnection's reading of the
//                       archive has ended (the kit is asked to try at once, as the app does when
//                       the network comes back; the bare client connects at once).
//   LoginAfterLive:     an account that kept 3,000 live messages logs out and in again; from the
//                       login's start until its reading of the archive has ended (the kit: its
//                       transport asks the server nothing more, XmppTransport::awaitsServer).
// Two bare clients:
//   BareReader:         reads the account's archive (XEP-0313) from where its last reading got
//                       to, in pages of 50, each page and where it got to in one commit; it sends
//                       no presence (the server's offline store is left alone), so it does the
//                       work another way than the kit: every scenario.
//   BareOfflineBatch:   does what the kit does at a login with messages waiting: switches stream
//                       management (XEP-0198) on, sends its presence, takes the server's offline
//                       store as it comes, each part in one commit, and answers the server's
//                       count requests with the count it has stored; once every one of the
//                       3,000 is stored, asks the archive the kit's two questions (what it holds
//                       from a week back up to the batch's first message, and after its last)
//                       and ends with their answers (LoginWithWaiting only).
// Each iteration sets its accounts up anew and ends them, untimed: one iteration each is enough,
// compare runs taken together (scripts/bench).
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <strophe.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/IMStore.h"
#include "platform/kits/im/XmppArchive.h"
#include "platform/kits/im/XmppTransport.h"
#include "testing/ProsodyServer.h"

// Named apart from the other benchmarks' files, which a unity build puts in one unit.
namespace archive_bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "bench-pw-2";
constexpr int kWaiting = 3000;
constexpr int kPage = 50;
// Seconds of real time any step may take before the iteration is given up.
constexpr double kBound = 300;

testing::ProsodyServer& server() {
    static testing::ProsodyServer instance;
    return instance;
}

// A fresh account per iteration and side: every reading starts from the same archive.
std::string freshAccount(const char* side) {
    static int counter = 0;
    const std::string name =
        std::string(side) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    server().addAccount(name, kPassword);
    return name;
}

int quickSocket(xmpp_conn_t*, void* socket) {
    const int fd = *static_cast<int*>(socket);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return 0;
}

// ---- Sending: a bare connection that sends texts as the kit sends them and waits until the
// server has handled every one.

class Sender {
public:
    Sender() {
        // A write to a connection the restarted server dropped fails instead of ending the run
        // (as in the app).
        ::signal(SIGPIPE, SIG_IGN);
        xmpp_initialize();
        ctx_ = xmpp_ctx_new(nullptr, nullptr);
        name_ = freshAccount("sender");
        conn_ = xmpp_conn_new(ctx_);
        xmpp_conn_set_flags(conn_, XMPP_CONN_FLAG_DISABLE_SM);
        const std::string jid = name_ + "@" + server().domain() + "/bench";
        xmpp_conn_set_jid(conn_, jid.c_str());
        xmpp_conn_set_pass(conn_, kPassword);
        xmpp_conn_set_sockopt_callback(conn_, quickSocket);
        xmpp_handler_add(conn_, onResult, nullptr, "iq", "result", this);
        xmpp_connect_client(conn_, "127.0.0.1", static_cast<unsigned short>(server().port()),
                            onConnection, this);
        while (!connected_ && !failed_) xmpp_run_once(ctx_, 10);
    }
    ~Sender() {
        xmpp_conn_release(conn_);
        xmpp_ctx_free(ctx_);
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    bool ok() const { return connected_ && !failed_; }

    // `count` texts to `to`, handled by the server when this returns.
    bool send(const std::string& to, int count, const std::string& prefix) {
        for (int i = 0; i < count; ++i) {
            xmpp_send_raw_string(conn_,
                                 "<message type='chat' to='%s@%s' id='%s%d'><body>%s %d</body>"
                                 "</message>",
                                 to.c_str(), server().domain().c_str(), prefix.c_str(), i,
                                 prefix.c_str(), i);
            if (i % 100 == 99) xmpp_run_once(ctx_, 0);
        }
        const std::string id = "handled-" + std::to_string(++pings_);
        xmpp_send_raw_string(conn_,
                             "<iq type='get' id='%s' to='%s'><ping xmlns='urn:xmpp:ping'/></iq>",
                             id.c_str(), server().domain().c_str());
        answered_.clear();
        while (answered_ != id && !failed_) xmpp_run_once(ctx_, 10);
        return !failed_;
    }

private:
    static void onConnection(xmpp_conn_t*, xmpp_conn_event_t event, int, xmpp_stream_error_t*,
                             void* self) {
        auto* sender = static_cast<Sender*>(self);
        (event == XMPP_CONN_CONNECT ? sender->connected_ : sender->failed_) = true;
    }
    static int onResult(xmpp_conn_t*, xmpp_stanza_t* stanza, void* self) {
        const char* id = xmpp_stanza_get_id(stanza);
        if (id) static_cast<Sender*>(self)->answered_ = id;
        return 1;
    }

    xmpp_ctx_t* ctx_ = nullptr;
    xmpp_conn_t* conn_ = nullptr;
    std::string name_;
    std::string answered_;
    int pings_ = 0;
    bool connected_ = false;
    bool failed_ = false;
};

// ---- Through the kit.

class Phone final : public sys::IMChatDelegate {
public:
    void didReceiveMessage(const sys::IMMessagePtr&) override { ++received; }
    void didReceiveOfflineMessages(const std::vector<sys::IMMessagePtr>& ms) override {
        received += static_cast<int>(ms.size());
    }
    int received = 0;
};

struct KitPhone {
    explicit KitPhone(const std::string& account) : account(account) {
        sys::XmppTransport::Settings settings;
        settings.port = server().port();
        settings.domain = server().domain();
        auto road = std::make_unique<sys::XmppTransport>(settings);
        transport = road.get();
        client = std::make_unique<sys::IMClient>(std::move(road));
        client->addDelegate(phone);
    }
    ~KitPhone() { logOff(); }
    KitPhone(const KitPhone&) = delete;
    KitPhone& operator=(const KitPhone&) = delete;
    bool logIn() {
        bool done = false;
        bool ok = false;
        client->asyncLogin(account, kPassword,
                           sys::unbound([&](const sys::Value&, std::optional<sys::Error> e) {
                               done = true;
                               ok = !e;
                           }));
        return sys::RunLoop::main().runUntil([&] { return done; }, kBound) && ok;
    }
    bool receivedAll(int count) {
        return sys::RunLoop::main().runUntil([&] { return phone->received >= count; }, kBound);
    }
    // The login's reading of the archive has ended (the transport asks the server nothing
    // more), with `count` messages received.
    bool readAll(int count) {
        return sys::RunLoop::main().runUntil(
            [&] { return phone->received >= count && !transport->awaitsServer(); }, kBound);
    }
    void logOff() {
        client->logoff(false);
        sys::RunLoop::main().runUntil([&] { return !client->isConnected(); }, kBound);
    }

    std::string account;
    std::shared_ptr<Phone> phone = std::make_shared<Phone>();
    // The client's own.
    sys::XmppTransport* transport = nullptr;
    std::unique_ptr<sys::IMClient> client;
};

class KitHome {
public:
    KitHome() {
        home_ =
            fs::temp_directory_path() / ("drapolix-bench-archive-" + std::to_string(::getpid()));
        fs::remove_all(home_);
        sys::Paths::setRootForTesting(home_);
    }
    ~KitHome() {
        sys::RunLoop::main().runUntilIdle();
        sys::Paths::setRootForTesting({});
        fs::remove_all(home_);
    }
    KitHome(const KitHome&) = delete;
    KitHome& operator=(const KitHome&) = delete;

private:
    fs::path home_;
};

enum class Scenario { LoginWithWaiting, Reconnection, LoginAfterLive };

// Times a span of an iteration: from its making to its end.
class Timed {
public:
    explicit Timed(benchmark::State& state) : state_(state) { state_.ResumeTiming(); }
    ~Timed() { state_.PauseTiming(); }
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

private:
    benchmark::State& state_;
};

// One iteration through the kit, its setting up and its end untimed: whether it all went.
bool kitIteration(benchmark::State& state, Scenario scenario) {
    const KitHome home;
    Sender sender;
    KitPhone kit(freshAccount("kit"));
    // A store that has read the account's (empty) archive.
    if (!sender.ok() || !kit.logIn()) return false;
    if (scenario == Scenario::LoginWithWaiting) {
        kit.logOff();
        if (!sender.send(kit.account, kWaiting, "w")) return false;
        const Timed timed(state);
        return kit.logIn() && kit.readAll(kWaiting);
    }
    if (!sender.send(kit.account, kWaiting, "l") || !kit.receivedAll(kWaiting)) return false;
    if (scenario == Scenario::LoginAfterLive) {
        kit.logOff();
        const Timed timed(state);
        return kit.logIn() && kit.readAll(kWaiting);
    }
    server().kill();
    // The kit has noticed the loss before the server is back, as the app has when the network
    // returns.
    if (!sys::RunLoop::main().runUntil([&] { return !kit.client->isConnected(); }, kBound)) {
        return false;
    }
    server().start();
    const Timed timed(state);
    kit.client->reconnectNow();
    Sender again;
    return again.ok() && again.send(kit.account, 1, "r") && kit.readAll(kWaiting + 1);
}

void throughTheKit(benchmark::State& state, Scenario scenario) {
    if (!server().isRunning()) {
        state.SkipWithError("prosody did not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!kitIteration(state, scenario)) {
            state.SkipWithError("the kit did not get its messages");
            break;
        }
        state.ResumeTiming();
    }
}

void ArchiveLoginWithWaitingThroughTheKit(benchmark::State& state) {
    throughTheKit(state, Scenario::LoginWithWaiting);
}
void ArchiveReconnectionThroughTheKit(benchmark::State& state) {
    throughTheKit(state, Scenario::Reconnection);
}
void ArchiveLoginAfterLiveThroughTheKit(benchmark::State& state) {
    throughTheKit(state, Scenario::LoginAfterLive);
}

// ---- The bare clients: libstrophe and SQLite on one thread.

// The kit's tables, written as the kit writes them: WAL, synchronous=FULL, statements prepared
// once, a part of messages (with where the reading got to, for a reader) in one durable commit.
class BareStore {
public:
    struct Row {
        std::string id;
        std::string from;
        std::string text;
    };

    BareStore(std::string account, const fs::path& folder) : account_(std::move(account)) {
        fs::remove_all(folder);
        sys::IMStore{folder};  // the kit's schema
        sqlite3_open_v2((folder / sys::IMStore::kDatabaseName).c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr,
                     nullptr);
        sqlite3_prepare_v2(db_,
                           "INSERT OR IGNORE INTO messages(id, chatter, chat_type, sender, "
                           "receiver, group_sender, time, is_read, state, encrypted, bodies, ext) "
                           "VALUES(?, ?, 0, ?, ?, '', ?, 0, 2, 0, ?, NULL)",
                           -1, &insert_, nullptr);
        sqlite3_prepare_v2(db_,
                           "INSERT OR REPLACE INTO archive_position(only, after, since) "
                           "VALUES(1, ?, 0)",
                           -1, &position_, nullptr);
    }
    ~BareStore() {
        sqlite3_finalize(insert_);
        sqlite3_finalize(position_);
        sqlite3_close(db_);
    }
    BareStore(const BareStore&) = delete;
    BareStore& operator=(const BareStore&) = delete;

    // The rows, and where the archive's reading got to when one is given, in one durable
    // commit.
    void keep(const std::vector<Row>& rows, const std::string& reached = {}) {
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const Row& row : rows) {
            const std::string sender = row.from.substr(0, row.from.find('@'));
            const std::string bodies = "[{\"type\":1,\"text\":\"" + row.text + "\"}]";
            sqlite3_bind_text(insert_, 1, row.id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert_, 2, sender.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert_, 3, sender.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert_, 4, account_.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert_, 5, sys::IMTransport::nowMilliseconds());
            sqlite3_bind_text(insert_, 6, bodies.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(insert_) == SQLITE_DONE) ++stored_;
            sqlite3_reset(insert_);
        }
        if (!reached.empty()) {
            sqlite3_bind_text(position_, 1, reached.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(position_);
            sqlite3_reset(position_);
        }
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }

    // The messages stored so far.
    int stored() const { return stored_; }

private:
    const std::string account_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* position_ = nullptr;
    int stored_ = 0;
};

// libstrophe tells the socket callback only the connection: the socket of the bare client being
// connected goes here.
int* connectingSocket = nullptr;

int socketOf(xmpp_conn_t*, void* socket) {
    if (connectingSocket) *connectingSocket = *static_cast<int*>(socket);
    return quickSocket(nullptr, socket);
}

// One turn of libstrophe, what it read acknowledged at once, as the kit's stream does (the
// kernel turns TCP_QUICKACK off again by itself).
void turn(xmpp_ctx_t* ctx, int socket, unsigned long timeoutMs) {
    xmpp_run_once(ctx, timeoutMs);
    const int on = 1;
    if (socket >= 0) ::setsockopt(socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

// Reads the account's archive in pages of 50.
class BareReader {
public:
    BareReader(std::string account, const fs::path& folder)
        : account_(std::move(account)), store_(account_, folder) {
        xmpp_initialize();
        ctx_ = xmpp_ctx_new(nullptr, nullptr);
    }
    ~BareReader() {
        disconnect();
        xmpp_ctx_free(ctx_);
    }
    BareReader(const BareReader&) = delete;
    BareReader& operator=(const BareReader&) = delete;

    // Connects, logs in and reads the archive from where it got to, to its end; the messages it
    // stored, or -1 when the connection failed.
    int connectAndRead() {
        disconnect();
        connected_ = failed_ = false;
        conn_ = xmpp_conn_new(ctx_);
        const std::string jid = account_ + "@" + server().domain() + "/bench";
        xmpp_conn_set_jid(conn_, jid.c_str());
        xmpp_conn_set_pass(conn_, kPassword);
        xmpp_conn_set_sockopt_callback(conn_, socketOf);
        xmpp_handler_add(conn_, onMessage, nullptr, "message", nullptr, this);
        xmpp_handler_add(conn_, onAnswer, nullptr, "iq", nullptr, this);
        connectingSocket = &socket_;
        xmpp_connect_client(conn_, "127.0.0.1", static_cast<unsigned short>(server().port()),
                            onConnection, this);
        while (!connected_ && !failed_) turn(ctx_, socket_, 10);
        if (failed_) return -1;
        const int before = store_.stored();
        complete_ = false;
        ask();
        while (!complete_ && !failed_) turn(ctx_, socket_, 10);
        return failed_ ? -1 : store_.stored() - before;
    }

private:
    void disconnect() {
        if (!conn_) return;
        xmpp_conn_release(conn_);
        conn_ = nullptr;
        socket_ = -1;
        connectingSocket = nullptr;
    }

    void ask() {
        query_ = "q" + std::to_string(++queries_);
        std::string rsm = "<set xmlns='http://jabber.org/protocol/rsm'><max>" +
                          std::to_string(kPage) + "</max>" +
                          (after_.empty() ? "" : "<after>" + after_ + "</after>") + "</set>";
        xmpp_send_raw_string(conn_,
                             "<iq type='set' id='%s'><query xmlns='urn:xmpp:mam:2' "
                             "queryid='%s'>%s</query></iq>",
                             query_.c_str(), query_.c_str(), rsm.c_str());
    }

    static void onConnection(xmpp_conn_t*, xmpp_conn_event_t event, int, xmpp_stream_error_t*,
                             void* self) {
        auto* reader = static_cast<BareReader*>(self);
        (event == XMPP_CONN_CONNECT ? reader->connected_ : reader->failed_) = true;
    }

    static int onMessage(xmpp_conn_t*, xmpp_stanza_t* stanza, void* self) {
        auto* reader = static_cast<BareReader*>(self);
        xmpp_stanza_t* result =
            xmpp_stanza_get_child_by_name_and_ns(stanza, "result", "urn:xmpp:mam:2");
        if (!result) return 1;
        xmpp_stanza_t* forwarded = xmpp_stanza_get_child_by_name(result, "forwarded");
        xmpp_stanza_t* message =
            forwarded ? xmpp_stanza_get_child_by_name(forwarded, "message") : nullptr;
        xmpp_stanza_t* body = message ? xmpp_stanza_get_child_by_name(message, "body") : nullptr;
        const char* id = xmpp_stanza_get_attribute(result, "id");
        if (!body || !id) return 1;
        char* text = xmpp_stanza_get_text(body);
        const char* from = xmpp_stanza_get_from(message);
        reader->page_.push_back({id, from ? from : "", text ? text : ""});
        if (text) xmpp_free(reader->ctx_, text);
        return 1;
    }

    static int onAnswer(xmpp_conn_t*, xmpp_stanza_t* stanza, void* self) {
        auto* reader = static_cast<BareReader*>(self);
        const char* id = xmpp_stanza_get_id(stanza);
        if (!id || reader->query_ != id) return 1;
        xmpp_stanza_t* fin = xmpp_stanza_get_child_by_name(stanza, "fin");
        const char* complete = fin ? xmpp_stanza_get_attribute(fin, "complete") : nullptr;
        // The page and where it got to, in one durable commit.
        if (!reader->page_.empty()) {
            reader->after_ = reader->page_.back().id;
            reader->store_.keep(reader->page_, reader->after_);
        }
        if (!fin || (complete && std::strcmp(complete, "true") == 0) || reader->page_.empty()) {
            reader->complete_ = true;
        } else {
            reader->ask();
        }
        reader->page_.clear();
        return 1;
    }

    const std::string account_;
    BareStore store_;
    xmpp_ctx_t* ctx_ = nullptr;
    xmpp_conn_t* conn_ = nullptr;
    int socket_ = -1;
    bool connected_ = false;
    bool failed_ = false;
    bool complete_ = false;
    std::string query_;
    int queries_ = 0;
    std::string after_;
    std::vector<BareStore::Row> page_;
};

// Logs in as the kit does when messages wait, and takes them from the server's offline store:
// stream management on (libstrophe's own left off, since it acknowledges a stanza as soon as it
// is parsed), then the presence, in one write; each part that has come is stored in one commit,
// and the server's count requests are answered after it with the count of what is handled.
class BareOfflineBatch {
public:
    BareOfflineBatch(std::string account, const fs::path& folder)
        : account_(std::move(account)), store_(account_, folder) {
        xmpp_initialize();
        ctx_ = xmpp_ctx_new(nullptr, nullptr);
    }
    ~BareOfflineBatch() {
        if (conn_) xmpp_conn_release(conn_);
        connectingSocket = nullptr;
        xmpp_ctx_free(ctx_);
    }
    BareOfflineBatch(const BareOfflineBatch&) = delete;
    BareOfflineBatch& operator=(const BareOfflineBatch&) = delete;

    // Logs in and takes `count` waiting messages; false when the connection failed first, or
    // they did not all come within kBound seconds.
    bool logInAndTake(int count) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kBound));
        conn_ = xmpp_conn_new(ctx_);
        xmpp_conn_set_flags(conn_, XMPP_CONN_FLAG_DISABLE_SM);
        const std::string jid = account_ + "@" + server().domain() + "/bench";
        xmpp_conn_set_jid(conn_, jid.c_str());
        xmpp_conn_set_pass(conn_, kPassword);
        xmpp_conn_set_sockopt_callback(conn_, socketOf);
        xmpp_handler_add(conn_, onElement, nullptr, nullptr, nullptr, this);
        connectingSocket = &socket_;
        xmpp_connect_client(conn_, "127.0.0.1", static_cast<unsigned short>(server().port()),
                            onConnection, this);
        while (store_.stored() < count && !failed_) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            turn(ctx_, socket_, 10);
            // What else had come by then is part of the same part (libstrophe reads 4 KB a
            // turn); what comes while it is stored makes the next.
            for (int turns = (waiting() + kReadSize - 1) / kReadSize; turns > 0; --turns) {
                turn(ctx_, socket_, 0);
            }
            keepPart();
        }
        // Then the archive, as the kit reads it after such a login: from where a store that
        // had read nothing starts up to the batch's first message, then on after its last.
        const std::string week = sys::XmppArchive::stamp(
            sys::IMTransport::nowMilliseconds() -
            static_cast<std::int64_t>(sys::XmppTransport::kFirstReadingSpan * 1000));
        const std::string page = "<set xmlns='http://jabber.org/protocol/rsm'><max>" +
                                 std::to_string(kPage) + "</max>";
        const std::string before =
            "<x xmlns='jabber:x:data' type='submit'><field var='FORM_TYPE' type='hidden'><value>"
            "urn:xmpp:mam:2</value></field><field var='start'><value>" +
            week + "</value></field><field var='before-id'><value>" + first_ +
            "</value></field></x>" + page + "</set>";
        const std::string after = page + "<after>" + last_ + "</after></set>";
        for (const std::string& query : {before, after}) {
            asked_ = "around-" + std::to_string(++questions_);
            xmpp_send_raw_string(conn_,
                                 "<iq type='set' id='%s'><query xmlns='urn:xmpp:mam:2' "
                                 "queryid='%s'>%s</query></iq>",
                                 asked_.c_str(), asked_.c_str(), query.c_str());
            while (!asked_.empty() && !failed_) {
                if (std::chrono::steady_clock::now() > deadline) return false;
                turn(ctx_, socket_, 10);
                keepPart();
            }
        }
        return !failed_;
    }

private:
    static constexpr int kReadSize = 4096;

    // The bytes that came and wait to be read.
    int waiting() const {
        int bytes = 0;
        return socket_ >= 0 && ::ioctl(socket_, FIONREAD, &bytes) == 0 ? bytes : 0;
    }

    // The part that came, in one durable commit; then the server hears how many are handled,
    // when it asked.
    void keepPart() {
        if (!part_.empty()) store_.keep(part_);
        part_.clear();
        if (!answerOwed_) return;
        answerOwed_ = false;
        xmpp_send_raw_string(conn_, "<a xmlns='urn:xmpp:sm:3' h='%u'/>",
                             static_cast<unsigned>(counted_ & 0xFFFFFFFFu));
    }

    static void onConnection(xmpp_conn_t* conn, xmpp_conn_event_t event, int, xmpp_stream_error_t*,
                             void* self) {
        auto* taker = static_cast<BareOfflineBatch*>(self);
        if (event != XMPP_CONN_CONNECT) {
            taker->failed_ = true;
            return;
        }
        xmpp_send_raw_string(conn, "<enable xmlns='urn:xmpp:sm:3'/><presence/>");
    }

    static int onElement(xmpp_conn_t*, xmpp_stanza_t* stanza, void* self) {
        auto* taker = static_cast<BareOfflineBatch*>(self);
        const char* name = xmpp_stanza_get_name(stanza);
        const char* ns = xmpp_stanza_get_ns(stanza);
        if (!name) return 1;
        if (ns && std::strcmp(ns, "urn:xmpp:sm:3") == 0) {
            if (std::strcmp(name, "enabled") == 0) {
                taker->managed_ = true;
                taker->counted_ = 0;
            } else if (std::strcmp(name, "r") == 0 && taker->managed_) {
                taker->answerOwed_ = true;
            }
            return 1;
        }
        const bool message = std::strcmp(name, "message") == 0;
        if (taker->managed_ &&
            (message || std::strcmp(name, "iq") == 0 || std::strcmp(name, "presence") == 0)) {
            ++taker->counted_;
        }
        const char* id = xmpp_stanza_get_id(stanza);
        if (!message) {
            if (id && taker->asked_ == id) taker->asked_.clear();
            return 1;
        }
        xmpp_stanza_t* body = xmpp_stanza_get_child_by_name(stanza, "body");
        if (!body || !id) return 1;
        // Where the message stands in the archive (the server's id of it, in the account's
        // name).
        const std::string own = taker->account_ + "@" + server().domain();
        for (xmpp_stanza_t* child = xmpp_stanza_get_children(stanza); child;
             child = xmpp_stanza_get_next(child)) {
            const char* by = xmpp_stanza_get_attribute(child, "by");
            const char* archived = xmpp_stanza_get_attribute(child, "id");
            const char* childName = xmpp_stanza_get_name(child);
            if (childName && std::strcmp(childName, "stanza-id") == 0 && by && own == by &&
                archived) {
                if (taker->first_.empty()) taker->first_ = archived;
                taker->last_ = archived;
            }
        }
        char* text = xmpp_stanza_get_text(body);
        const char* from = xmpp_stanza_get_from(stanza);
        taker->part_.push_back({id, from ? from : "", text ? text : ""});
        if (text) xmpp_free(taker->ctx_, text);
        return 1;
    }

    const std::string account_;
    BareStore store_;
    xmpp_ctx_t* ctx_ = nullptr;
    xmpp_conn_t* conn_ = nullptr;
    int socket_ = -1;
    bool failed_ = false;
    bool managed_ = false;
    bool answerOwed_ = false;
    std::uint64_t counted_ = 0;
    std::vector<BareStore::Row> part_;
    // The archive's ids of the batch's first and last messages; the question to the archive
    // under way ("" none) and how many were asked.
    std::string first_;
    std::string last_;
    std::string asked_;
    int questions_ = 0;
};

// A bare client's side of a pair: each iteration, with a sender and a fresh account whose store
// is in a folder of its own, runs `iteration(state, sender, account, folder)`, which times its
// work with a Timed and says whether it all went; the rest is untimed.
template <typename Iteration>
void bareSide(benchmark::State& state, const std::string& side, const char* failure,
              Iteration iteration) {
    if (!server().isRunning()) {
        state.SkipWithError("prosody did not start");
        return;
    }
    const fs::path folder =
        fs::temp_directory_path() / ("drapolix-bench-" + side + "-" + std::to_string(::getpid()));
    for (auto _ : state) {
        state.PauseTiming();
        bool ok = false;
        {
            Sender sender;
            ok = sender.ok() && iteration(state, sender, freshAccount(side.c_str()), folder);
        }
        if (!ok) {
            state.SkipWithError(failure);
            break;
        }
        state.ResumeTiming();
    }
    fs::remove_all(folder);
}

void bareReader(benchmark::State& state, Scenario scenario) {
    bareSide(state, "bare-reader", "the bare client did not read the archive",
             [scenario](benchmark::State& state, Sender& sender, const std::string& account,
                        const fs::path& folder) {
                 BareReader reader(account, folder);
                 if (reader.connectAndRead() != 0) return false;
                 if (scenario == Scenario::LoginWithWaiting) {
                     if (!sender.send(account, kWaiting, "w")) return false;
                     const Timed timed(state);
                     return reader.connectAndRead() == kWaiting;
                 }
                 // The live messages, read as they came.
                 if (!sender.send(account, kWaiting, "l") || reader.connectAndRead() != kWaiting) {
                     return false;
                 }
                 if (scenario == Scenario::LoginAfterLive) {
                     const Timed timed(state);
                     return reader.connectAndRead() == 0;
                 }
                 server().kill();
                 server().start();
                 const Timed timed(state);
                 Sender again;
                 return again.ok() && again.send(account, 1, "r") && reader.connectAndRead() == 1;
             });
}

void ArchiveLoginWithWaitingBareReader(benchmark::State& state) {
    bareReader(state, Scenario::LoginWithWaiting);
}
void ArchiveReconnectionBareReader(benchmark::State& state) {
    bareReader(state, Scenario::Reconnection);
}
void ArchiveLoginAfterLiveBareReader(benchmark::State& state) {
    bareReader(state, Scenario::LoginAfterLive);
}

void ArchiveLoginWithWaitingBareOfflineBatch(benchmark::State& state) {
    bareSide(state, "bare-batch", "the bare client did not take the offline batch",
             [](benchmark::State& state, Sender& sender, const std::string& account,
                const fs::path& folder) {
                 if (!sender.send(account, kWaiting, "w")) return false;
                 BareOfflineBatch taker(account, folder);
                 const Timed timed(state);
                 return taker.logInAndTake(kWaiting);
             });
}

// Each iteration sets its accounts up anew: one is timed at a time.
void onceInRealTime(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

BENCHMARK(ArchiveLoginWithWaitingThroughTheKit)->Apply(onceInRealTime);
BENCHMARK(ArchiveLoginWithWaitingBareReader)->Apply(onceInRealTime);
BENCHMARK(ArchiveLoginWithWaitingBareOfflineBatch)->Apply(onceInRealTime);
BENCHMARK(ArchiveReconnectionThroughTheKit)->Apply(onceInRealTime);
BENCHMARK(ArchiveReconnectionBareReader)->Apply(onceInRealTime);
BENCHMARK(ArchiveLoginAfterLiveThroughTheKit)->Apply(onceInRealTime);
BENCHMARK(ArchiveLoginAfterLiveBareReader)->Apply(onceInRealTime);

}  // namespace
}  // namespace archive_bench
