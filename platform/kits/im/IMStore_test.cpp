#include "platform/kits/im/IMStore.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>

#include "platform/foundation/File.h"
#include "platform/foundation/Log.h"
#include "platform/kits/im/IMErrorCode.h"
#include "testing/SandboxTest.h"

namespace {

namespace fs = std::filesystem;

class IMStoreTest : public testing::SandboxTest {
protected:
    fs::path folder() const { return sandbox() / "store"; }
    fs::path databaseFile() const { return folder() / sys::IMStore::kDatabaseName; }

    // A received text message of `chatter` at `time` milliseconds.
    static std::shared_ptr<sys::IMMessage> text(const std::string& id, const std::string& chatter,
                                                std::int64_t time, std::string body = "hi") {
        auto message = std::make_shared<sys::IMMessage>(
            id, "me", std::vector{sys::IMMessageBody::textBody(std::move(body))});
        message->setFrom(chatter);
        message->setConversationChatter(chatter);
        message->setTimestamp(time);
        return message;
    }

    static std::vector<std::string> ids(const std::vector<sys::IMMessagePtr>& messages) {
        std::vector<std::string> out;
        for (const auto& m : messages) out.push_back(m->messageId());
        return out;
    }
};

TEST_F(IMStoreTest, KeepsEverythingAcrossARestart) {
    const sys::Value ext = sys::Value::dictionary(
        {{"sender", sys::Value::dictionary({{"uid", "7"}, {"nickname", "小美"}})},
         {"isPlayed", true}});
    auto voice = std::make_shared<sys::IMMessage>(
        "v1", "me", std::vector{sys::IMMessageBody::voiceDataBody({1, 2}, "record", 3)});
    voice->setFrom("bob");
    voice->setConversationChatter("bob");
    voice->setTimestamp(1000);
    voice->setExt(ext);
    voice->updateBody(0, [&](sys::IMMessageBody& b) {
        b.localPath = (folder() / "files" / "clip.amr").string();
        b.remotePath = "hub://files/1";
        b.attachmentStatus = sys::IMDownloadStatus::Succeeded;
        b.outgoing.reset();
    });
    {
        sys::IMStore store(folder());
        ASSERT_EQ(store.openError(), std::nullopt);
        ASSERT_EQ(store.addMessage(*voice), sys::IMStore::Insert::Added);
        ASSERT_EQ(store.addMessage(*text("t1", "bob", 2000)), sys::IMStore::Insert::Added);
        ASSERT_EQ(store.addMessage(*text("t2", "carol", 3000)), sys::IMStore::Insert::Added);
        ASSERT_EQ(store.addMessage(*text("t3", "dave", 4000)), sys::IMStore::Insert::Added);
        EXPECT_EQ(store.addMessage(*text("t1", "bob", 9000)), sys::IMStore::Insert::Duplicate)
            << "a message is kept once";
        ASSERT_TRUE(store.markRead("bob", "t1", true));
        ASSERT_TRUE(store.removeConversations({"dave"}, false));
    }

    sys::IMStore store(folder());
    EXPECT_EQ(store.openError(), std::nullopt);
    EXPECT_EQ(store.unreadCount("bob"), 1);
    EXPECT_EQ(store.unreadCount("dave"), 1) << "a removed conversation keeps its messages";
    EXPECT_EQ(store.totalUnreadCount(), 2) << "but leaves the total";
    EXPECT_EQ(store.conversations(),
              (std::vector<sys::IMStore::Conversation>{{"bob", 0}, {"carol", 0}}));
    const auto bob = store.messagesBefore("bob", 10'000, 20);
    ASSERT_EQ(ids(bob), (std::vector<std::string>{"v1", "t1"}));
    EXPECT_EQ(bob[0]->ext(), ext);
    EXPECT_EQ(bob[0]->from(), "bob");
    const auto body = bob[0]->firstBody();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->type, sys::IMBodyType::Voice);
    EXPECT_EQ(body->duration, 3);
    EXPECT_EQ(body->localPath, (folder() / "files" / "clip.amr").string());
    EXPECT_EQ(body->attachmentStatus, sys::IMDownloadStatus::Succeeded);
    EXPECT_EQ(bob[1]->firstBody()->text, "hi");

    ASSERT_EQ(store.addMessage(*text("t4", "dave", 5000)), sys::IMStore::Insert::Added);
    EXPECT_EQ(store.conversations().size(), 3u) << "a new message brings the conversation back";
}

TEST_F(IMStoreTest, PagesGoFromNewestToOlderInTimeThenArrivalOrder) {
    sys::IMStore store(folder());
    for (int i = 0; i < 45; ++i) {
        // Pairs of messages share a time: arrival decides between them.
        ASSERT_EQ(store.addMessage(*text("m" + std::to_string(i), "bob", 1000 + i / 2)),
                  sys::IMStore::Insert::Added);
    }
    const auto newest = store.messagesBefore("bob", 1'000'000, 20);
    ASSERT_EQ(newest.size(), 20u);
    EXPECT_EQ(newest.front()->messageId(), "m25");
    EXPECT_EQ(newest.back()->messageId(), "m44");
    EXPECT_EQ(store.latestMessage("bob")->messageId(), "m44");

    const auto older = store.messagesBefore("bob", newest.front()->timestamp(), 20);
    ASSERT_EQ(older.size(), 20u);
    EXPECT_EQ(older.front()->messageId(), "m4");
    EXPECT_EQ(older.back()->messageId(), "m23") << "m24 shares m25's time, so it is not older";
    EXPECT_TRUE(store.messagesBefore("bob", 1000, 20).empty());
    EXPECT_EQ(store.latestMessage("nobody"), nullptr);

    // Paging from a message: every message once, ties in arrival order.
    std::vector<std::string> all;
    auto page = newest;
    while (!page.empty()) {
        const auto older = ids(page);
        all.insert(all.begin(), older.begin(), older.end());
        page = store.messagesBefore(*page.front(), 20);
    }
    ASSERT_EQ(all.size(), 45u);
    for (int i = 0; i < 45; ++i) EXPECT_EQ(all[i], "m" + std::to_string(i));
    EXPECT_EQ(ids(store.messagesBefore(*text("unknown", "bob", 1002), 3)),
              (std::vector<std::string>{"m1", "m2", "m3"}))
        << "a message not stored: what is older than its time";
}

TEST_F(IMStoreTest, ReadMarksAndRemovalWithMessages) {
    sys::IMStore store(folder());
    const fs::path file = store.filesFolder() / "0123456789abcdef.jpg";
    ASSERT_TRUE(sys::writeFileAtomically(file, std::string_view("jpeg")));
    sys::IMMessageBody image;
    image.type = sys::IMBodyType::Image;
    image.localPath = file.string();
    auto picture = std::make_shared<sys::IMMessage>("p1", "me", std::vector{image});
    picture->setConversationChatter("bob");
    ASSERT_EQ(store.addMessage(*picture), sys::IMStore::Insert::Added);
    ASSERT_EQ(store.addMessage(*text("t1", "bob", 1)), sys::IMStore::Insert::Added);
    ASSERT_EQ(store.addMessage(*text("t2", "carol", 1)), sys::IMStore::Insert::Added);
    EXPECT_EQ(store.totalUnreadCount(), 3);

    ASSERT_TRUE(store.markAllRead("bob", true));
    EXPECT_EQ(store.unreadCount("bob"), 0);
    ASSERT_TRUE(store.markRead("carol", "t2", true));
    EXPECT_FALSE(store.markRead("carol", "t1", true)) << "t1 is bob's";
    EXPECT_EQ(store.totalUnreadCount(), 0);

    ASSERT_TRUE(store.removeConversations({"bob", "carol"}, true));
    EXPECT_TRUE(store.conversations().empty());
    EXPECT_TRUE(store.messagesBefore("bob", 1'000'000, 20).empty());
    EXPECT_EQ(store.message("carol", "carol", "t2"), nullptr);
    EXPECT_FALSE(fs::exists(file)) << "the messages' files go with them";
}

TEST_F(IMStoreTest, ValuesNeverChangeTheStatements) {
    sys::IMStore store(folder());
    const std::string chatter = "x'); DROP TABLE messages; --";
    ASSERT_EQ(store.addMessage(*text("a'b", chatter, 1, "it's \"quoted\" %s ?")),
              sys::IMStore::Insert::Added);
    ASSERT_EQ(store.addMessage(*text("plain", "bob", 1)), sys::IMStore::Insert::Added);
    EXPECT_EQ(store.messagesBefore(chatter, 10, 5).at(0)->firstBody()->text,
              "it's \"quoted\" %s ?");
    EXPECT_EQ(store.unreadCount("bob"), 1);
    EXPECT_EQ(store.conversations().size(), 2u);
}

TEST_F(IMStoreTest, DamagedFileIsKeptAsideAndEveryReadableRowGoesIntoAFreshStore) {
    constexpr int kStored = 300;
    {
        sys::IMStore healthy(folder());
        for (int i = 0; i < kStored; ++i) {
            ASSERT_EQ(healthy.addMessage(*text("m" + std::to_string(i), i % 2 ? "bob" : "carol", i,
                                               std::string(200, 'x'))),
                      sys::IMStore::Insert::Added);
        }
    }
    const sys::Data good = *sys::readFile(databaseFile());
    ASSERT_GT(good.size(), 16u * 4096);
    struct Case {
        const char* what;
        sys::Data bytes;
        int atLeastKept;
    };
    // One page in the middle of the file, whichever table or index it belongs to.
    sys::Data overwritten = good;
    std::fill(overwritten.begin() + 12 * 4096, overwritten.begin() + 13 * 4096, 0xAB);
    const Case cases[] = {
        {"not a database", sys::Data(3000, 0x5A), 0},
        {"one page overwritten", overwritten, kStored - 4096 / 200},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder());
        fs::create_directories(folder());
        ASSERT_TRUE(sys::writeFileAtomically(databaseFile(), c.bytes));

        const sys::Log::Capture log;
        sys::IMStore store(folder());
        const auto kept = store.messagesBefore("bob", kStored, kStored).size() +
                          store.messagesBefore("carol", kStored, kStored).size();
        EXPECT_GE(static_cast<int>(kept), c.atLeastKept) << c.what;
        EXPECT_TRUE(log.contains("damaged")) << c.what;
        const auto error = store.openError();
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->code, static_cast<std::int64_t>(sys::IMErrorCode::StoreDamaged));
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(folder())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("messages.sqlite.damaged-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm")) {
                aside.push_back(entry.path());
            }
        }
        ASSERT_EQ(aside.size(), 1u) << c.what;
        EXPECT_NE(error->domain.find(aside[0].filename().string()), std::string::npos)
            << error->domain;
        EXPECT_EQ(sys::readFile(aside[0]), c.bytes) << "the damaged file is kept as it was";

        EXPECT_TRUE(store.isOpen());
        EXPECT_EQ(store.addMessage(*text("new", "dave", 1)), sys::IMStore::Insert::Added);
        EXPECT_EQ(store.unreadCount("dave"), 1) << c.what;
        EXPECT_EQ(store.conversations().size(), kept > 0 ? 3u : 1u)
            << "every conversation with a message that could be read is listed";
    }
}

