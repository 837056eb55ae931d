/*
 * Exercises the messaging client from outside: two clients, each on its own transport, meet
 * through the process's one hub, and what one sends is checked in the other's delegate calls,
 * conversations and files. Calls only start work, so a test runs the main loop until idle, or
 * moves the clock where a delay or retry is due, before it looks at the outcome. Recorders note
 * delegate calls in order, so the tests can check sequence as well as content. Store failures come
 * from a second SQLite connection holding the write lock, and one test replaces the hub with a
 * scripted transport to choose the exact order of deliveries.
 */
#include "platform/kits/im/IMClient.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/foundation/File.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMErrorCode.h"
#include "platform/kits/im/IMHub.h"
#include "platform/kits/im/IMHubTransport.h"
#include "platform/kits/im/IMStore.h"
#include "testing/SandboxTest.h"

namespace {

namespace fs = std::filesystem;

// Everything a client tells its delegates, in order.
struct Recorder : sys::IMChatDelegate {
    // One short word for each call, in the order of arrival; the tests compare whole lists, so an
    // extra or misplaced call fails them too.
    std::vector<std::string> events;
    std::vector<sys::IMMessagePtr> received;
    // The last offline batch only: each call replaces it, while received grows over the whole
    // test.
    std::vector<sys::IMMessagePtr> offline;
    // One entry per outcome, nullopt standing for success, so its size also tells how many sends
    // have been settled.
    std::vector<std::optional<sys::Error>> sendErrors;
    std::vector<std::optional<sys::Error>> attachmentErrors;
    std::vector<std::optional<sys::Error>> reconnects;
    std::vector<sys::Value> autoLogins;

    void didReceiveMessage(const sys::IMMessagePtr& m) override {
        events.push_back("received");
        received.push_back(m);
    }
    void didReceiveOfflineMessages(const std::vector<sys::IMMessagePtr>& ms) override {
        events.push_back("offline");
        offline = ms;
    }
    void didFinishedReceiveOfflineMessages() override { events.push_back("offline end"); }
    // The message itself is dropped: a test that needs it keeps the pointer it got from send().
    void didSendMessage(const sys::IMMessagePtr&, const std::optional<sys::Error>& e) override {
        events.push_back("sent");
        sendErrors.push_back(e);
    }
    void didMessageAttachmentsStatusChanged(const sys::IMMessagePtr&,
                                            const std::optional<sys::Error>& e) override {
        events.push_back("attachment");
        attachmentErrors.push_back(e);
    }
    // The error is not kept, so an automatic login reported with an error adds an entry just as a
    // successful one does.
    void didAutoLoginWithInfo(const sys::Value& info, const std::optional<sys::Error>&) override {
        events.push_back("auto login");
        autoLogins.push_back(info);
    }
    void didAutoReconnectFinishedWithError(const std::optional<sys::Error>& e) override {
        events.push_back("reconnected");
        reconnects.push_back(e);
    }
    void didUnreadMessagesCountChanged() override { events.push_back("unread"); }
};

// Two clients with a recorder each, neither logged in: every test chooses who logs in and when,
// since the order decides whether a message arrives directly or as an offline one.
class IMClientTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        alice = makeClient();
        bob = makeClient();
        // Added before any login, so that what arrives during the login itself is recorded as
        // well.
        bob->addDelegate(bobHears);
        alice->addDelegate(aliceHears);
    }

    // Every client gets a transport of its own; the hub behind them is what they have in common.
    static std::unique_ptr<sys::IMClient> makeClient() {
        return std::make_unique<sys::IMClient>(std::make_unique<sys::IMHubTransport>());
    }

    sys::IMHub& hub() { return sys::IMHub::shared(); }

    // Logs in and runs the loop until idle, so messages waiting for the account have reached its
    // delegates by the time this returns. It does not move the clock: a test that has set a delay
    // on the hub calls asyncLogin itself. The failed assertion leaves only this helper, not the
    // calling test.
    void login(sys::IMClient& client, const std::string& name) {
        // Starts as an error, so a completion that never runs fails the assertion below instead of
        // passing for a success.
        std::optional<sys::Error> error{sys::Error{"no answer", 0}};
        client.asyncLogin(
            name, "pw-" + name,
            sys::unbound([&](const sys::Value&, std::optional<sys::Error> e) { error = e; }));
        loop().runUntilIdle();
        ASSERT_EQ(error, std::nullopt);
    }

    // Only starts the sending: the loop is not run here, so the caller can look at the message
    // before its outcome, or send several in a row. The pointer is the client's own answer, whose
    // delivery state changes later.
    sys::IMMessagePtr send(sys::IMClient& from, std::string to, sys::IMMessageBody body,
                           sys::Value ext = {}) {
        auto message = std::make_shared<sys::IMMessage>(std::move(to), std::vector{body});
        message->setExt(std::move(ext));
        return from.sendMessage(message);
    }

    // One flat colour: the tests look at sizes and at whole files, not at what the picture shows.
    static sys::ImagePtr picture(int width, int height) {
        return sys::Image::withPixels(
            sys::PixelBuffer(width, height, sys::Color::rgb255(200, 40, 90)));
    }

    std::unique_ptr<sys::IMClient> alice;
    std::unique_ptr<sys::IMClient> bob;
    // The clients hold these weakly, so the fixture's pointers are what keeps the recorders alive
    // through a test.
    std::shared_ptr<Recorder> aliceHears = std::make_shared<Recorder>();
    std::shared_ptr<Recorder> bobHears = std::make_shared<Recorder>();
};

