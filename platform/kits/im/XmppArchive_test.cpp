#include "platform/kits/im/XmppArchive.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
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
    // The client's own.
    sys::XmppTransport* transport = nullptr;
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
    auto transport = std::make_unique<sys::XmppTransport>(settings);
    p->transport = transport.get();
    p->client = std::make_unique<sys::IMClient>(std::move(transport));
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
    // `home`, reaching the server on `port` (0: the server's own); started, not waited for.
    std::unique_ptr<testing::ChildProcess> peer(const std::string& account, const fs::path& home,
                                                std::vector<std::string> mode, int port = 0) {
        std::vector<std::string> args{
            IM_TEST_PEER,         "--port",          std::to_string(port ? port : server.port()),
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
        // The server has seen the session go (it answered the stream's end) before anything
        // is sent to the account.
        ASSERT_TRUE(loop().runUntil(
            [&] {
                return !phone.client->isConnected() && !phone.client->isLoggedIn() &&
                       !phone.transport->isClosing();
            },
            kWait));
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

// A new install's receiver is killed at its first logins: twice with the batch handed over and
// nothing of it stored, then while it stores it, then as its login completes (its reading of the
// archive under way). More waited than the server's stream-management queue holds (prosody's
// default, 500 stanzas), so after the first kill the first 100 are in the archive alone, and
// later logins' batches start further on. Then it stays, and has every message that waited once,
// in the order sent.
TEST_F(XmppArchiveTest, ANewInstallKilledAtItsFirstLoginsLosesNothingThatWaited) {
    constexpr int kWaiting = 600;
    const std::vector<std::string> sent = aliceSends(kWaiting);
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(kWaiting));
    // The receiver's processes have the files of this one's phone.
    const fs::path bobStore = storeOf(sandbox(), "bob");
    ASSERT_EQ(bobStore, sys::Paths::library() / "IMStore" / "bob");
    const fs::path commits = bobStore / (std::string(sys::IMStore::kDatabaseName) + "-wal");
    const auto killed = [](testing::ChildProcess& bob) {
        bob.signal(SIGKILL);
        ASSERT_EQ(bob.wait(), 128 + SIGKILL);
    };

    // The batch reaches a receiver that reads none of it: the server hands it over (its last
    // message on the wire) and the receiver dies.
    testing::RecordingProxy road(server.port());
    for (int kill = 1; kill <= 2; ++kill) {
        SCOPED_TRACE(kill);
        road.clear();
        road.holdServerOnceClientSends("<presence");
        auto bob = peer("bob", sandbox(), {"--mode", "receive"}, road.port());
        ASSERT_TRUE(loop().runUntil(
            [&] {
                return road.holds() &&
                       road.fromServer().find("<body>n599</body>") != std::string::npos;
            },
            kWait))
            << bob->output();
        killed(*bob);
        EXPECT_EQ(countIn(bobStore, "alice"), 0);
    }
    // Killed once its store has taken some of the batch.
    {
        auto bob = peer("bob", sandbox(), {"--mode", "receive"});
        ASSERT_TRUE(loop().runUntil([&] { return fs::exists(commits); }, kWait)) << bob->output();
        ASSERT_TRUE(loop().runUntil([&] { return countIn(bobStore, "alice") >= 20; }, kWait))
            << bob->output();
        killed(*bob);
    }
    // Killed as its login completes, the batch stored.
    {
        auto bob = peer("bob", sandbox(), {"--mode", "receive"});
        ASSERT_TRUE(bob->waitForOutput(
            [](const std::string& out) { return out.find(R"("ready":true)") != std::string::npos; },
            std::chrono::seconds(static_cast<int>(kWait))))
            << bob->output();
        killed(*bob);
    }

    // Then it stays until its reading of the archive has ended.
    auto bob = phone();
    login(*bob, "bob");
    ASSERT_TRUE(loop().runUntil([&] { return !bob->transport->awaitsServer(); }, kWait));
    EXPECT_EQ(textsIn(bobStore, "alice"), numbered("n", kWaiting)) << "each message once, in order";
}

// A session that ends tells the server what it kept, though the server never asked: what it
// still counted as unacknowledged went back to its offline store (a session that asked its
// archive nothing has that happen), and the account's next login, on another phone, took as new
// what this one already had. Both sessions here read no archive: each takes what it is handed,
// acknowledging it as kept.
TEST_F(XmppArchiveTest, APhoneThatLogsOffLeavesTheServerNothingItKeptToHandOverAgain) {
    struct Taker : sys::IMTransport::Listener {
        sys::XmppTransport transport;
        std::vector<std::string> ids;
        explicit Taker(const sys::XmppTransport::Settings& settings) : transport(settings) {
            transport.setListener(this);
        }
        void transportDidReceive(std::vector<sys::IMPacket> packets, bool) override {
            for (const auto& packet : packets) {
                ids.push_back(packet.id);
                transport.acknowledge(packet.receipt);
            }
        }
        void transportDidLoseConnection(const sys::Error&) override {}
        void transportDidReconnect(std::optional<sys::Error>) override {}
    };
    sys::XmppTransport::Settings settings;
    settings.port = server.port();
    settings.domain = server.domain();
    const auto logIn = [&](Taker& taker) {
        std::optional<std::optional<sys::Error>> answer;
        taker.transport.login("bob", secretOf("bob"),
                              [&](std::optional<sys::Error> e) { answer = e; });
        return loop().runUntil([&] { return answer.has_value(); }, kWait) &&
               *answer == std::nullopt;
    };
    server.askForAcknowledgementsAfter(100);
    auto alice = phone();
    login(*alice, "alice");
    Taker bob(settings);
    ASSERT_TRUE(logIn(bob));
    const std::vector<std::string> ids = send(*alice, "bob", {"k1", "k2"});
    ASSERT_TRUE(loop().runUntil([&] { return bob.ids.size() == 2; }, kWait));
    bob.transport.logout();
    // The server has seen the session go (it answered the stream's end).
    ASSERT_TRUE(loop().runUntil([&] { return !bob.transport.isClosing(); }, kWait));

    Taker other(settings);
    ASSERT_TRUE(logIn(other));
    for (const std::string& id : ids) {
        EXPECT_EQ(std::ranges::count(other.ids, id), 0) << id;
    }
    other.transport.shutdown();
    bob.transport.shutdown();
}

// A new store (a new install, or a phone of an earlier version) takes what the server kept for
// the account, and what its archive holds of the last days (the account's history from other
// phones among it), once each, in the order the server took them. Later logins read on in the
// archive from where the last one left off: what the server handed to another of the account's
// phones meanwhile comes too, and when the archive no longer holds the message the store
// got to, from that message's time.
TEST_F(XmppArchiveTest, ANewStoreCatchesUpOnTheLastDaysAndLaterLoginsReadOnWhereTheLastLeftOff) {
    auto alice = phone();
    login(*alice, "alice");
    takenByBobsOtherPhone(*alice, {"h1", "h2"});
    send(*alice, "bob", {"w1", "w2"});

    const fs::path bobStore = sys::Paths::library() / "IMStore" / "bob";
    auto bob = phone();
    login(*bob, "bob");
    // The batch is in by the login's answer; the archive's reading, begun once the login is
    // complete, may have ended by then too on a slow machine.
    ASSERT_GE(bob->kept.size(), 2u) << "the batch, at the login";
    EXPECT_EQ(std::vector<std::string>(bob->kept.begin(), bob->kept.begin() + 2),
              (std::vector<std::string>{"w1", "w2"}));
    ASSERT_TRUE(loop().runUntil([&] { return bob->kept.size() == 4; }, kWait));
    EXPECT_EQ(textsIn(bobStore, "alice"), (std::vector<std::string>{"h1", "h2", "w1", "w2"}));
    EXPECT_EQ(bob->kept, (std::vector<std::string>{"w1", "w2", "h1", "h2"}));

    // What the batch did not bring is read once the login is complete.
    logoff(*bob);
    takenByBobsOtherPhone(*alice, {"t1"});
    login(*bob, "bob");
    ASSERT_TRUE(loop().runUntil([&] { return bob->kept.size() == 5; }, kWait));
    EXPECT_EQ(textsIn(bobStore, "alice"), (std::vector<std::string>{"h1", "h2", "w1", "w2", "t1"}));
    EXPECT_EQ(bob->kept.back(), "t1");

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
    for (const char* text : {"h1", "h2", "w1", "w2", "t1", "t2"}) {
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

// A store that has read nothing yet (a new install, or a store of an earlier version) keeps where
// it starts before its presence leaves, so that no end of the app after that loses what waited:
// a week back. The first message kept for the account, older than that, moves the start to a
// second before it before any question to the archive leaves (a server gives a broken session's
// unacknowledged messages back to its offline store only while the session has asked its archive
// nothing). The reading then goes from there up to the batch and on after it, and the next login
// reads on from the batch's last message.
class XmppArchiveStartTest : public testing::SandboxTest {};

TEST_F(XmppArchiveStartTest, AStoreThatReadNothingKeepsAStartBeforeItsPresenceLeaves) {
    struct Listener : sys::IMTransport::Listener {
        testing::FakeXmppServer* server = nullptr;
        std::vector<sys::IMArchivePosition> starts;
        // What the server had been sent when each start was kept.
        std::vector<std::string> sentBefore;
        std::vector<std::string> kept;
        void transportDidReceive(std::vector<sys::IMPacket>, bool) override {}
        void transportDidReceiveKept(std::vector<sys::IMPacket> packets) override {
            for (const auto& packet : packets) kept.push_back(packet.id);
        }
        void transportDidLoseConnection(const sys::Error&) override {}
        void transportDidReconnect(std::optional<sys::Error>) override {}
        ArchiveStart transportArchiveStart() override { return {true, std::nullopt}; }
        void transportDidReachArchive(sys::IMArchivePosition reached) override {
            sentBefore.push_back(server->received());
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
    const std::int64_t now = sys::IMTransport::nowMilliseconds();
    std::optional<std::optional<sys::Error>> answer;
    transport.login("bob", "secret", [&](std::optional<sys::Error> e) { answer = e; });
    ASSERT_TRUE(loop().runUntil([&] { return answer.has_value(); }, kWait));
    ASSERT_EQ(*answer, std::nullopt);
    ASSERT_TRUE(loop().runUntil(
        [&] { return !listener.starts.empty() && listener.starts.back().after == "A7"; }, kWait));

    ASSERT_EQ(listener.starts.size(), 3u);
    const auto week = static_cast<std::int64_t>(sys::XmppTransport::kFirstReadingSpan * 1000);
    EXPECT_EQ(listener.starts[0], (sys::IMArchivePosition{"", now - week}));
    EXPECT_EQ(listener.sentBefore[0].find("<presence"), std::string::npos)
        << listener.sentBefore[0];
    EXPECT_EQ(listener.starts[1], (sys::IMArchivePosition{"", 999'999'999'000}));
    EXPECT_EQ(listener.sentBefore[1].find("queryid"), std::string::npos) << listener.sentBefore[1];
    EXPECT_EQ(listener.kept, std::vector<std::string>{"m1"});
    // The batch is read up to from that start, and on after its last message, where the next
    // login reads on.
    EXPECT_EQ(listener.starts[2], (sys::IMArchivePosition{"A7", 1'000'000'000'000}));
    const std::string asked = server.received();
    EXPECT_NE(asked.find("<value>2001-09-09T01:46:39Z</value>"), std::string::npos) << asked;
    EXPECT_NE(asked.find("<after>A7</after>"), std::string::npos) << asked;
}

// A live message never waits behind the archive's pages: while the server holds its answer to
// the reading's question, a message that comes live is stored, listed and told at once. The
// position stays before the unanswered page (a kill now must still read it), and once the page
// comes, with the live message in it too, the reading ends with each message stored once.
class XmppArchiveHeldPageTest : public testing::SandboxTest {
protected:
    // A text message from alice to `to`, its end left open.
    static std::string message(const std::string& id, const std::string& to) {
        return "<message type='chat' id='" + id + "' from='alice@localhost/phone' to='" + to +
               "'><body>" + id + "</body>";
    }
    // A result of the held query: the message `id`, archived as `archiveId` at `stamp`.
    static std::string result(const testing::FakeXmppServer::HeldQuery& held,
                              const std::string& archiveId, const std::string& stamp,
                              const std::string& id) {
        return "<message to='bob@localhost/drapolix'><result xmlns='urn:xmpp:mam:2' queryid='" +
               held.queryId + "' id='" + archiveId +
               "'><forwarded xmlns='urn:xmpp:forward:0'><delay xmlns='urn:xmpp:delay' stamp='" +
               stamp + "'/>" + message(id, "bob@localhost") + "</message></forwarded></result>" +
               "</message>";
    }
    // The end of the held query's answer: the last page, its first and last ids.
    static std::string complete(const testing::FakeXmppServer::HeldQuery& held,
                                const std::string& first, const std::string& last) {
        return "<iq type='result' id='" + held.iqId +
               "'><fin xmlns='urn:xmpp:mam:2' complete='true'><set "
               "xmlns='http://jabber.org/protocol/rsm'><first>" +
               first + "</first><last>" + last + "</last></set></fin></iq>";
    }
    // The held query answered with an error of `type` and `condition`.
    static std::string error(const testing::FakeXmppServer::HeldQuery& held, const char* type,
                             const char* condition) {
        return "<iq type='error' id='" + held.iqId + "'><error type='" + type + "'><" + condition +
               " xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>";
    }
    // A message the server kept for the account, archived as `archiveId` at `stamp`.
    static std::string kept(const std::string& id, const std::string& archiveId,
                            const std::string& stamp) {
        return message(id, "bob@localhost") +
               "<stanza-id xmlns='urn:xmpp:sid:0' by='bob@localhost' id='" + archiveId +
               "'/><delay xmlns='urn:xmpp:delay' from='localhost' stamp='" + stamp +
               "'/></message>";
    }
    // The query ids asked so far.
    std::size_t pagesAsked() const { return server.heldArchivePages().size(); }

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
    server.send(
        result(held, "A1", "2001-09-09T01:46:40Z", "missed") +
        result(held, "A9", sys::XmppArchive::stamp(sys::IMTransport::nowMilliseconds()), "live") +
        complete(held, "A1", "A9"));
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

// A page of the archive answered with an error (a server that is busy, one that refuses, one that
// fails part way) is asked again a while later from where it got to, and the position never
// passes a message not read: not to a live message that came meanwhile, and a reading up to the
// login's batch does not go on after the batch. A page that keeps failing is left to the next
// login, and what comes live until then does not move the position either.
TEST_F(XmppArchiveHeldPageTest, AFailedPageIsAskedAgainAndThePositionNeverPassesWhatWasNotRead) {
    const fs::path bobStore = sys::Paths::library() / "IMStore" / "bob";
    const sys::IMArchivePosition start{"A0", 1'000'000'000'000};
    struct Case {
        const char* answer;
        // The page's answer, before its error (a result or none).
        std::function<std::string(const testing::FakeXmppServer::HeldQuery&)> before;
        const char* type;
        const char* condition;
        // Where the page got to before it failed.
        std::string reached;
    };
    const auto nothing = [](const testing::FakeXmppServer::HeldQuery&) { return std::string(); };
    const Case cases[] = {
        {"busy", nothing, "wait", "resource-constraint", "A0"},
        {"refused", nothing, "cancel", "service-unavailable", "A0"},
        {"part way",
         [](const testing::FakeXmppServer::HeldQuery& held) {
             return result(held, "A1", "2001-09-09T01:46:40Z", "missed");
         },
         "cancel", "internal-server-error", "A1"},
    };
    for (const Case& c : cases) {
        for (const bool withBatch : {false, true}) {
            SCOPED_TRACE(std::string(c.answer) + (withBatch ? ", up to the batch" : ", live"));
            fs::remove_all(bobStore);
            ASSERT_TRUE(sys::IMStore(bobStore).setArchivePosition(start));
            testing::FakeXmppServer fake("bob");
            fake.holdArchivePages();
            if (withBatch) {
                fake.sendWhileLoggingIn(kept("batch", "A7", "2001-09-09T01:50:00Z"),
                                        testing::FakeXmppServer::LoginMoment::AfterPresence);
            }
            auto bob = phoneOn(fake.port(), "localhost");
            bob->client->asyncLogin("bob", "secret", sys::unbound([](const sys::Value&, auto) {}));
            ASSERT_TRUE(
                loop().runUntil([&] { return fake.heldArchivePages().size() == 1; }, kWait));
            if (!withBatch) {
                fake.send(message("live", "bob@localhost/drapolix") +
                          "<stanza-id xmlns='urn:xmpp:sid:0' by='bob@localhost' id='A9'/>"
                          "</message>");
                ASSERT_TRUE(loop().runUntil([&] { return bob->live.size() == 1; }, kWait));
            }
            // Each try fails, the last one before the next login's.
            for (int tried = 1; tried <= sys::XmppTransport::kArchiveTries; ++tried) {
                const auto held = fake.heldArchivePages().back();
                fake.send(c.before(held) + error(held, c.type, c.condition));
                const auto afterTheBatch = [&] {
                    return fake.received().find("<after>A7</after>") != std::string::npos;
                };
                ASSERT_TRUE(loop().runUntil(
                    [&] { return !bob->transport->awaitsServer() || afterTheBatch(); }, kWait));
                EXPECT_FALSE(afterTheBatch()) << "nothing after the batch before the rest is read";
                EXPECT_EQ(sys::IMStore(bobStore).archivePosition()->after, c.reached);
                if (tried == sys::XmppTransport::kArchiveTries) break;
                clock().advance(sys::XmppTransport::kArchiveRetryDelay * (1 << (tried - 1)));
                ASSERT_TRUE(loop().runUntil(
                    [&] { return fake.heldArchivePages().size() == std::size_t(tried) + 1; },
                    kWait))
                    << fake.received();
                // Asked again from where it got to.
                const std::string asked = fake.received();
                const std::size_t again = asked.rfind(fake.heldArchivePages().back().queryId);
                ASSERT_NE(again, std::string::npos);
                EXPECT_NE(asked.find("<after>" + c.reached + "</after>", again), std::string::npos)
                    << asked.substr(again);
            }
            clock().advance(3600);
            EXPECT_EQ(fake.heldArchivePages().size(),
                      static_cast<std::size_t>(sys::XmppTransport::kArchiveTries));
            // What comes live now moves the position no further.
            fake.send(message("later", "bob@localhost/drapolix") +
                      "<stanza-id xmlns='urn:xmpp:sid:0' by='bob@localhost' id='A10'/></message>");
            ASSERT_TRUE(loop().runUntil([&] { return std::ranges::count(bob->live, "later") == 1; },
                                        kWait));
            EXPECT_EQ(sys::IMStore(bobStore).archivePosition()->after, c.reached);
            bob->client->logoff(false);
            ASSERT_TRUE(loop().runUntil([&] { return !bob->transport->isClosing(); }, kWait));
        }
    }
}

// What a reading up to the login's batch brings came to the server before the batch: it is listed
// before the batch's messages, though the batch was stored first and the server dated both to the
// same second.
TEST_F(XmppArchiveHeldPageTest, WhatTheArchiveHadBeforeTheBatchIsListedBeforeIt) {
    const fs::path bobStore = sys::Paths::library() / "IMStore" / "bob";
    ASSERT_TRUE(sys::IMStore(bobStore).setArchivePosition({"A0", 1'000'000'000'000}));
    server.holdArchivePages();
    const char* second = "2001-09-09T01:50:00Z";
    server.sendWhileLoggingIn(kept("k1", "A7", second) + kept("k2", "A8", second),
                              testing::FakeXmppServer::LoginMoment::AfterPresence);
    auto bob = phoneOn(server.port(), "localhost");
    bob->client->asyncLogin("bob", "secret", sys::unbound([](const sys::Value&, auto) {}));
    ASSERT_TRUE(loop().runUntil([&] { return server.heldArchivePages().size() == 1; }, kWait));
    ASSERT_EQ(textsIn(bobStore, "alice"), (std::vector<std::string>{"k1", "k2"}));

    const auto held = server.heldArchivePages().front();
    EXPECT_NE(server.received().find("A7"), std::string::npos) << "read up to the batch";
    server.send(result(held, "A5", second, "r1") + result(held, "A6", second, "r2") +
                complete(held, "A5", "A6"));
    ASSERT_TRUE(loop().runUntil([&] { return server.heldArchivePages().size() == 2; }, kWait));
    EXPECT_EQ(textsIn(bobStore, "alice"), (std::vector<std::string>{"r1", "r2", "k1", "k2"}));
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