TEST_F(IMStoreTest, AnIdIsTheSendersOwnWithinItsConversation) {
    sys::IMStore store(folder());
    // My message to bob, and the same id in a message bob sent me and in one from carol.
    auto mine = text("next-id", "bob", 10, "to bob");
    mine->setFrom("me");
    mine->setDeliveryState(sys::IMMessageStatus::Delivering);
    ASSERT_EQ(store.addMessage(*mine), sys::IMStore::Insert::Added);
    ASSERT_EQ(store.addMessage(*text("next-id", "bob", 11, "forged by bob")),
              sys::IMStore::Insert::Added);
    ASSERT_EQ(store.addMessage(*text("next-id", "carol", 12, "from carol")),
              sys::IMStore::Insert::Added);
    EXPECT_EQ(store.addMessage(*text("next-id", "bob", 13, "bob again")),
              sys::IMStore::Insert::Duplicate);

    mine->setDeliveryState(sys::IMMessageStatus::Delivered);
    ASSERT_TRUE(store.updateMessage(*mine));
    EXPECT_EQ(store.message("bob", "me", "next-id")->firstBody()->text, "to bob");
    EXPECT_EQ(store.message("bob", "me", "next-id")->deliveryState(),
              sys::IMMessageStatus::Delivered);
    const auto forged = store.message("bob", "bob", "next-id");
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->firstBody()->text, "forged by bob");
    EXPECT_EQ(forged->deliveryState(), sys::IMMessageStatus::Pending) << "not touched";
    EXPECT_EQ(store.message("carol", "carol", "next-id")->firstBody()->text, "from carol");
    EXPECT_TRUE(store.deliveringMessages().empty());
}