TEST_F(IMClientTest, TextTravelsWithItsExtensionUnchanged) {
    login(*alice, "alice");
    login(*bob, "bob");
    // A nested dictionary, text outside ASCII and an empty string: each has to come out equal at
    // the other end, and again when read through the stored conversation.
    const sys::Value ext = sys::Value::dictionary(
        {{"sender", sys::Value::dictionary({{"uid", "1"}, {"nickname", "阿明"}, {"avatar", ""}})},
         {"action", "4"},
         {"goods", "12,13"}});
    auto sent = std::make_shared<sys::IMMessage>(
        "bob", std::vector{sys::IMMessageBody::textBody("你好 [):]")});
    sent->setExt(ext);
    sent->setFrom("carol");  // the client, not the app, says who sends
    // The client answers the very object it was given, so the app can watch the delivery state on
    // its own pointer.
    EXPECT_EQ(alice->sendMessage(sent), sent);
    EXPECT_EQ(sent->deliveryState(), sys::IMMessageStatus::Delivering);
    EXPECT_TRUE(bobHears->events.empty()) << "nothing arrives within the call";

    loop().runUntilIdle();
    EXPECT_EQ(sent->deliveryState(), sys::IMMessageStatus::Delivered);
    EXPECT_EQ(aliceHears->events, (std::vector<std::string>{"sent"}));
    EXPECT_EQ(aliceHears->sendErrors[0], std::nullopt);
    // The message is announced before the change of the unread count, and each is told once.
    ASSERT_EQ(bobHears->events, (std::vector<std::string>{"received", "unread"}));
    const sys::IMMessagePtr got = bobHears->received[0];
    EXPECT_EQ(got->messageId(), sent->messageId());
    EXPECT_EQ(got->from(), "alice");
    // On the receiving side the conversation is named after the sender, while alice keeps the same
    // message under "bob".
    EXPECT_EQ(got->conversationChatter(), "alice");
    EXPECT_EQ(got->firstBody()->text, "你好 [):]");
    EXPECT_EQ(got->ext(), ext);
    EXPECT_FALSE(got->isRead());

    auto conversation = bob->conversationForChatter("alice");
    EXPECT_EQ(conversation->unreadMessagesCount(), 1);
    EXPECT_EQ(bob->loadTotalUnreadMessagesCountFromDatabase(), 1);
    EXPECT_EQ(conversation->latestMessage()->ext(), ext);
    EXPECT_EQ(alice->conversationForChatter("bob")->latestMessage()->deliveryState(),
              sys::IMMessageStatus::Delivered);
    // The total falls to 0 within the call.
    ASSERT_TRUE(conversation->markAllMessagesAsRead(true));
    EXPECT_EQ(bob->loadTotalUnreadMessagesCountFromDatabase(), 0);
    loop().runUntilIdle();
    EXPECT_EQ(bobHears->events.back(), "unread");
}

TEST_F(IMClientTest, MessagesForAnOfflineAccountWaitForItsLogin) {
    login(*alice, "alice");
    login(*bob, "bob");  // creates the account
    // Logged off, bob still has an account at the hub, which therefore keeps messages for him.
    bob->logoff(false);
    send(*alice, "bob", sys::IMMessageBody::textBody("one"));
    send(*alice, "bob", sys::IMMessageBody::textBody("two"));
    loop().runUntilIdle();
    EXPECT_EQ(hub().offlineCount("bob"), 2u);
    EXPECT_TRUE(bobHears->events.empty());

    login(*bob, "bob");
    // Both messages come in one batch: no "received" for either, and a single "unread" after the
    // end of the batch although the count rose by 2.
    EXPECT_EQ(bobHears->events, (std::vector<std::string>{"offline", "offline end", "unread"}));
    ASSERT_EQ(bobHears->offline.size(), 2u);
    EXPECT_EQ(bobHears->offline[0]->firstBody()->text, "one");
    EXPECT_EQ(bobHears->offline[1]->firstBody()->text, "two");
    // The hub lets go of the messages once they have been delivered: 2 before the login, 0 after
    // it.
    EXPECT_EQ(hub().offlineCount("bob"), 0u);
    EXPECT_EQ(bob->conversationForChatter("alice")->unreadMessagesCount(), 2);
}

