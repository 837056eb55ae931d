#include "platform/kits/im/XmppArchive.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/IMStore.h"
#include "platform/kits/im/XmppStream.h"
#include "platform/kits/im/XmppTransport.h"
#include "testing/ChildProcess.h"
#include "testing/FakeXmppServer.h"
#include "testing/ProsodyServer.h"
#include "testing/RecordingProxy.h"
#include "testing/SandboxTest.h"

namespace sys {
void PrintTo(const IMArchivePosition& position, std::ostream* out) {
    *out << "{after \"" << position.after << "\", since " << position.since << "}";
}
}  // namespace sys

namespace {

namespace fs = std::filesystem;

// Seconds of real time for the server and the other processes: only a bound on a hang (600
// messages, each written durably by two processes, on a loaded machine).
constexpr double kWait = 300;

std::string secretOf(const std::string& account) {
    return "pw-" + account + "-4Kd";
}

// The texts of a conversation as a store keeps them, in its order (by time, then arrival).
std::vector<std::string> textsIn(const fs::path& folder, const std::string& chatter) {
    std::vector<std::string> texts;
    const sys::IMStore store(folder);
    for (const auto& m :
         store.messagesBefore(chatter, std::numeric_limits<std::int64_t>::max(), 100'000)) {
        texts.push_back(m->firstBody() ? m->firstBody()->text : std::string());
    }
    return texts;
}

// How many messages of a conversation the store in `folder` holds, read beside the process
// that writes it (a reader takes no lock it would wait for); 0 while there is no store yet.
int countIn(const fs::path& folder, const std::string& chatter) {
    sqlite3* db = nullptr;
    int count = 0;
    const fs::path file = folder / sys::IMStore::kDatabaseName;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM messages WHERE chatter = ?", -1, &query,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(query, 1, chatter.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(query) == SQLITE_ROW) count = sqlite3_column_int(query, 0);
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return count;
}

// The texts "<prefix>0" onwards.
std::vector<std::string> numbered(const std::string& prefix, int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) texts.push_back(prefix + std::to_string(i));
    return texts;
}

// How often a text crossed the wire as a message's body.
std::size_t crossings(const std::string& wire, const std::string& text) {
    const std::string body = "<body>" + text + "</body>";
    std::size_t count = 0;
    for (std::size_t at = wire.find(body); at != std::string::npos; at = wire.find(body, at + 1))
        ++count;
    return count;
}

std::size_t linesWith(const std::string& output, std::string_view key) {
    std::size_t count = 0;
    for (std::size_t at = output.find(key); at != std::string::npos; at = output.find(key, at + 1))
        ++count;
    return count;
}

// A phone in this process: its client, and the texts it heard of, as they came.
struct Phone : sys::IMChatDelegate {
    std::unique_ptr<sys::IMClient> client;
    std::vector<std::string> live;
    std::vector<std::string> kept;
    std::size_t sent = 0;