TEST_F(IMStoreTest, SummariesGiveEachListedConversationItsUnreadCountAndNewestMessages) {
    sys::IMStore store(folder());
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(store.addMessage(*text("b" + std::to_string(i), "bob", 100 + i)),
                  sys::IMStore::Insert::Added);
    }
    ASSERT_EQ(store.addMessage(*text("c1", "carol", 1)), sys::IMStore::Insert::Added);
    ASSERT_EQ(store.addMessage(*text("d1", "dave", 1)), sys::IMStore::Insert::Added);
    ASSERT_TRUE(store.markRead("bob", "b3", true));
    ASSERT_TRUE(store.markAllRead("carol", true));
    ASSERT_TRUE(store.removeConversations({"dave"}, false));

    const auto summaries = store.summaries(20);
    ASSERT_EQ(summaries.size(), 2u) << "a removed conversation is not listed";
    EXPECT_EQ(summaries[0].conversation.chatter, "bob");
    EXPECT_EQ(summaries[0].unread, 24);
    ASSERT_EQ(summaries[0].recent.size(), 20u);
    EXPECT_EQ(summaries[0].recent.front()->messageId(), "b24") << "newest first";
    EXPECT_EQ(summaries[0].recent.back()->messageId(), "b5");
    EXPECT_EQ(summaries[1].conversation.chatter, "carol");
    EXPECT_EQ(summaries[1].unread, 0);
    EXPECT_EQ(ids(summaries[1].recent), std::vector<std::string>{"c1"});
}