TEST_F(IMClientTest, PictureArrivesWithABoundedThumbnailUnderTheClientsOwnNames) {
    login(*alice, "alice");
    login(*bob, "bob");
    const sys::ImagePtr photo = picture(800, 600);
    // A name that climbs out of its folder: it may travel as text to be displayed, but neither
    // side may use it as a path.
    sys::IMMessageBody body = sys::IMMessageBody::imageBody(photo, "../../Library/evil.jpg");
    const sys::IMMessagePtr sent = send(*alice, "bob", body);

    // Looked at before the loop runs: the picture and its thumbnail size are already there when
    // sendMessage returns.
    const auto local = sent->firstBody();
    EXPECT_EQ(fs::path(local->localPath).parent_path(), sandbox() / "Library/IMStore/alice/files");
    // The longer side is brought to 200 and the other follows: 800 x 600 divided by 4 gives 200 x
    // 150.
    EXPECT_EQ(local->thumbnailSize, (sys::Size{200, 150}));
    ASSERT_TRUE(sys::Image::decode(*sys::readFile(local->localPath)));

    loop().runUntilIdle();
    ASSERT_EQ(bobHears->received.size(), 1u);
    const sys::IMMessagePtr got = bobHears->received[0];
    // The message is announced first and its thumbnail fetched afterwards, hence "attachment" at
    // the end; the full picture stays pending until it is asked for.
    EXPECT_EQ(bobHears->events, (std::vector<std::string>{"received", "unread", "attachment"}));
    auto thumb = got->firstBody();
    EXPECT_EQ(thumb->displayName, "../../Library/evil.jpg");
    EXPECT_EQ(fs::path(thumb->thumbnailLocalPath).parent_path(),
              sandbox() / "Library/IMStore/bob/files");
    EXPECT_EQ(thumb->thumbnailStatus, sys::IMDownloadStatus::Succeeded);
    EXPECT_EQ(thumb->attachmentStatus, sys::IMDownloadStatus::Pending) << "fetched on demand";
    EXPECT_EQ(thumb->size, (sys::Size{800, 600}));
    const auto shown = sys::Image::decode(*sys::readFile(thumb->thumbnailLocalPath));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->size(), (sys::Size{200, 150}));
    EXPECT_FALSE(fs::exists(sandbox() / "Library/evil.jpg"));

    sys::IMMessagePtr fetched;
    bob->asyncFetchMessageAttachments(
        got, sys::unbound([&](sys::IMMessagePtr m, std::optional<sys::Error> e) {
            EXPECT_EQ(e, std::nullopt);
            fetched = m;
        }));
    loop().runUntilIdle();
    // The completion brings the same object the delegate was given, so the new path and status
    // show on the message the app already holds.
    ASSERT_EQ(fetched, got);
    const auto full = got->firstBody();
    EXPECT_EQ(full->attachmentStatus, sys::IMDownloadStatus::Succeeded);
    // The full picture arrives byte for byte as the sender's file holds it.
    EXPECT_EQ(sys::readFile(full->localPath), sys::readFile(local->localPath));
    EXPECT_EQ(bob->conversationForChatter("alice")->latestMessage()->firstBody()->localPath,
              full->localPath)
        << "the download is kept in the store";
}

TEST_F(IMClientTest, VoiceClipIsDownloadedOnArrival) {
    login(*alice, "alice");
    login(*bob, "bob");
    // The six bytes that open an AMR file, then four more; the receiver's file must equal all ten.
    const sys::Data clip{'#', '!', 'A', 'M', 'R', '\n', 0x3C, 1, 2, 3};
    send(*alice, "bob", sys::IMMessageBody::voiceDataBody(clip, "record", 4));
    loop().runUntilIdle();
    ASSERT_EQ(bobHears->received.size(), 1u);
    const auto voice = bobHears->received[0]->firstBody();
    EXPECT_EQ(voice->type, sys::IMBodyType::Voice);
    EXPECT_EQ(voice->duration, 4);
    // No fetch was asked for: a voice clip comes by itself, unlike the full picture, which stays
    // pending.
    EXPECT_EQ(voice->attachmentStatus, sys::IMDownloadStatus::Succeeded);
    EXPECT_EQ(fs::path(voice->localPath).extension(), ".amr");
    EXPECT_EQ(sys::readFile(voice->localPath), clip);
}