    void didReceiveMessage(const sys::IMMessagePtr& m) override {
        live.push_back(m->firstBody()->text);
    }
    void didReceiveOfflineMessages(const std::vector<sys::IMMessagePtr>& ms) override {
        for (const auto& m : ms) kept.push_back(m->firstBody()->text);
    }
    void didSendMessage(const sys::IMMessagePtr&, const std::optional<sys::Error>& error) override {
        EXPECT_EQ(error, std::nullopt);
        ++sent;
    }
};

// A phone whose client reaches the server on 127.0.0.1:`port`.
std::shared_ptr<Phone> phoneOn(int port, const std::string& domain) {
    auto p = std::make_shared<Phone>();
    sys::XmppTransport::Settings settings;
    settings.port = port;
    settings.domain = domain;
    p->client = std::make_unique<sys::IMClient>(std::make_unique<sys::XmppTransport>(settings));
    p->client->addDelegate(p);
    return p;
}

class XmppArchiveTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ASSERT_TRUE(server.isRunning());
        for (const char* account : {"alice", "bob", "carol"}) {
            ASSERT_TRUE(server.addAccount(account, secretOf(account)));
        }
    }

    // A phone of `account` in a process of its own (see im_test_peer), with its files in
    // `home`; started, not waited for.
    std::unique_ptr<testing::ChildProcess> peer(const std::string& account, const fs::path& home,
                                                std::vector<std::string> mode) {
        std::vector<std::string> args{
            IM_TEST_PEER,         "--port",          std::to_string(server.port()),
            "--domain",           server.domain(),   "--file-host",
            "http://127.0.0.1:9", "--account",       account,
            "--password",         secretOf(account), "--home",
            home.string()};
        args.insert(args.end(), mode.begin(), mode.end());
        return std::make_unique<testing::ChildProcess>(args, true);
    }

    static fs::path storeOf(const fs::path& home, const std::string& account) {
        return home / "Library" / "IMStore" / account;
    }

    // Sends `count` texts, "n0" onwards, from alice to bob in a process of its own; their ids,
    // once the server has taken every one.
    std::vector<std::string> aliceSends(int count) {
        const fs::path home = sandbox() / "alice";
        auto alice = peer("alice", home,
                          {"--mode", "send", "--to", "bob", "--count", std::to_string(count)});
        EXPECT_TRUE(alice->waitForOutput(
            [&](const std::string& out) {
                return linesWith(out, R"("sent")") == static_cast<std::size_t>(count) ||
                       linesWith(out, R"("failed")") + linesWith(out, R"("error")") > 0;
            },
            std::chrono::seconds(static_cast<int>(kWait))));
        alice->closeInput();
        EXPECT_EQ(alice->wait(), 0);
        EXPECT_EQ(linesWith(alice->output(), R"("failed")"), 0u) << alice->output();
        std::vector<std::string> ids;
        std::istringstream lines(alice->output());
        for (std::string line; std::getline(lines, line);) {
            const auto report = sys::Json::decode(line);
            if (report && (*report)["sent"].isString()) ids.push_back((*report)["sent"].asString());
        }
        return ids;
    }

    // A phone that reaches the server on `port` (a relay's, to see what crosses; 0: the
    // server's own).
    std::shared_ptr<Phone> phone(int port = 0) {
        return phoneOn(port ? port : server.port(), server.domain());
    }

    void login(Phone& phone, const std::string& account) {
        std::optional<std::optional<sys::Error>> answer;
        phone.client->asyncLogin(
            account, secretOf(account),
            sys::unbound([&](const sys::Value&, std::optional<sys::Error> e) { answer = e; }));
        ASSERT_TRUE(loop().runUntil([&] { return answer.has_value(); }, kWait));
        ASSERT_EQ(*answer, std::nullopt);
    }

    void logoff(Phone& phone) {
        phone.client->logoff(false);
        // The server sees the session go before anything is sent to the account.
        ASSERT_TRUE(loop().runUntil(
            [&] { return !phone.client->isConnected() && !phone.client->isLoggedIn(); }, kWait));
    }

    // Alice's texts to `to`, once the server has taken them; their ids.
    std::vector<std::string> send(Phone& alice, const std::string& to,
                                  const std::vector<std::string>& texts) {
        std::vector<std::string> ids;
        for (const std::string& text : texts) {
            ids.push_back(alice.client
                              ->sendMessage(std::make_shared<sys::IMMessage>(
                                  to, std::vector{sys::IMMessageBody::textBody(text)}))
                              ->messageId());
        }
        const std::size_t total = alice.sent + texts.size();
        EXPECT_TRUE(loop().runUntil([&] { return alice.sent == total; }, kWait));
        return ids;
    }

    // Bob's other phone (a process with files of its own) takes alice's texts while they come:
    // the server hands them over to it, and this phone never gets them from there.
    void takenByBobsOtherPhone(Phone& alice, const std::vector<std::string>& texts) {
        auto other = peer("bob", sandbox() / "bob-other", {"--mode", "receive"});
        ASSERT_TRUE(other->waitForOutput(
            [](const std::string& out) { return out.find(R"("ready":true)") != std::string::npos; },
            std::chrono::seconds(static_cast<int>(kWait))))
            << other->output();
        const std::vector<std::string> ids = send(alice, "bob", texts);
        ASSERT_TRUE(other->waitForOutput(
            [&](const std::string& out) {
                return std::all_of(ids.begin(), ids.end(), [&](const std::string& id) {
                    return out.find(R"({"got":")" + id + R"("})") != std::string::npos;
                });
            },
            std::chrono::seconds(static_cast<int>(kWait))))
            << other->output();
        other->closeInput();
        EXPECT_EQ(other->wait(), 0);
    }

    testing::ProsodyServer server;
};