TEST_F(IMStoreTest, AStoreOfTheFirstVersionKeepsItsMessagesAndLearnsPerSenderIds) {
    fs::create_directories(folder());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(databaseFile().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, R"sql(
        CREATE TABLE conversations(chatter TEXT PRIMARY KEY, type INTEGER NOT NULL,
                                   removed INTEGER NOT NULL DEFAULT 0);
        CREATE TABLE messages(seq INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE,
            chatter TEXT NOT NULL, chat_type INTEGER NOT NULL, sender TEXT NOT NULL,
            receiver TEXT NOT NULL, group_sender TEXT NOT NULL, time INTEGER NOT NULL,
            is_read INTEGER NOT NULL, state INTEGER NOT NULL, encrypted INTEGER NOT NULL,
            bodies TEXT NOT NULL, ext TEXT);
        CREATE INDEX messages_by_time ON messages(chatter, time);
        INSERT INTO conversations VALUES('bob', 0, 0);
        INSERT INTO messages VALUES(1, 'x1', 'bob', 0, 'bob', 'me', '', 5, 0, 2, 0,
                                    '[{"type":1,"text":"kept"}]', NULL);
        PRAGMA user_version=1;)sql",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    sys::IMStore store(folder());
    EXPECT_EQ(store.openError(), std::nullopt);
    ASSERT_EQ(store.messagesBefore("bob", 10, 10).size(), 1u);
    EXPECT_EQ(store.messagesBefore("bob", 10, 10)[0]->firstBody()->text, "kept");
    EXPECT_EQ(store.addMessage(*text("x1", "carol", 6)), sys::IMStore::Insert::Added)
        << "the same id from another sender is another message";
    EXPECT_EQ(store.conversations().size(), 2u);
}

TEST_F(IMStoreTest, StoreOfANewerClientIsLeftAlone) {
    {
        sys::IMStore store(folder());
        ASSERT_EQ(store.addMessage(*text("t1", "bob", 1)), sys::IMStore::Insert::Added);
        store.setSchemaVersionForTesting(sys::IMStore::kSchemaVersion + 1);
    }
    sys::IMStore store(folder());
    ASSERT_TRUE(store.migrationError());
    EXPECT_EQ(store.migrationError()->code,
              static_cast<std::int64_t>(sys::IMErrorCode::StoreTooNew));
    EXPECT_FALSE(store.isOpen());
    EXPECT_NE(store.addMessage(*text("t2", "bob", 2)), sys::IMStore::Insert::Added);
    EXPECT_EQ(store.unreadCount("bob"), 0);

    const sys::IMStore again(folder());
    EXPECT_TRUE(again.migrationError()) << "the file was not rewritten";
}

}  // namespace