// Three faults in turn: a refused login, a message the hub drops and a late delivery. Each is set
// just before the step it should touch, so the logins in between go through undisturbed.
TEST_F(IMClientTest, FaultsOfTheService) {
    hub().setRefusesLogins(true);
    std::optional<sys::Error> refused;
    // Any value other than none, so that isNone() below proves the completion ran and brought no
    // login information.
    sys::Value info = "unset";
    alice->asyncLogin("alice", "pw",
                      sys::unbound([&](const sys::Value& i, std::optional<sys::Error> e) {
                          info = i;
                          refused = e;
                      }));
    loop().runUntilIdle();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, static_cast<std::int64_t>(sys::IMErrorCode::LoginRefused));
    EXPECT_TRUE(info.isNone());
    EXPECT_FALSE(alice->isLoggedIn());
    hub().setRefusesLogins(false);

    login(*alice, "alice");
    login(*bob, "bob");
    // Covers one message only: the next one, "late", gets through.
    hub().dropNextMessages(1);
    const auto lost = send(*alice, "bob", sys::IMMessageBody::textBody("lost"));
    loop().runUntilIdle();
    EXPECT_EQ(lost->deliveryState(), sys::IMMessageStatus::Failed);
    ASSERT_EQ(aliceHears->sendErrors.size(), 1u);
    EXPECT_TRUE(aliceHears->sendErrors[0]);
    EXPECT_TRUE(bobHears->received.empty());

    // Delivery is due after 1.5 seconds: at 1.4 nothing has come, and at 1.4 + 0.2 = 1.6 the
    // message is there.
    hub().setDelay(1.5);
    send(*alice, "bob", sys::IMMessageBody::textBody("late"));
    clock().advance(1.4);
    EXPECT_TRUE(bobHears->received.empty());
    clock().advance(0.2);
    ASSERT_EQ(bobHears->received.size(), 1u);
    EXPECT_EQ(bobHears->received[0]->firstBody()->text, "late");
}

TEST_F(IMClientTest, BrokenConnectionIsMadeAgainAndWhatWasMissedFollows) {
    login(*alice, "alice");
    login(*bob, "bob");
    // The break alone does not log bob out: he is no longer connected but still logged in, and the
    // hub holds what is sent to him until the connection returns.
    hub().dropConnection("bob");
    loop().runUntilIdle();
    EXPECT_FALSE(bob->isConnected());
    EXPECT_TRUE(bob->isLoggedIn());
    send(*alice, "bob", sys::IMMessageBody::textBody("meanwhile"));
    loop().runUntilIdle();
    EXPECT_TRUE(bobHears->events.empty());

    clock().advance(sys::IMHubTransport::kReconnectDelay);
    EXPECT_TRUE(bob->isConnected());
    // What was missed comes as an offline batch, and all of it is told before the delegates hear
    // that the connection is back.
    EXPECT_EQ(bobHears->events,
              (std::vector<std::string>{"offline", "offline end", "unread", "reconnected"}));
    EXPECT_EQ(bobHears->reconnects[0], std::nullopt);
    EXPECT_EQ(bobHears->offline.at(0)->firstBody()->text, "meanwhile");
}

TEST_F(IMClientTest, AutomaticLoginOnReturnToTheForeground) {
    // Has to precede the login, because the credentials are kept at a login made while the setting
    // is on.
    bob->setIsAutoLoginEnabled(true);
    login(*bob, "bob");
    // Set before the clock moves, so the attempt after the reconnect delay meets the refusal and
    // ends with an error.
    hub().setRefusesLogins(true);
    hub().dropConnection("bob");
    clock().advance(sys::IMHubTransport::kReconnectDelay);
    ASSERT_EQ(bobHears->reconnects.size(), 1u);
    EXPECT_TRUE(bobHears->reconnects[0]) << "the reconnection was refused";
    EXPECT_FALSE(bob->isConnected());

    hub().setRefusesLogins(false);
    // The hub accepts logins again, but bob is still without a connection; the return to the
    // foreground is what makes the client log in by itself.
    bob->applicationEvent(sys::IMApplicationEvent::WillEnterForeground);
    loop().runUntilIdle();
    ASSERT_EQ(bobHears->autoLogins.size(), 1u);
    EXPECT_EQ(bobHears->autoLogins[0], sys::Value::dictionary({{"username", "bob"}}));
    EXPECT_TRUE(bob->isConnected());

    // The same break and return to the foreground as before, now without credentials. A report
    // with an error would also be counted by the recorder, so the count staying at 1 means no
    // automatic login was reported.
    bob->disableAutoLogin();
    hub().dropConnection("bob");
    hub().setRefusesLogins(true);
    clock().advance(sys::IMHubTransport::kReconnectDelay);
    bob->applicationEvent(sys::IMApplicationEvent::WillEnterForeground);
    loop().runUntilIdle();
    EXPECT_EQ(bobHears->autoLogins.size(), 1u) << "switched off: the credentials are gone";
}