// More messages wait than the server's stream-management queue holds (prosody's default, 500
// stanzas), and the receiving app is killed while it stores them, three times: what the queue
// no longer held when a session broke is in the archive alone. Then it stays, and has every
// message once, in the order sent.
TEST_F(XmppArchiveTest, AReceiverKilledWhileStoringMoreThanTheServersQueueLosesNothing) {
    constexpr int kWaiting = 600;
    const std::vector<std::string> sent = aliceSends(kWaiting);
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(kWaiting));

    const fs::path home = sandbox() / "bob";
    const fs::path bobStore = storeOf(home, "bob");
    // The store's log of commits, there from its opening on (the last connection to close
    // removes it): the count is read beside the receiver only once the receiver has opened its
    // store, since a reader while it opens (takes the log up, or recovers it after a kill) can
    // make its opening fail.
    const fs::path commits = bobStore / (std::string(sys::IMStore::kDatabaseName) + "-wal");
    int stored = 0;
    for (int kill = 1; kill <= 3; ++kill) {
        // Killed once its store has taken some more of them (wherever the kill lands: a starved
        // test may find them all there already).
        const int more = std::min(stored + 20, kWaiting);
        auto bob = peer("bob", home, {"--mode", "receive"});
        ASSERT_TRUE(loop().runUntil([&] { return fs::exists(commits); }, kWait)) << bob->output();
        ASSERT_TRUE(loop().runUntil([&] { return countIn(bobStore, "alice") >= more; }, kWait))
            << bob->output();
        bob->signal(SIGKILL);
        ASSERT_EQ(bob->wait(), 128 + SIGKILL);
        stored = countIn(bobStore, "alice");
    }

    // Its login ends once the batch is stored; what only the archive holds follows.
    auto bob = peer("bob", home, {"--mode", "receive"});
    ASSERT_TRUE(bob->waitForOutput(
        [](const std::string& out) { return out.find(R"("ready":true)") != std::string::npos; },
        std::chrono::seconds(static_cast<int>(kWait))))
        << bob->output();
    ASSERT_TRUE(loop().runUntil([&] { return countIn(bobStore, "alice") >= kWaiting; }, kWait))
        << bob->output();
    bob->closeInput();
    EXPECT_EQ(bob->wait(), 0);

    std::vector<std::string> expected;
    for (int i = 0; i < kWaiting; ++i) expected.push_back("n" + std::to_string(i));
    EXPECT_EQ(textsIn(bobStore, "alice"), expected) << "each message once, in order";
}

// A phone that logs off tells the server what it kept, though the server never asked: what it
// still counted as unacknowledged went back to its offline store, and the account's next
// login, on another phone, took as new what this one already had.
TEST_F(XmppArchiveTest, APhoneThatLogsOffLeavesTheServerNothingItKeptToHandOverAgain) {
    server.askForAcknowledgementsAfter(100);
    auto alice = phone();
    login(*alice, "alice");
    auto bob = phone();
    login(*bob, "bob");
    const std::vector<std::string> ids = send(*alice, "bob", {"k1", "k2"});
    ASSERT_TRUE(loop().runUntil([&] { return bob->live.size() == 2; }, kWait));
    logoff(*bob);

    auto other = peer("bob", sandbox() / "bob-other", {"--mode", "receive"});
    ASSERT_TRUE(other->waitForOutput(
        [](const std::string& out) { return out.find(R"("ready":true)") != std::string::npos; },
        std::chrono::seconds(static_cast<int>(kWait))))
        << other->output();
    other->closeInput();
    EXPECT_EQ(other->wait(), 0);
    for (const std::string& id : ids) {
        EXPECT_EQ(other->output().find(R"({"got":")" + id + R"("})"), std::string::npos)
            << other->output();
    }
}