// Another connection holding the write lock of an account's store: every write of the
// client's own then fails, as SQLite makes it.
class StoreLock {
public:
    // The account must have logged in before, so that its folder and database exist. BEGIN
    // IMMEDIATE takes SQLite's write lock at once, without waiting for a first write, and other
    // connections can still read.
    explicit StoreLock(const fs::path& folder) {
        const fs::path file = folder / sys::IMStore::kDatabaseName;
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // Nothing was written in the transaction, so the rollback only gives the lock back.
    ~StoreLock() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    // A copy would end the transaction and close the same connection a second time.
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    sqlite3* db_ = nullptr;
};

TEST_F(IMClientTest, ADamagedStoreIsSavedAsideAndTheListsHearWhenItsMessagesAreBack) {
    login(*alice, "alice");
    login(*bob, "bob");
    for (int i = 0; i < 30; ++i) send(*alice, "bob", sys::IMMessageBody::textBody("早"));
    loop().runUntilIdle();
    // The store is closed first, so the file can be changed without the client's connection on it.
    bob->logoff(false);
    const fs::path file = sandbox() / "Library" / "IMStore" / "bob" / sys::IMStore::kDatabaseName;
    sys::Data bytes = *sys::readFile(file);
    // An SQLite file opens with a fixed 16-byte text; without it SQLite does not take the file for
    // a database. The pages after it are left as they were, so the 30 messages can still be read
    // out of them.
    std::fill_n(bytes.begin(), 16, 'X');
    ASSERT_TRUE(sys::writeFileAtomically(file, bytes));

    // Forgets the words from the first 30 arrivals, so that the two "unread" awaited below can
    // only come from after the damage.
    bobHears->events.clear();
    login(*bob, "bob");
    ASSERT_TRUE(bob->localStoreError());
    EXPECT_EQ(bob->localStoreError()->code,
              static_cast<std::int64_t>(sys::IMErrorCode::StoreDamaged));
    // Sent before the old messages are known to be back: the fresh store has to take new ones and
    // the saved ones together, 1 + 30 = 31.
    send(*alice, "bob", sys::IMMessageBody::textBody("晚"));
    const auto conversation = bob->conversationForChatter("alice");
    ASSERT_TRUE(loop().runUntil([&] {
        return conversation->messagesCount() == 31 &&
               std::ranges::count(bobHears->events, "unread") >= 2;
    })) << "the new message, the saved ones, and word of both";
    // The error's text then also says how many messages were brought back.
    EXPECT_NE(bob->localStoreError()->domain.find("30 messages"), std::string::npos)
        << bob->localStoreError()->domain;
}

TEST_F(IMClientTest, AMessageThatCannotBeStoredIsAnErrorAndIsNotSent) {
    login(*alice, "alice");
    login(*bob, "bob");
    {
        // Taken after the logins, which open the stores; only alice's is locked, so bob could have
        // stored the message had it been sent.
        const StoreLock lock(sandbox() / "Library" / "IMStore" / "alice");
        const auto message = send(*alice, "bob", sys::IMMessageBody::textBody("hi"));
        loop().runUntilIdle();
        EXPECT_EQ(message->deliveryState(), sys::IMMessageStatus::Failed);
        ASSERT_EQ(aliceHears->sendErrors.size(), 1u);
        ASSERT_TRUE(aliceHears->sendErrors[0]);
        EXPECT_EQ(aliceHears->sendErrors[0]->code,
                  static_cast<std::int64_t>(sys::IMErrorCode::StoreFailed));
    }
    EXPECT_TRUE(bobHears->received.empty()) << "nothing left that the sender does not keep";
}

TEST_F(IMClientTest, AReceivedMessageThatCannotBeStoredIsTriedAgainNotTakenForADuplicate) {
    login(*alice, "alice");
    login(*bob, "bob");
    const sys::Log::Capture log;
    // Optional, so the lock can be released in the middle of the test while the log capture goes
    // on.
    std::optional<StoreLock> lock;
    lock.emplace(sandbox() / "Library" / "IMStore" / "bob");
    const auto sent = send(*alice, "bob", sys::IMMessageBody::textBody("hi"));
    loop().runUntilIdle();
    EXPECT_TRUE(bobHears->received.empty());
    EXPECT_TRUE(log.contains("message " + sent->messageId() + " from alice could not be stored"));

    clock().advance(1);
    EXPECT_TRUE(bobHears->received.empty()) << "still locked";
    lock.reset();
    // Time enough for another try with the lock gone. The message is announced only now, once it
    // is stored, and the failed tries have left neither a second copy nor a second call.
    clock().advance(2);
    ASSERT_EQ(bobHears->received.size(), 1u);
    EXPECT_EQ(bobHears->received[0]->messageId(), sent->messageId());
    EXPECT_EQ(bob->conversationForChatter("alice")->messagesCount(), 1);
}

// A transport the test plays: a login succeeds at once, and the service hands over what the
// test gives the client, with the positions in its archive the test names.
class ScriptedTransport final : public sys::IMTransport {
public:
    // Set by the client that owns this transport; the test calls it directly to play the service.
    Listener* listener = nullptr;
    // The receipts in the order the client gave them back, which shows when each packet was
    // settled.
    std::vector<std::uint64_t> acknowledged;

    void setListener(Listener* l) override { listener = l; }
    // Accepts any name and password. The answer is posted to the main loop, so it comes after the
    // call has returned, as the login helper expects.
    void login(std::string, std::string, Completion done) override {
        sys::RunLoop::main().post(sys::unbound([done] { done(std::nullopt); }));
    }
    void logout() override {}
    bool isConnected() const override { return true; }
    // The completions of sending, uploading and downloading are never called, so this transport
    // suits only tests that receive text.
    void send(sys::IMPacket, SendCompletion) override {}
    void upload(sys::Data, UploadCompletion) override {}
    void download(std::string, DownloadCompletion) override {}
    void acknowledge(std::uint64_t receipt) override { acknowledged.push_back(receipt); }

    // The text equals the id, and the time grows with the receipt: receipt 3 gives 1'000'003, so
    // higher receipts are newer messages. A packet without a position leaves it to
    // transportDidReachArchive to tell how far the archive was read.
    static sys::IMPacket packet(const std::string& id, std::uint64_t receipt,
                                std::optional<sys::IMArchivePosition> reached) {
        sys::IMPacket p;
        p.id = id;
        p.from = "alice";
        p.to = "bob";
        p.timestamp = 1'000'000 + static_cast<std::int64_t>(receipt);
        p.bodies = sys::Value(sys::Array{sys::IMMessageBody::textBody(id).wireRecord()});
        p.receipt = receipt;
        p.archiveReached = std::move(reached);
        return p;
    }
};

// The archive's position is kept in the commit of the messages that reach it, and never moves
// past a message the store could not write: that one waits in memory for its retry, and an app
// killed before the retry reads it from the archive again at its next login.
TEST_F(IMClientTest, TheArchivesPositionNeverPassesAMessageTheStoreCouldNotWrite) {
    auto owned = std::make_unique<ScriptedTransport>();
    // The client takes the transport over on the next line; this reference stays good for as long
    // as the client lives.
    ScriptedTransport& service = *owned;
    sys::IMClient client(std::move(owned));
    login(client, "bob");
    ASSERT_NE(service.listener, nullptr);
    const fs::path folder = sandbox() / "Library" / "IMStore" / "bob";
    // Opens the folder anew each time, so it reads what is committed on disk and not what the
    // client holds in memory.
    const auto kept = [&] { return sys::IMStore(folder).archivePosition(); };

    service.listener->transportDidReceive({ScriptedTransport::packet("m1", 1, {{"A1", 1}})}, false);
    EXPECT_EQ(kept(), (sys::IMArchivePosition{"A1", 1}));

    // A page the store cannot take, then the next one it can, before the first is tried again.
    std::optional<StoreLock> lock;
    lock.emplace(folder);
    // m2 meets the lock and is neither stored nor acknowledged, so position A2, reported next, may
    // not be kept yet.
    service.listener->transportDidReceiveKept({ScriptedTransport::packet("m2", 2, {{"A2", 2}})});
    service.listener->transportDidReachArchive({"A2", 2});
    lock.reset();
    service.listener->transportDidReceiveKept({ScriptedTransport::packet("m3", 3, std::nullopt)});
    service.listener->transportDidReachArchive({"A3", 3});
    service.listener->transportDidReceive({ScriptedTransport::packet("m4", 4, {{"A4", 4}})}, false);
    // m3 and m4 are stored and acknowledged while m2 waits; only the position is held back, at A1.
    // Were A4 kept now, an app closed here would never read m2 from the archive again.
    EXPECT_EQ(service.acknowledged, (std::vector<std::uint64_t>{1, 3, 4}));
    EXPECT_EQ(kept(), (sys::IMArchivePosition{"A1", 1})) << "what a kill now leaves";

    // Its retry fails too: everything after it still waits for it.
    lock.emplace(folder);
    clock().advance(2);
    EXPECT_EQ(service.acknowledged, (std::vector<std::uint64_t>{1, 3, 4}));
    lock.reset();
    EXPECT_EQ(kept(), (sys::IMArchivePosition{"A1", 1}));

    clock().advance(2);
    // The retry stores m2, so its receipt comes last, and the position goes from A1 to A4, the
    // newest one owed.
    EXPECT_EQ(service.acknowledged, (std::vector<std::uint64_t>{1, 3, 4, 2}));
    EXPECT_EQ(kept(), (sys::IMArchivePosition{"A4", 4}));
    EXPECT_EQ(client.conversationForChatter("alice")->messagesCount(), 4);
}

TEST_F(IMClientTest, AnIdAPlainClientUsesAgainBringsANewMessageAndASendingAgainNone) {
    login(*bob, "bob");
    // A plain XMPP client numbers its messages anew on each connection.
    sys::IMHubTransport plain;
    // Starts as an error for the same reason as in login(): silence must not pass for success.
    std::optional<sys::Error> loggedIn{sys::Error{"no answer", 0}};
    plain.login("carol", "pw-carol", [&](std::optional<sys::Error> e) { loggedIn = e; });
    loop().runUntilIdle();
    ASSERT_EQ(loggedIn, std::nullopt);
    // Every packet carries the id "1"; only text and extension vary. The loop runs after each, so
    // one is received before the next is sent.
    auto say = [&](const std::string& text, sys::Value ext = {}) {
        sys::IMPacket packet;
        packet.id = "1";
        packet.to = "bob";
        packet.bodies = sys::Value::array({sys::IMMessageBody::textBody(text).wireRecord()});
        packet.ext = std::move(ext);
        plain.send(std::move(packet), [](std::optional<sys::Error>, std::int64_t) {});
        loop().runUntilIdle();
    };
    // Five sendings, three messages: "hello" is new, its repeat is not; "how are you" is new, and
    // its repeat is recognised although the id first belonged to "hello"; the last "hello" is new
    // because its extension differs.
    say("hello");
    say("hello");
    say("how are you");
    say("how are you");
    say("hello", sys::Value::dictionary({{"n", 2}}));

    std::vector<std::string> texts;
    for (const auto& m : bobHears->received) texts.push_back(m->firstBody()->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"hello", "how are you", "hello"}));
    ASSERT_EQ(bobHears->received.size(), 3u);
    EXPECT_EQ(bobHears->received[0]->messageId(), "1");
    // The first message keeps the id it came with; the later ones need ids that tell them apart in
    // the store.
    EXPECT_NE(bobHears->received[1]->messageId(), bobHears->received[2]->messageId());
    EXPECT_EQ(bob->conversationForChatter("carol")->messagesCount(), 3);
}