// A new store (a new install, or a phone of an earlier version) takes what the server kept for
// the account as new, not the account's history from other phones. Later logins read on in the
// archive from where the last one left off: what the server handed to another of the account's
// phones meanwhile comes too, and when the archive no longer holds the message the store
// got to, from that message's time.
TEST_F(XmppArchiveTest, ANewStoreStartsAtWhatWaitedAndLaterLoginsReadOnWhereTheLastLeftOff) {
    auto alice = phone();
    login(*alice, "alice");
    takenByBobsOtherPhone(*alice, {"h1", "h2"});
    send(*alice, "bob", {"w1", "w2"});

    const fs::path bobStore = sys::Paths::library() / "IMStore" / "bob";
    auto bob = phone();
    login(*bob, "bob");
    EXPECT_EQ(textsIn(bobStore, "alice"), (std::vector<std::string>{"w1", "w2"}));
    EXPECT_EQ(bob->kept, (std::vector<std::string>{"w1", "w2"}));

    // What the batch did not bring is read once the login is complete.
    logoff(*bob);
    takenByBobsOtherPhone(*alice, {"t1"});
    login(*bob, "bob");
    ASSERT_TRUE(loop().runUntil([&] { return bob->kept.size() == 3; }, kWait));
    EXPECT_EQ(textsIn(bobStore, "alice"), (std::vector<std::string>{"w1", "w2", "t1"}));
    EXPECT_EQ(bob->kept, (std::vector<std::string>{"w1", "w2", "t1"}));

    // The message it got to has gone from the archive (as after the archive's time to keep it).
    logoff(*bob);
    takenByBobsOtherPhone(*alice, {"t2"});
    {
        sys::IMStore store(bobStore);
        const auto reached = store.archivePosition();
        ASSERT_TRUE(reached);
        ASSERT_TRUE(store.setArchivePosition({"no-longer-archived", reached->since}));
    }
    login(*bob, "bob");
    ASSERT_TRUE(loop().runUntil(
        [&] { return std::count(bob->kept.begin(), bob->kept.end(), "t2") == 1; }, kWait));
    const std::vector<std::string> texts = textsIn(bobStore, "alice");
    for (const char* text : {"w1", "w2", "t1", "t2"}) {
        EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 1) << text;
    }
    EXPECT_EQ(texts.back(), "t2");
}

// A server that keeps no archive answers the client's questions about it with errors: each
// login still ends, with what the server kept, for a store that had read the archive before and
// for a new one.
TEST_F(XmppArchiveTest, AServerWithoutAnArchiveStillHandsOverWhatItKept) {
    auto bob = phone();
    login(*bob, "bob");
    logoff(*bob);
    server.leaveArchiveOut();

    auto alice = phone();
    login(*alice, "alice");
    send(*alice, "bob", {"for bob"});
    send(*alice, "carol", {"for carol"});
    login(*bob, "bob");
    EXPECT_EQ(bob->kept, std::vector<std::string>{"for bob"});
    auto carol = phone();
    login(*carol, "carol");
    EXPECT_EQ(carol->kept, std::vector<std::string>{"for carol"});
}