TEST_F(IMClientTest, APictureSentAgainAfterTheAppWasClosedArrivesOnce) {
    login(*bob, "bob");
    login(*alice, "alice");
    // Set after both logins, since the login helper does not move the clock.
    hub().setDelay(1);
    send(*alice, "bob", sys::IMMessageBody::imageBody(picture(40, 30), "p.jpg"));
    // Picture and thumbnail are uploaded and the packet handed over; the app is closed before
    // the service confirms it.
    clock().advance(2);
    // The client goes without a logoff, so the message stays "delivering" in the store, and no
    // outcome has reached the delegate.
    alice.reset();
    clock().advance(1);
    // The hub already had the packet, so bob receives it although its sender is gone.
    ASSERT_EQ(bobHears->received.size(), 1u);

    alice = makeClient();
    alice->addDelegate(aliceHears);
    // The hub still answers late, so the clock drives this login; ten seconds also cover sending
    // the leftover message again.
    alice->asyncLogin("alice", "pw-alice", nullptr);
    clock().advance(10);
    // Exactly one outcome, a success: it belongs to the second sending, which bob's side does not
    // show as a new message.
    ASSERT_EQ(aliceHears->sendErrors, (std::vector<std::optional<sys::Error>>{std::nullopt}))
        << "sent again";
    EXPECT_EQ(bobHears->received.size(), 1u);
    EXPECT_EQ(bob->conversationForChatter("alice")->messagesCount(), 1);
}

// The packets a session sent first end with it: logged in anew, a message that failed goes out
// as its stored row holds it now, as it does after a restart.
TEST_F(IMClientTest, ANewSessionSendsAFailedMessageAsItsRowHoldsIt) {
    login(*alice, "alice");
    login(*bob, "bob");
    hub().dropNextMessages(1);
    const auto message =
        send(*alice, "bob", sys::IMMessageBody::textBody("hi"), sys::Value::dictionary({{"n", 1}}));
    loop().runUntilIdle();
    ASSERT_EQ(message->deliveryState(), sys::IMMessageStatus::Failed);
    // Changed after the first sending and written to the row. Within the same session a resend
    // would still carry the first packet, with n = 1.
    message->setExt(sys::Value::dictionary({{"n", 2}}));
    ASSERT_TRUE(alice->updateMessageExtToDB(*message));

    // Ends the session and with it the kept packet; the resend after the new login therefore
    // brings n = 2.
    alice->logoff(false);
    login(*alice, "alice");
    alice->resendMessage(message);
    loop().runUntilIdle();
    ASSERT_EQ(bobHears->received.size(), 1u);
    EXPECT_EQ(bobHears->received[0]->ext()["n"].asInt(), 2);
    EXPECT_EQ(message->deliveryState(), sys::IMMessageStatus::Delivered);
}