// What waited for the account crosses the wire once at its login (not in the offline batch and
// again from the archive), each message is acknowledged as it is kept, and the server hears
// how many are handled when it asks, not once per message.
TEST_F(XmppArchiveTest, EachWaitingMessageCrossesOnceAndIsAcknowledgedAsItIsKept) {
    constexpr int kWaiting = 150;
    auto bob = phone();
    login(*bob, "bob");
    logoff(*bob);
    auto alice = phone();
    login(*alice, "alice");
    const std::vector<std::string> texts = numbered("w", kWaiting);
    send(*alice, "bob", texts);

    testing::RecordingProxy wire(server.port());
    auto again = phone(wire.port());
    login(*again, "bob");
    const fs::path bobStore = sys::Paths::library() / "IMStore" / "bob";
    ASSERT_TRUE(loop().runUntil([&] { return again->kept.size() == texts.size(); }, kWait));
    EXPECT_EQ(textsIn(bobStore, "alice"), texts);
    // The server hears that every message is handled, without asking once per message.
    const auto lastCount = [](const std::string& fromClient) {
        const std::size_t last = fromClient.rfind("<a ");
        const std::size_t h = last == std::string::npos ? last : fromClient.find("h=", last);
        return h == std::string::npos ? 0 : std::stoi(fromClient.substr(h + 3));
    };
    EXPECT_TRUE(loop().runUntil([&] { return lastCount(wire.fromClients()) >= kWaiting; }, kWait))
        << lastCount(wire.fromClients());
    // What the client said first: each of its answers follows a request the server had sent.
    const std::string fromBob = wire.fromClients();
    const std::string fromServer = wire.fromServer();
    for (const std::string& text : texts) EXPECT_EQ(crossings(fromServer, text), 1u) << text;
    const std::size_t asked = linesWith(fromServer, "<r ");
    const std::size_t answered = linesWith(fromBob, "<a ");
    EXPECT_LE(answered, 2 * asked) << asked << " requests";
}

// The archive's position follows what came live too, so the next login reads only what the
// last session missed: nothing that came live crosses again.
TEST_F(XmppArchiveTest, ALoginReadsOnlyWhatTheLastSessionMissed) {
    auto bob = phone();
    login(*bob, "bob");
    auto alice = phone();
    login(*alice, "alice");
    const std::vector<std::string> live = numbered("l", 40);
    send(*alice, "bob", live);
    ASSERT_TRUE(loop().runUntil([&] { return bob->live.size() == live.size(); }, kWait));
    logoff(*bob);
    send(*alice, "bob", {"o1"});
    takenByBobsOtherPhone(*alice, {"o2"});

    testing::RecordingProxy wire(server.port());
    auto again = phone(wire.port());
    login(*again, "bob");
    ASSERT_TRUE(loop().runUntil([&] { return again->kept.size() == 2; }, kWait));
    EXPECT_EQ(again->kept, (std::vector<std::string>{"o1", "o2"}));
    const std::string fromServer = wire.fromServer();
    for (const std::string& text : live) EXPECT_EQ(crossings(fromServer, text), 0u) << text;
    EXPECT_EQ(crossings(fromServer, "o1"), 1u);
    EXPECT_EQ(crossings(fromServer, "o2"), 1u);
}

// A server gives a broken session's unacknowledged messages back to its offline store only while
// the session has asked its archive nothing. So a store that has read nothing yet keeps where it
// starts (a second before the first message kept for it) as that message arrives, before any
// question to the archive leaves: an app that ends before the batch is stored reads from there,
// and what the server dropped for the archive's sake is still read. Once the batch is stored its
// last message is where the next login reads on, and nothing of it crosses again from the
// archive.
class XmppArchiveStartTest : public testing::SandboxTest {};

TEST_F(XmppArchiveStartTest, AStoreThatReadNothingKeepsAStartBeforeItAsksTheArchive) {
    struct Listener : sys::IMTransport::Listener {
        testing::FakeXmppServer* server = nullptr;
        std::vector<sys::IMArchivePosition> starts;
        // What the server had been asked of the archive when the first start was kept.
        std::string askedBefore;
        std::vector<std::string> kept;
        void transportDidReceive(std::vector<sys::IMPacket>, bool) override {}
        void transportDidReceiveKept(std::vector<sys::IMPacket> packets) override {
            for (const auto& packet : packets) {
                kept.push_back(packet.id);
                if (packet.archiveReached) starts.push_back(*packet.archiveReached);
            }
        }
        void transportDidLoseConnection(const sys::Error&) override {}
        void transportDidReconnect(std::optional<sys::Error>) override {}
        ArchiveStart transportArchiveStart() override { return {true, std::nullopt}; }
        void transportDidReachArchive(sys::IMArchivePosition reached) override {
            if (starts.empty()) askedBefore = server->received();
            starts.push_back(reached);
        }
    };
    testing::FakeXmppServer server("bob");
    server.sendWhileLoggingIn(
        "<message type='chat' id='m1' from='alice@localhost/phone' to='bob@localhost'>"
        "<body>kept</body><stanza-id xmlns='urn:xmpp:sid:0' by='bob@localhost' id='A7'/>"
        "<delay xmlns='urn:xmpp:delay' from='localhost' stamp='2001-09-09T01:46:40Z'/></message>",
        testing::FakeXmppServer::LoginMoment::AfterPresence);
    Listener listener;
    listener.server = &server;
    sys::XmppTransport::Settings settings;
    settings.port = server.port();
    sys::XmppTransport transport(settings);
    transport.setListener(&listener);
    std::optional<std::optional<sys::Error>> answer;
    transport.login("bob", "secret", [&](std::optional<sys::Error> e) { answer = e; });
    ASSERT_TRUE(loop().runUntil([&] { return answer.has_value(); }, kWait));
    ASSERT_EQ(*answer, std::nullopt);
    ASSERT_TRUE(loop().runUntil([&] { return listener.starts.size() >= 2; }, kWait));

    EXPECT_EQ(listener.starts.front(), (sys::IMArchivePosition{"", 999'999'999'000}));
    EXPECT_EQ(listener.askedBefore.find("queryid"), std::string::npos) << listener.askedBefore;
    EXPECT_EQ(listener.kept, std::vector<std::string>{"m1"});
    // The batch is the start of what is new: the archive is read on only after its last
    // message, and the next login reads on from there.
    EXPECT_EQ(listener.starts.back(), (sys::IMArchivePosition{"A7", 1'000'000'000'000}));
    ASSERT_TRUE(loop().runUntil(
        [&] { return server.received().find("<after>A7</after>") != std::string::npos; }, kWait))
        << server.received();
    const std::string asked = server.received();
    EXPECT_EQ(asked.find("queryid"), asked.rfind("queryid")) << "one question" << asked;
}

// A live message never waits behind the archive's pages: while the server holds its answer to
// the reading's question, a message that comes live is stored, listed and told at once. The
// position stays before the unanswered page (a kill now must still read it), and once the page
// comes, with the live message in it too, the reading ends with each message stored once.
class XmppArchiveHeldPageTest : public testing::SandboxTest {
protected:
    testing::FakeXmppServer server{"bob"};
};

TEST_F(XmppArchiveHeldPageTest, ALiveMessageIsStoredAndToldWhileThePageIsHeld) {
    const fs::path bobStore = sys::Paths::library() / "IMStore" / "bob";
    const sys::IMArchivePosition start{"A0", 1'000'000'000'000};
    ASSERT_TRUE(sys::IMStore(bobStore).setArchivePosition(start));
    server.holdArchivePages();
    auto bob = phoneOn(server.port(), "localhost");
    bob->client->asyncLogin("bob", "secret", sys::unbound([](const sys::Value&, auto) {}));
    ASSERT_TRUE(loop().runUntil([&] { return server.heldArchivePages().size() == 1; }, kWait));

    const auto message = [](const std::string& id, const std::string& to) {
        return "<message type='chat' id='" + id + "' from='alice@localhost/phone' to='" + to +
               "'><body>" + id + "</body>";
    };
    server.send(message("live", "bob@localhost/drapolix") +
                "<stanza-id xmlns='urn:xmpp:sid:0' by='bob@localhost' id='A9'/></message>");
    ASSERT_TRUE(loop().runUntil([&] { return bob->live.size() == 1; }, kWait))
        << "the live message waits behind the archive's page";
    EXPECT_EQ(bob->live, std::vector<std::string>{"live"});
    const auto listed = bob->client->loadConversationSummaries(1);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].conversation->chatter(), "alice");
    EXPECT_EQ(listed[0].unread, 1);
    ASSERT_EQ(listed[0].recent.size(), 1u);
    EXPECT_EQ(listed[0].recent[0]->messageId(), "live");
    EXPECT_EQ(textsIn(bobStore, "alice"), std::vector<std::string>{"live"});
    EXPECT_EQ(sys::IMStore(bobStore).archivePosition(), start) << "not past the page still owed";
    ASSERT_EQ(server.heldArchivePages().size(), 1u) << "still held";

    // The page: a message the last session missed, and the live one again.
    const testing::FakeXmppServer::HeldQuery held = server.heldArchivePages().front();
    const auto result = [&](const std::string& archiveId, const std::string& stamp,
                            const std::string& id) {
        return "<message to='bob@localhost/drapolix'><result xmlns='urn:xmpp:mam:2' queryid='" +
               held.queryId + "' id='" + archiveId +
               "'><forwarded xmlns='urn:xmpp:forward:0'><delay xmlns='urn:xmpp:delay' stamp='" +
               stamp + "'/>" + message(id, "bob@localhost") + "</message></forwarded></result>" +
               "</message>";
    };
    server.send(result("A1", "2001-09-09T01:46:40Z", "missed") +
                result("A9", sys::XmppArchive::stamp(sys::IMTransport::nowMilliseconds()), "live") +
                "<iq type='result' id='" + held.iqId +
                "'><fin xmlns='urn:xmpp:mam:2' complete='true'><set "
                "xmlns='http://jabber.org/protocol/rsm'><first>A1</first><last>A9</last></set>"
                "</fin></iq>");
    ASSERT_TRUE(loop().runUntil(
        [&] {
            const auto reached = sys::IMStore(bobStore).archivePosition();
            return reached && reached->after == "A9";
        },
        kWait));
    EXPECT_EQ(textsIn(bobStore, "alice"), (std::vector<std::string>{"missed", "live"}));
    EXPECT_EQ(bob->live, std::vector<std::string>{"live"});
    EXPECT_EQ(bob->kept, std::vector<std::string>{"missed"});
    EXPECT_EQ(bob->client->loadTotalUnreadMessagesCountFromDatabase(), 2);
}

// Anyone can send a message that looks like an archive's answer: only the account's own archive
// (the server answers in the account's name, or in none) answering the query under way is taken.
TEST(XmppArchiveResultTest, OnlyTheAccountsOwnArchiveAnsweringItsQueryIsBelieved) {
    const auto result = [](const std::string& from, const std::string& queryId,
                           const std::string& inside) {
        return "<message to='bob@localhost/drapolix'" +
               (from.empty() ? "" : " from='" + from + "'") +
               "><result xmlns='urn:xmpp:mam:2' queryid='" + queryId +
               "' id='A1'><forwarded xmlns='urn:xmpp:forward:0'>"
               "<delay xmlns='urn:xmpp:delay' stamp='2001-09-09T01:46:40Z'/>" +
               inside + "</forwarded></result></message>";
    };
    const std::string message =
        "<message from='alice@localhost/phone' to='bob@localhost' "
        "id='m1'><body>hi</body></message>";
    struct Case {
        std::string stanza;
        bool believed;
    } cases[] = {
        {result("", "q1", message), true},
        {result("bob@localhost", "q1", message), true},
        {result("alice@localhost/phone", "q1", message), false},
        {result("bob@localhost/drapolix", "q1", message), false},
        {result("localhost", "q1", message), false},
        {result("", "q2", message), false},
        {result("", "q1", ""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stanza);
        const auto stanza = sys::XmppStream::parse(c.stanza);
        ASSERT_TRUE(stanza);
        EXPECT_TRUE(sys::XmppArchive::isResult(*stanza));
        const auto item = sys::XmppArchive::itemOf(*stanza, "q1", "bob@localhost");
        ASSERT_EQ(item.has_value(), c.believed);
        if (!item) continue;
        EXPECT_EQ(item->position, (sys::IMArchivePosition{"A1", 1'000'000'000'000}));
        EXPECT_EQ(item->message->attribute("id"), "m1");
    }
}

}  // namespace