// The folder of the accounts' stores is the owner's alone: made so, or closed when an earlier
// version left it open.
TEST_F(IMClientTest, TheStoresFolderIsTheOwnersAlone) {
    const fs::path stores = sys::Paths::library() / "IMStore";
    // The parent of all the accounts' folders, not alice's own.
    const auto mode = [&] {
        return static_cast<unsigned>(fs::status(stores).permissions() & fs::perms::mask);
    };
    login(*alice, "alice");
    EXPECT_EQ(mode(), 0700u);
    alice->logoff(false);
    // 0755 lets group and others list and enter the folder. The next login has to bring it back to
    // 0700, not merely set the mode when it creates the folder.
    fs::permissions(stores, fs::perms(0755), fs::perm_options::replace);
    login(*alice, "alice");
    EXPECT_EQ(mode(), 0700u) << "found open";
}

TEST_F(IMClientTest, SendingWhileLoggedOutFails) {
    // The failure is known at once, yet the delegates hear of it only when the loop runs, as with
    // any other outcome.
    const auto message = send(*alice, "bob", sys::IMMessageBody::textBody("hi"));
    EXPECT_EQ(aliceHears->events.size(), 0u);
    loop().runUntilIdle();
    EXPECT_EQ(message->deliveryState(), sys::IMMessageStatus::Failed);
    ASSERT_EQ(aliceHears->sendErrors.size(), 1u);
    EXPECT_EQ(aliceHears->sendErrors[0]->code,
              static_cast<std::int64_t>(sys::IMErrorCode::NotLoggedIn));
}

TEST_F(IMClientTest, ConversationsAreLoadedAndRemoved) {
    login(*alice, "alice");
    login(*bob, "bob");
    // A third account without a recorder: it is only needed as a second sender, to give bob two
    // conversations.
    auto carol = makeClient();
    login(*carol, "carol");
    send(*alice, "bob", sys::IMMessageBody::textBody("from alice"));
    send(*carol, "bob", sys::IMMessageBody::textBody("from carol"));
    loop().runUntilIdle();

    bob.reset();  // a restart
    bob = makeClient();
    bob->addDelegate(bobHears);
    login(*bob, "bob");
    // A login opens the store but lists no conversations; they appear once they are loaded with
    // true.
    EXPECT_TRUE(bob->conversations().empty());
    EXPECT_EQ(bob->loadAllConversationsFromDatabase(true).size(), 2u);
    EXPECT_EQ(bob->conversations().size(), 2u);
    EXPECT_EQ(bob->loadTotalUnreadMessagesCountFromDatabase(), 2);

    // Carol's messages are deleted with her conversation, so her unread one leaves the total: 2
    // becomes 1.
    EXPECT_TRUE(bob->removeConversation("carol", true, true));
    EXPECT_EQ(bob->conversations().size(), 1u);
    EXPECT_EQ(bob->loadTotalUnreadMessagesCountFromDatabase(), 1);
    // With no names given there is nothing to remove, and the answer is false.
    EXPECT_FALSE(bob->removeConversations({}, true, true));
    bob->logoff(false);
    EXPECT_FALSE(bob->removeConversation("alice", false, true)) << "no store while logged off";
    EXPECT_EQ(bob->loadTotalUnreadMessagesCountFromDatabase(), 0);
}

TEST_F(IMClientTest, DelegatesAreHeldWeaklyAndOnce) {
    login(*alice, "alice");
    login(*bob, "bob");
    auto extra = std::make_shared<Recorder>();
    // Added twice, and bobHears once more after SetUp: each must still be told of a message only
    // once.
    bob->addDelegate(extra);
    bob->addDelegate(extra);
    bob->addDelegate(bobHears);
    send(*alice, "bob", sys::IMMessageBody::textBody("1"));
    loop().runUntilIdle();
    EXPECT_EQ(extra->received.size(), 1u);
    EXPECT_EQ(bobHears->received.size(), 1u);

    // Extra stays alive after this, so its unchanged count at the end shows the removal at work
    // and not an expired pointer.
    bob->removeDelegate(extra.get());
    std::weak_ptr<Recorder> gone = bobHears;
    bobHears.reset();
    EXPECT_TRUE(gone.expired()) << "the client does not keep its delegates alive";
    // The only delegate left on bob's list has expired; delivering to it must simply pass it over.
    send(*alice, "bob", sys::IMMessageBody::textBody("2"));
    loop().runUntilIdle();
    EXPECT_EQ(extra->received.size(), 1u);
}

}  // namespace
