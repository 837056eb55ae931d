/*
 * Drives the IM store through real SQLite files in a sandbox folder and checks what can be read
 * back. A test fills a store by its own calls or by raw SQL, closes it, perhaps alters the file's
 * bytes, then opens a second store on the same folder and compares. Where damage is involved, the
 * store hands its salvage to a queue held by the test, so the state before and after the salvage
 * can both be checked. The order matters: bytes are replaced only while no store has the file
 * open, and a journal is copied only while one does. Some salvage tests skip the store and give
 * the files straight to the salvage reader.
 */
#include "platform/kits/im/IMStore.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/foundation/File.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/im/IMErrorCode.h"
#include "platform/kits/im/IMStoreSalvage.h"
#include "testing/SandboxTest.h"

namespace {

namespace fs = std::filesystem;

// The store's folder is not made here: a store makes it when it opens, while a test that writes
// the database file itself has to create the folder first. The helpers are mostly static, so they
// share no state beyond the files on disk.
class IMStoreTest : public testing::SandboxTest {
protected:
    // The manual clock's time at the start, in milliseconds: messages of the last days.
    static constexpr std::int64_t kNow =
        static_cast<std::int64_t>(sys::ManualClock::kDefaultStart) * 1000;

    fs::path folder() const { return sandbox() / "store"; }
    fs::path databaseFile() const { return folder() / sys::IMStore::kDatabaseName; }

    // A store file an earlier version wrote: `sql` run on a new database.
    static void writeEarlierStore(const fs::path& file, const char* sql) {
        // SQLite creates a missing file but not a missing folder, and several callers have just
        // removed the whole folder.
        fs::create_directories(file.parent_path());
        sqlite3* db = nullptr;
        // A failed ASSERT leaves only this helper, not the test that called it. That is why
        // callers follow up with HasFatalFailure() before they go on.
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    // The first column of the first row `sql` answers on the store file `file`, read as a
    // number; -1 when the file cannot be opened or the query answers nothing.
    static int numberFrom(const fs::path& file, const char* sql) {
        sqlite3* db = nullptr;
        // Stays -1 when the query fails or has no row. A missing file opens as an empty database,
        // so a query on one of the store's tables fails there and gives -1 too.
        int number = -1;
        if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
            // The lambda captures nothing, because SQLite takes a plain function pointer. The
            // result goes out through the void pointer, and an SQL NULL becomes -1 like a missing
            // row.
            sqlite3_exec(
                db, sql,
                [](void* out, int, char** values, char**) {
                    *static_cast<int*>(out) = values[0] ? std::atoi(values[0]) : -1;
                    return 0;
                },
                &number, nullptr);
        }
        // Reached after a failed open too: SQLite may hand out a handle even then, and closing a
        // null one does nothing.
        sqlite3_close(db);
        return number;
    }

    // A received text message of `chatter` at `time` milliseconds.
    static std::shared_ptr<sys::IMMessage> text(const std::string& id, const std::string& chatter,
                                                std::int64_t time, std::string body = "hi") {
        // "me" is the receiver. The default body matters to the duplicate tests: two messages made
        // with the same id and no body argument have the same content, whatever their times.
        auto message = std::make_shared<sys::IMMessage>(
            id, "me", std::vector{sys::IMMessageBody::textBody(std::move(body))});
        // In a one-to-one chat the sender of a received message is also the conversation's name. A
        // test that needs a message of its own sets the sender to "me" afterwards.
        message->setFrom(chatter);
        message->setConversationChatter(chatter);
        message->setTimestamp(time);
        return message;
    }

    // Keeps the order of the input, so a comparison with a list of ids checks the paging order as
    // well as which messages came.
    static std::vector<std::string> ids(const std::vector<sys::IMMessagePtr>& messages) {
        std::vector<std::string> out;
        for (const auto& m : messages) out.push_back(m->messageId());
        return out;
    }

    // Where a store's salvage runs: held until the test runs it, so that it is plain that the
    // store answers its callers without waiting for it.
    struct Aside {
        // Salvages waiting to run, in the order the stores handed them over. Destroying the object
        // with entries left stands for a process that ended before its salvage ran.
        std::vector<std::function<void()>> salvages;
        // The runner keeps a pointer to this object, so an Aside has to outlive the stores that
        // use it and must not move. The tests declare it before the store, which makes it the
        // later of the two to be destroyed.
        sys::IMStore::SalvageRunner runner() {
            return
                [this](std::function<void()> salvage) { salvages.push_back(std::move(salvage)); };
        }
        void run() {
            // The queue is emptied before its entries run. A salvage may queue another one while
            // running, and pushing into the vector being walked would invalidate the loop; what is
            // queued meanwhile waits for the next run().
            for (auto& salvage : std::exchange(salvages, {})) salvage();
        }
    };

    // The damaged files kept aside in the store's folder.
    std::vector<fs::path> keptAside() const {
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(folder())) {
            const std::string name = entry.path().filename().string();
            // Counts one entry for a damaged database, not one for each file it consists of:
            // "messages.sqlite.damaged-1" counts, its "-wal" and "-shm" companions do not. The
            // directory's order is unspecified, so the callers use the count, or the single entry.
            if (name.starts_with("messages.sqlite.damaged-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm")) {
                aside.push_back(entry.path());
            }
        }
        return aside;
    }
};

// The first store is closed at the end of its block, so what the second one answers was read from
// disk. Between them the calls cover a nested extension, a voice body with its paths, a read mark,
// a removed conversation and a repeated id.
TEST_F(IMStoreTest, KeepsEverythingAcrossARestart) {
    // A nested dictionary, text outside ASCII and a boolean: each has to come back from the stored
    // form equal to what went in.
    const sys::Value ext = sys::Value::dictionary(
        {{"sender", sys::Value::dictionary({{"uid", "7"}, {"nickname", "小美"}})},
         {"isPlayed", true}});
    auto voice = std::make_shared<sys::IMMessage>(
        "v1", "me", std::vector{sys::IMMessageBody::voiceDataBody({1, 2}, "record", 3)});
    voice->setFrom("bob");
    voice->setConversationChatter("bob");
    voice->setTimestamp(1000);
    voice->setExt(ext);
    // Gives the body the state of a finished download. The local path lies inside the store's own
    // folder and is expected back as the same string after the restart.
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
        // Same id, sender and text but another time, 9000 instead of 2000: the time takes no part
        // in deciding what a duplicate is.
        EXPECT_EQ(store.addMessage(*text("t1", "bob", 9000)), sys::IMStore::Insert::Duplicate)
            << "a message is kept once";
        ASSERT_TRUE(store.markRead("bob", "t1", true));
        // With false the conversation leaves the list and its messages stay; with true they would
        // be deleted too.
        ASSERT_TRUE(store.removeConversations({"dave"}, false));
    }

    sys::IMStore store(folder());
    EXPECT_EQ(store.openError(), std::nullopt);
    // bob has v1 and t1, of which t1 was marked read, so 1 is left. carol and dave have one unread
    // message each, and the total is bob's 1 plus carol's 1, since dave's conversation was
    // removed.
    EXPECT_EQ(store.unreadCount("bob"), 1);
    EXPECT_EQ(store.unreadCount("dave"), 1) << "a removed conversation keeps its messages";
    EXPECT_EQ(store.totalUnreadCount(), 2) << "but leaves the total";
    EXPECT_EQ(store.conversations(),
              (std::vector<sys::IMStore::Conversation>{{"bob", 0}, {"carol", 0}}));
    // The page runs from older to newer: v1 at 1000 comes before t1 at 2000, and both lie under
    // the bound of 10,000.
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

// Checks two ways of paging. A bound given as a time leaves out every message at that very time,
// while a bound given as a message also uses the arrival order and so misses none of a group that
// shares a time.
TEST_F(IMStoreTest, PagesGoFromNewestToOlderInTimeThenArrivalOrder) {
    sys::IMStore store(folder());
    // i / 2 is an integer division: m0 and m1 are at 1000, m2 and m3 at 1001, and m44 stands alone
    // at 1022.
    for (int i = 0; i < 45; ++i) {
        // Pairs of messages share a time: arrival decides between them.
        ASSERT_EQ(store.addMessage(*text("m" + std::to_string(i), "bob", 1000 + i / 2)),
                  sys::IMStore::Insert::Added);
    }
    // The 20 newest of m0 to m44 are m25 to m44, handed over oldest first. A page is thus chosen
    // from the new end but listed in reading order.
    const auto newest = store.messagesBefore("bob", 1'000'000, 20);
    ASSERT_EQ(newest.size(), 20u);
    EXPECT_EQ(newest.front()->messageId(), "m25");
    EXPECT_EQ(newest.back()->messageId(), "m44");
    EXPECT_EQ(store.latestMessage("bob")->messageId(), "m44");

    // m25 was stored with i = 25, so its time is 1000 + 12 = 1012, which m24 has too. Older than
    // 1012 means m23 and below, and the 20 newest of those are m4 to m23.
    const auto older = store.messagesBefore("bob", newest.front()->timestamp(), 20);
    ASSERT_EQ(older.size(), 20u);
    EXPECT_EQ(older.front()->messageId(), "m4");
    EXPECT_EQ(older.back()->messageId(), "m23") << "m24 shares m25's time, so it is not older";
    // 1000 is the oldest time stored and the bound is exclusive, so nothing is left below it.
    EXPECT_TRUE(store.messagesBefore("bob", 1000, 20).empty());
    EXPECT_EQ(store.latestMessage("nobody"), nullptr);

    // Paging from a message: every message once, ties in arrival order.
    std::vector<std::string> all;
    auto page = newest;
    // Each page is put in front of what was collected, and its first message is the next bound.
    // The pages are m25 to m44, m5 to m24 and m0 to m4; the fourth is empty and ends the loop.
    // Here m24 is found, though it shares m25's time.
    while (!page.empty()) {
        const auto older = ids(page);
        all.insert(all.begin(), older.begin(), older.end());
        page = store.messagesBefore(*page.front(), 20);
    }
    ASSERT_EQ(all.size(), 45u);
    for (int i = 0; i < 45; ++i) EXPECT_EQ(all[i], "m" + std::to_string(i));
    // Only the time 1002 can be used for a message the store does not hold. Below it are m0 to m3,
    // and the newest three are m1, m2 and m3.
    EXPECT_EQ(ids(store.messagesBefore(*text("unknown", "bob", 1002), 3)),
              (std::vector<std::string>{"m1", "m2", "m3"}))
        << "a message not stored: what is older than its time";
}

// Three unread messages in two conversations are marked read in both ways, one conversation at a
// time and one message at a time, and then deleted together with the attachment of one of them.
TEST_F(IMStoreTest, ReadMarksAndRemovalWithMessages) {
    sys::IMStore store(folder());
    // Put into the store's own files folder, because the picture's body points to it there and the
    // deletion at the end is expected to take it along.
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
    // A message is named by its conversation and its id together. The id t1 exists, but not under
    // carol, so no row matches and the call answers false.
    EXPECT_FALSE(store.markRead("carol", "t1", true)) << "t1 is bob's";
    EXPECT_EQ(store.totalUnreadCount(), 0);

    // The second argument deletes the messages as well, not just the entries in the list. The
    // checks after it therefore look for the messages and for the picture's file.
    ASSERT_TRUE(store.removeConversations({"bob", "carol"}, true));
    EXPECT_TRUE(store.conversations().empty());
    EXPECT_TRUE(store.messagesBefore("bob", 1'000'000, 20).empty());
    EXPECT_EQ(store.message("carol", "carol", "t2"), nullptr);
    EXPECT_FALSE(fs::exists(file)) << "the messages' files go with them";
}

// The name and the text hold quotes, a semicolon, a percent sign and a question mark. Pasted into
// a statement, this chatter would end its string early and drop the table; handed over as values,
// they come back letter for letter.
TEST_F(IMStoreTest, ValuesNeverChangeTheStatements) {
    sys::IMStore store(folder());
    const std::string chatter = "x'); DROP TABLE messages; --";
    ASSERT_EQ(store.addMessage(*text("a'b", chatter, 1, "it's \"quoted\" %s ?")),
              sys::IMStore::Insert::Added);
    // A plain message after the odd one shows that the messages table still exists and takes rows.
    ASSERT_EQ(store.addMessage(*text("plain", "bob", 1)), sys::IMStore::Insert::Added);
    EXPECT_EQ(store.messagesBefore(chatter, 10, 5).at(0)->firstBody()->text,
              "it's \"quoted\" %s ?");
    EXPECT_EQ(store.unreadCount("bob"), 1);
    EXPECT_EQ(store.conversations().size(), 2u);
}

// Both ways of finding damage have to end alike: with a fresh store that answers at once, the
// damaged file set aside unchanged, and an error that names that file and the number of messages
// copied.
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
    // Read after the block has closed the store. SQLite moves what its write-ahead log still holds
    // into the database file when the last connection closes, so these bytes are the whole store.
    const sys::Data good = *sys::readFile(databaseFile());
    // Sixteen pages of 4096 bytes are 65,536. The file must be larger, or the 16th page
    // overwritten below would be missing or would be the last one.
    ASSERT_GT(good.size(), 16u * 4096);
    struct Case {
        const char* what;
        sys::Data bytes;
        int atLeastKept;
    };
    // One page of the messages' rows in the middle of the file (the 16th: the tables' and
    // indexes' first pages come before).
    sys::Data overwritten = good;
    // Pages count from 1, so the 16th covers the bytes from 61,440 up to, but not including,
    // 65,536.
    std::fill(overwritten.begin() + 15 * 4096, overwritten.begin() + 16 * 4096, 0xAB);
    // A row holds at least its 200 bytes of text, so a page of 4096 holds at most 4096 / 200 = 20
    // rows. With one page gone, at least 300 - 20 = 280 messages must survive; a file of 3000
    // equal bytes has none to give.
    const Case cases[] = {
        {"not a database", sys::Data(3000, 0x5A), 0},
        {"one page overwritten", overwritten, kStored - 4096 / 200},
    };
    for (const Case& c : cases) {
        // Removes the files the previous case set aside as well, so that keptAside() can expect
        // exactly one.
        fs::remove_all(folder());
        fs::create_directories(folder());
        ASSERT_TRUE(sys::writeFileAtomically(databaseFile(), c.bytes));

        // Capturing starts before the store is built, because the damage may be logged during the
        // opening.
        const sys::Log::Capture log;
        Aside aside;
        sys::IMStore store(folder(), aside.runner());
        // Whether the damage shows at opening or at the first query, the call is answered at
        // once from the fresh store; the salvage runs elsewhere.
        const auto readAll = [&] {
            // The times are 0 to 299, so the bound of 300 takes in every message of the two.
            // Asking for both conversations makes it likely that no damaged page goes unread;
            // dave's later message is not counted.
            return store.messagesBefore("bob", kStored, kStored).size() +
                   store.messagesBefore("carol", kStored, kStored).size();
        };
        // The result is not used: this call is here to meet the damage that the opening did not
        // show. The messages come back only when the queued salvage has run.
        readAll();
        EXPECT_TRUE(store.isOpen()) << c.what;
        // One damaged file gives one salvage, although readAll() puts two queries to the store.
        ASSERT_EQ(aside.salvages.size(), 1u) << c.what;
        EXPECT_TRUE(store.isSalvaging());
        aside.run();
        EXPECT_FALSE(store.isSalvaging());
        const auto kept = readAll();
        EXPECT_GE(static_cast<int>(kept), c.atLeastKept) << c.what;
        EXPECT_TRUE(log.contains("damaged")) << c.what;
        // The error stays readable while the store is open and working. It tells of the damage
        // that was dealt with, not of a store that cannot be used.
        const auto error = store.openError();
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->code, static_cast<std::int64_t>(sys::IMErrorCode::StoreDamaged));
        const auto damaged = keptAside();
        ASSERT_EQ(damaged.size(), 1u) << c.what;
        EXPECT_NE(error->domain.find(damaged[0].filename().string()), std::string::npos)
            << error->domain;
        // The count in the text must be the number of messages that can be read now, so the error
        // reports the outcome of the salvage and not an estimate made beforehand.
        EXPECT_NE(error->domain.find(std::to_string(kept) + " messages"), std::string::npos)
            << error->domain;
        EXPECT_EQ(sys::readFile(damaged[0]), c.bytes) << "the damaged file is kept as it was";

        EXPECT_TRUE(store.isOpen());
        EXPECT_EQ(store.addMessage(*text("new", "dave", 1)), sys::IMStore::Insert::Added);
        EXPECT_EQ(store.unreadCount("dave"), 1) << c.what;
        // With messages recovered the list has bob, carol and the new dave, 3 in all. With none
        // recovered it has dave alone.
        EXPECT_EQ(store.conversations().size(), kept > 0 ? 3u : 1u)
            << "every conversation with a message that could be read is listed";
    }
}

// A store of `count` messages of bob whose header is overwritten: SQLite calls it no database
// at the opening, while every row is still on its pages.
void writeDamagedStore(const fs::path& folder, int count) {
    {
        // The inner block closes the store before the bytes are read. While it is open, part of
        // the messages may still be in the write-ahead log, and changing the database file under
        // it would disturb a live connection.
        sys::IMStore healthy(folder);
        for (int i = 0; i < count; ++i) {
            auto message = std::make_shared<sys::IMMessage>(
                "m" + std::to_string(i), "me",
                std::vector{sys::IMMessageBody::textBody(std::string(200, 'x'))});
            message->setFrom("bob");
            message->setConversationChatter("bob");
            message->setTimestamp(i);
            ASSERT_EQ(healthy.addMessage(*message), sys::IMStore::Insert::Added);
        }
    }
    const fs::path file = folder / sys::IMStore::kDatabaseName;
    sys::Data bytes = *sys::readFile(file);
    // The first 16 bytes of a SQLite file are its fixed identifying text. The rest of the header
    // and the pages that follow are left as they were.
    std::fill(bytes.begin(), bytes.begin() + 16, 0x5A);
    ASSERT_TRUE(sys::writeFileAtomically(file, bytes));
}

// Each fault is set up after the fresh store exists and before the salvage runs, then lifted. The
// first store must report that the copy is still to be made, and a second opening must queue it
// again and finish it.
TEST_F(IMStoreTest, ASalvageThatCannotWriteSaysSoAndTheNextOpeningFinishesIt) {
    constexpr int kStored = 300;
    // Another connection holds the fresh store's write lock; then the file may grow no more.
    struct Fault {
        const char* name;
        // Called once the store is open, since both causes need the fresh store's file or its
        // journal to be there. The function it returns has to be called before the next opening.
        std::function<std::function<void()>()> cause;  // answers how to end it
    };
    const std::vector<Fault> faults = {
        {"the store is locked",
         [&] {
             // The handle lives in a shared pointer, because the function that ends the fault runs
             // after this lambda has returned and still has to close the connection.
             auto db = std::make_shared<sqlite3*>(nullptr);
             EXPECT_EQ(sqlite3_open(databaseFile().c_str(), db.get()), SQLITE_OK);
             // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write.
             // Closing the connection rolls the transaction back and gives the lock up.
             EXPECT_EQ(sqlite3_exec(*db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
             return [db] { sqlite3_close(*db); };
         }},
        {"the commit cannot be written",
         [&] {
             // The batch's pages reach the journal at the commit, past this size.
             rlimit before{};
             getrlimit(RLIMIT_FSIZE, &before);
             // A write beyond the file size limit raises SIGXFSZ, which by default ends the
             // process. Ignored, the write fails with an error instead, which is what the store is
             // to deal with.
             signal(SIGXFSZ, SIG_IGN);
             const auto journal = fs::file_size(databaseFile().string() + "-wal");
             rlimit limited = before;
             // One log frame is a 24-byte header and a page, 4120 bytes for a page of 4096. With
             // 4096 bytes of room, not one whole frame can be appended. Only the soft limit is
             // lowered, so an ordinary user can raise it again.
             limited.rlim_cur = journal + 4096;
             EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
             // The old limit is captured by value, as the local variable is gone when this runs.
             // The limit counts for the whole process, so later tests depend on its being put
             // back.
             return [before] {
                 setrlimit(RLIMIT_FSIZE, &before);
                 signal(SIGXFSZ, SIG_DFL);
             };
         }},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        fs::remove_all(folder());
        writeDamagedStore(folder(), kStored);
        {
            Aside aside;
            sys::IMStore store(folder(), aside.runner());
            ASSERT_EQ(aside.salvages.size(), 1u);
            // The order is fixed: the store is already open, the fault covers just the run of the
            // salvage, and it ends before the store is asked anything.
            const auto end = fault.cause();
            aside.run();
            end();
            EXPECT_FALSE(store.isSalvaging());
            ASSERT_TRUE(store.openError());
            EXPECT_NE(store.openError()->domain.find("copied when the store is next opened"),
                      std::string::npos)
                << store.openError()->domain;
            // A salvage that failed leaves no part of its rows behind, so that the next attempt
            // starts from a clear state.
            EXPECT_EQ(store.messageCount("bob"), 0);
        }
        Aside aside;
        // A new store with a new queue knows of the unfinished salvage only from what is on disk.
        sys::IMStore store(folder(), aside.runner());
        ASSERT_EQ(aside.salvages.size(), 1u) << "the salvage is still owed";
        aside.run();
        EXPECT_EQ(store.messageCount("bob"), kStored);
        ASSERT_TRUE(store.openError());
        EXPECT_NE(store.openError()->domain.find(std::to_string(kStored) + " messages"),
                  std::string::npos)
            << store.openError()->domain;
    }
}

// A database and its journal belong together: moving one without the other would lose the commits
// that are only in the journal. When the journal cannot be moved, the store must stay closed and
// leave both files byte for byte, then finish the move once the way is free.
TEST_F(IMStoreTest, ADamagedStoreThatCannotBeMovedAsideWholeStaysAsItWasUntilItCan) {
    constexpr int kStored = 300;
    const fs::path journal = databaseFile().string() + "-wal";
    // A rebuild was cut short before it moved anything: its note names the file to move the
    // damaged store to, whose messages are still in its journal.
    sys::Data database;
    sys::Data written;
    {
        sys::IMStore store(folder());
        for (int i = 0; i < kStored; ++i) {
            ASSERT_EQ(store.addMessage(*text("m" + std::to_string(i), "bob", i)),
                      sys::IMStore::Insert::Added);
        }
        // Both files are read while the store is open, because closing the last connection would
        // move the log's content into the database and remove the log.
        database = *sys::readFile(databaseFile());
        written = *sys::readFile(journal);
    }
    // Written after the block has closed its store, so that the closing does not overwrite the
    // pair. The files now look as they did in mid-use.
    ASSERT_TRUE(sys::writeFileAtomically(databaseFile(), database));
    ASSERT_TRUE(sys::writeFileAtomically(journal, written));
    // The note holds the name of the target file, ended by a line break. The opening takes the
    // target from here instead of choosing a new name.
    ASSERT_TRUE(sys::writeFileAtomically(folder() / "messages.sqlite.salvage",
                                         std::string("messages.sqlite.damaged-1\n")));
    // Where the journal is to go, something is in the way.
    const fs::path blocked = folder() / "messages.sqlite.damaged-1-wal";
    // A directory with something in it: a file cannot be renamed over a directory, and one that is
    // not empty cannot be removed by a plain delete either.
    fs::create_directories(blocked / "in the way");
    {
        Aside aside;
        sys::IMStore store(folder(), aside.runner());
        // The store stays closed with StoreFailed, not StoreDamaged, and no salvage is queued.
        // Opening a fresh database here would put it next to a journal that belongs to the old
        // one.
        EXPECT_FALSE(store.isOpen());
        ASSERT_TRUE(store.openError());
        EXPECT_EQ(store.openError()->code,
                  static_cast<std::int64_t>(sys::IMErrorCode::StoreFailed));
        EXPECT_TRUE(aside.salvages.empty());
        EXPECT_EQ(sys::readFile(databaseFile()), database) << "nothing started over it";
        EXPECT_EQ(sys::readFile(journal), written) << "nor beside its journal";
        // keptAside() does not count the obstacle, whose name ends in "-wal", so an empty answer
        // means that the database was not moved on its own.
        EXPECT_TRUE(keptAside().empty());
    }
    fs::remove_all(blocked);
    Aside aside;
    // The obstacle is gone and the note is still there, so the same opening now succeeds and the
    // messages come back from the files moved aside.
    sys::IMStore store(folder(), aside.runner());
    EXPECT_TRUE(store.isOpen());
    aside.run();
    EXPECT_EQ(store.messageCount("bob"), kStored);
}

// The process ends (SIGKILL) at each step of a rebuild and its salvage in turn, from the note
// written before anything moves to the salvage's last commit: whichever it was, the next
// opening ends with every row the damaged file still holds, listed as after a salvage that was
// never stopped.
TEST_F(IMStoreTest, ASalvageCutShortAtAnyStepIsFinishedByTheNextOpening) {
    // Two batches of the salvage.
    constexpr int kStored = 2100;
    // Filled in after the rows are stored and used to work out which bytes to overwrite.
    int root = 0;  // the messages table's root page
    {
        // Makes the schema and leaves carol with a stored message but no entry in the list. The
        // salvage must bring m0 back without listing carol again.
        sys::IMStore healthy(folder());
        ASSERT_EQ(healthy.addMessage(*text("m0", "carol", 0)), sys::IMStore::Insert::Added);
        ASSERT_TRUE(healthy.removeConversations({"carol"}, false));
    }
    {
        // In one commit: a durable commit per message would make the set-up the test's cost.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(databaseFile().c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        // Starts at 1 since m0 is already stored, which makes 2100 messages in all. The insert
        // names its columns, so those it leaves out stay NULL, as in rows stored without them.
        for (int i = 1; i < kStored; ++i) {
            const std::string insert =
                "INSERT INTO messages(id, chatter, chat_type, sender, receiver, group_sender, "
                "time, is_read, state, encrypted, bodies, ext) VALUES('m" +
                std::to_string(i) + "', 'bob', 0, 'bob', 'me', '', " + std::to_string(i) +
                ", 0, 2, 0, '[{\"type\":\"txt\",\"msg\":\"hi\"}]', NULL)";
            ASSERT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        // Raw inserts do not go through addMessage(), so bob's entry in the list has to be written
        // by hand; the last number says that it is not removed.
        sqlite3_exec(db, "INSERT INTO conversations VALUES('bob', 0, 0); COMMIT", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
        root = numberFrom(databaseFile(),
                          "SELECT rootpage FROM sqlite_master WHERE name = 'messages'");
    }
    // Page 1 holds the header and the schema, and damage there would show at opening, not at a
    // query. This also stops the test when numberFrom() answered -1.
    ASSERT_GT(root, 1);
    const sys::Data good = *sys::readFile(databaseFile());
    sys::Data magic = good;
    std::fill_n(magic.begin(), 16, 'X');
    sys::Data overwritten = good;
    // Page numbers start at 1, so page n begins at (n - 1) * 4096. In a table this large the root
    // only points to other pages; the rows are on the leaves, which stay whole.
    std::fill_n(overwritten.begin() + (root - 1) * 4096, 4096, 0xAB);
    struct Case {
        const char* what;
        sys::Data bytes;
    };
    const Case cases[] = {
        {"found at opening (no journal to move)", magic},
        {"found by a query (the table's root page overwritten)", overwritten},
    };
    // Starts each round from the same single file: an earlier round's note, journals, fresh store
    // and files set aside are all removed.
    const auto reset = [&](const sys::Data& bytes) {
        fs::remove_all(folder());
        fs::create_directories(folder());
        ASSERT_TRUE(sys::writeFileAtomically(databaseFile(), bytes));
    };
    // Every query that meets the damage finds it.
    const auto stored = [](sys::IMStore& store) {
        // Asking for both conversations serves two ends: it collects the ids for comparison, and
        // it runs the queries that come upon the overwritten root page.
        std::set<std::string> found;
        for (const char* chatter : {"bob", "carol"}) {
            for (const auto& m : store.messagesBefore(chatter, INT64_MAX, kStored)) {
                found.insert(m->messageId());
            }
        }
        return found;
    };
    const auto listed = [](sys::IMStore& store) {
        std::vector<std::string> chatters;
        for (const auto& c : store.conversations()) chatters.push_back(c.chatter);
        return chatters;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset(c.bytes);
        std::set<std::string> readable;
        std::vector<std::string> conversations;
        {
            // An undisturbed run sets the standard that the interrupted ones are held to, so the
            // test need not know which rows of each damaged file can be read.
            Aside aside;
            sys::IMStore store(folder(), aside.runner());
            stored(store);
            aside.run();
            readable = stored(store);
            conversations = listed(store);
        }
        // 2100 * 9 / 10 is 1890. Without this floor, a salvage that recovered nothing would make
        // all later comparisons hold between empty sets.
        ASSERT_GT(readable.size(), kStored * 9u / 10);
        ASSERT_EQ(conversations, std::vector<std::string>{"bob"});

        int stops = 0;
        // Has no upper bound: the step to stop at rises by one each round, until the child gets
        // through without reaching it.
        for (int stopAt = 1;; ++stopAt) {
            reset(c.bytes);
            // The stop has to happen in a process of its own. SIGKILL allows no destructor and no
            // orderly closing of the database, so the files stay as they were at that moment.
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                int steps = 0;
                Aside aside;
                sys::IMStore store(folder(), aside.runner(), [&] {
                    // The store calls this hook at each step of the rebuild and the salvage. The
                    // child makes the same calls as the undisturbed run, so stopAt = 1 is the
                    // first step, 2 the second, and so on.
                    if (++steps == stopAt) ::kill(::getpid(), SIGKILL);
                });
                stored(store);
                aside.run();
                // Leaves without running destructors or the test framework's teardown, which in
                // the child would act on the sandbox that the parent still uses.
                std::_Exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            const bool stopped = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            // Either the intended kill or an exit with 0. Any other end of the child, such as a
            // crash, is a failure and not a step reached.
            ASSERT_TRUE(stopped || (WIFEXITED(status) && WEXITSTATUS(status) == 0));

            Aside aside;
            sys::IMStore store(folder(), aside.runner());
            // Must come before the queue is looked at: when nothing on disk tells of the damage
            // yet, it takes a query to find it and queue the salvage.
            stored(store);
            // False when the salvage was already complete on disk, for instance in the last round.
            // This opening then found no damage to report, so the error text is not checked.
            const bool resumed = !aside.salvages.empty();
            aside.run();
            EXPECT_EQ(stored(store), readable) << "stopped at step " << stopAt;
            EXPECT_EQ(listed(store), conversations) << "stopped at step " << stopAt;
            EXPECT_FALSE(store.isSalvaging());
            // One file set aside, whatever the step: a rebuild that is taken up again goes on with
            // the same file and does not move a second one.
            EXPECT_EQ(keptAside().size(), 1u) << "stopped at step " << stopAt;
            EXPECT_FALSE(fs::exists(folder() / "messages.sqlite.salvage"));
            if (resumed) {
                ASSERT_TRUE(store.openError());
                EXPECT_NE(
                    store.openError()->domain.find(std::to_string(readable.size()) + " messages"),
                    std::string::npos)
                    << "the count takes in what was kept before the stop: "
                    << store.openError()->domain;
            }
            // Comes after the checks, so the round in which the child ran to its end is verified
            // as well.
            if (!stopped) break;
            ++stops;
        }
        // The note, the move, the fresh store and its list, the note's removal, and two batches
        // written and committed.
        EXPECT_GE(stops, 8);
    }
}

// The store is damaged again before its salvage ended (the process ended in between): the
// salvage it owed is read from the damaged store's own list and done as well.
TEST_F(IMStoreTest, ASalvageOwedByAStoreDamagedInTurnIsStillDone) {
    // The ids from before the first damage and from between the two. All of them must be found at
    // the end.
    std::set<std::string> written;
    {
        sys::IMStore healthy(folder());
        for (int i = 0; i < 30; ++i) {
            ASSERT_EQ(healthy.addMessage(*text("a" + std::to_string(i), "bob", i)),
                      sys::IMStore::Insert::Added);
            written.insert("a" + std::to_string(i));
        }
    }
    // Needs the store closed, as it reads the file, changes the identifying bytes and replaces it.
    // The tables' content, the list of owed salvages included, is left alone.
    const auto damage = [&] {
        sys::Data bytes = *sys::readFile(databaseFile());
        std::fill_n(bytes.begin(), 16, 'X');
        ASSERT_TRUE(sys::writeFileAtomically(databaseFile(), bytes));
    };
    damage();
    {
        Aside never;  // the process ends before the salvage runs
        sys::IMStore store(folder(), never.runner());
        ASSERT_EQ(never.salvages.size(), 1u);
        // The fresh store takes new messages while a salvage is owed. b0 therefore exists only
        // there, and the a messages only in the file set aside first.
        ASSERT_EQ(store.addMessage(*text("b0", "carol", 100)), sys::IMStore::Insert::Added);
        written.insert("b0");
    }
    // Now the fresh store itself is damaged, and with it the table that says the first salvage is
    // still owed.
    damage();

    Aside aside;
    sys::IMStore store(folder(), aside.runner());
    // A salvage may start another.
    for (int rounds = 0; !aside.salvages.empty() && rounds < 4; ++rounds) aside.run();
    std::set<std::string> found;
    for (const char* chatter : {"bob", "carol"}) {
        for (const auto& m : store.messagesBefore(chatter, INT64_MAX, 100)) {
            found.insert(m->messageId());
        }
    }
    EXPECT_EQ(found, written);
    EXPECT_FALSE(store.isSalvaging());
    // One file for each damage, since finishing a salvage does not delete the file it read from.
    EXPECT_EQ(keptAside().size(), 2u);
}

// A store of 10,000 messages written in one transaction (sequence numbers 1 to 10,000, id
// "m<seq>"), some with long texts that continue on overflow pages, some without an extension.
// Each text fills some 300 bytes, so that the messages table has the shape of a large store's
// (about a thousand leaf pages under a root and two more interior pages) with a quarter of the
// rows to salvage and read back.
class IMStoreSalvageTest : public IMStoreTest {
protected:
    static constexpr int kStored = 10'000;

    // Depends on the sequence number alone, so a test can work out the expected text again without
    // keeping it. Every 997th message gets 3000 more characters of three bytes each in UTF-8, 9000
    // bytes, far more than a page of 4096 holds.
    static std::string bodyOf(int seq) {
        std::string text = "第" + std::to_string(seq) + "条" + std::string(300, '~');
        if (seq % 997 == 0) {
            for (int i = 0; i < 3000; ++i) text += "长";
        }
        return sys::Json::encode(
            sys::Value::array({sys::IMMessageBody::textBody(text).wireRecord()}));
    }

    void SetUp() override {
        // First, because folder() lies in the sandbox that the base class prepares.
        IMStoreTest::SetUp();
        // A temporary that makes the schema and is destroyed at the end of the statement, so the
        // store is closed before the raw connection opens the file.
        sys::IMStore{folder()};
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(databaseFile().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        // The sequence number is given explicitly and is the table's integer primary key, so it is
        // also the row's key in the b-tree. The tests rely on this to tell which rows lie on which
        // page.
        sqlite3_prepare_v2(db,
                           "INSERT INTO messages(seq, id, chatter, chat_type, sender, receiver, "
                           "group_sender, time, is_read, state, encrypted, bodies, ext) "
                           "VALUES(?, ?, ?, 0, ?, 'me', '', ?, ?, 2, 0, ?, ?)",
                           -1, &insert, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int seq = 1; seq <= kStored; ++seq) {
            // Each multiple of 3 goes to carol: 3333 of the 10,000 messages, which leaves 6667 for
            // bob.
            const std::string chatter = seq % 3 ? "bob" : "carol";
            const std::string id = "m" + std::to_string(seq);
            const std::string bodies = bodyOf(seq);
            sqlite3_bind_int64(insert, 1, seq);
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on a
            // string that ends with the loop's pass.
            sqlite3_bind_text(insert, 2, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, chatter.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, chatter.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 5, 1'700'000'000'000 + seq);
            // The sixth value is the read mark: odd numbers are read, even ones unread.
            sqlite3_bind_int64(insert, 6, seq % 2);
            sqlite3_bind_text(insert, 7, bodies.c_str(), -1, SQLITE_TRANSIENT);
            // Each multiple of 5 has no extension, for example m15; the others share the same one.
            if (seq % 5) {
                sqlite3_bind_text(insert, 8, R"({"sender":{"uid":"7"}})", -1, SQLITE_STATIC);
            } else {
                sqlite3_bind_null(insert, 8);
            }
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
            // A statement has to be reset before it can be bound and run again. The eight values
            // are all bound anew in each pass, so nothing is carried over from the row before.
            sqlite3_reset(insert);
        }
        // carol is marked as removed although she has messages, and dave is listed without having
        // one. The checkpoint then moves everything from the log into the database file, so that
        // the file alone is complete.
        sqlite3_exec(db,
                     "INSERT INTO conversations VALUES('bob', 0, 0), ('carol', 0, 1), "
                     "('dave', 0, 0); COMMIT; PRAGMA wal_checkpoint(TRUNCATE)",
                     nullptr, nullptr, nullptr);
        sqlite3_finalize(insert);
        // Where the messages table's pages are, as SQLite's own page statistics tell.
        sqlite3_stmt* pages = nullptr;
        // Sorting by path gives the order of the tree: the root comes before its children and the
        // leaves follow in key order. Were dbstat not available, both lists would stay empty and
        // the size checks of the test would fail.
        sqlite3_prepare_v2(db,
                           "SELECT pageno, pagetype, ncell FROM dbstat WHERE name = 'messages' "
                           "ORDER BY path",
                           -1, &pages, nullptr);
        while (sqlite3_step(pages) == SQLITE_ROW) {
            const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(pages, 1));
            const int page = sqlite3_column_int(pages, 0);
            // Overflow pages have a type of their own and get into neither list. On a leaf of a
            // table the number of cells is the number of rows.
            if (type == "leaf") leaves.push_back({page, sqlite3_column_int(pages, 2)});
            if (type == "internal") internals.push_back(page);
        }
        sqlite3_finalize(pages);
        sqlite3_close(db);
        // Kept in memory after the connection is closed. Each kind of damage is applied to a copy
        // of these bytes.
        healthy = *sys::readFile(databaseFile());
    }

    // The store's messages of both conversations, by id.
    static std::set<std::string> storedIds(sys::IMStore& store) {
        // The limit is the number of all messages, so neither conversation can be cut short by it.
        std::set<std::string> found;
        for (const char* chatter : {"bob", "carol"}) {
            for (const auto& m : store.messagesBefore(chatter, INT64_MAX, kStored)) {
                found.insert(m->messageId());
            }
        }
        return found;
    }

    // page is SQLite's number, counted from 1; rows is how many messages that page holds.
    struct Leaf {
        int page;
        int rows;
    };
    // In row order: leaf k holds the rows after those of leaves 0 to k - 1.
    std::vector<Leaf> leaves;
    // The root comes first and the last interior page last, following the order of the query that
    // fills it.
    std::vector<int> internals;
    sys::Data healthy;
};

// Damages a copy of the same file in six ways and works out in advance which messages may be
// missing. For five of them that is none, since the header, page 1 and the interior pages hold no
// message row.
TEST_F(IMStoreSalvageTest, EveryRowOnAnIntactLeafPageSurvivesEachKindOfDamage) {
    ASSERT_GT(leaves.size(), 100u);
    // At least two are needed, so that the root and the last interior page are different pages and
    // make different cases.
    ASSERT_GT(internals.size(), 1u);
    constexpr std::size_t kPage = 4096;
    // Takes the bytes by value, so the caller's healthy copy stays whole. Page 1 starts at offset
    // 0, and a page of zeros has no valid b-tree page type.
    auto zeroPage = [&](sys::Data bytes, int page) {
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>((page - 1) * kPage), kPage, 0);
        return bytes;
    };
    sys::Data magic = healthy;
    std::fill_n(magic.begin(), 16, 'X');
    sys::Data pageSize = healthy;
    // Bytes 16 and 17 hold the page size, high byte first. 0x1234 is 4660, which is no power of
    // two and so no page size SQLite accepts.
    pageSize[16] = 0x12;
    pageSize[17] = 0x34;
    // A leaf in the middle: the rows after it must all come back.
    const std::size_t middle = leaves.size() / 2;
    int before = 0;
    // Adds up the rows on the leaves before the middle one. If that came to 4800 and the middle
    // leaf held 10 rows, the messages 4801 to 4810 would be the ones to lose.
    for (std::size_t i = 0; i < middle; ++i) before += leaves[i].rows;
    struct Case {
        const char* what;
        sys::Data bytes;
        // The sequence numbers expected to be missing afterwards. Both directions are checked:
        // nothing else may be lost, and none of these may turn up.
        std::set<int> lost;  // sequence numbers
    };
    std::set<int> onMiddleLeaf;
    // Works because the numbers run from 1 without a gap and the leaves are in key order, so a
    // count of rows is also a sequence number.
    for (int seq = before + 1; seq <= before + leaves[middle].rows; ++seq) onMiddleLeaf.insert(seq);
    const Case cases[] = {
        {"header magic", magic, {}},
        {"page-size field", pageSize, {}},
        {"page 1 zeroed", zeroPage(healthy, 1), {}},
        {"the table's root page zeroed", zeroPage(healthy, internals.front()), {}},
        {"an internal page zeroed", zeroPage(healthy, internals.back()), {}},
        {"a leaf page zeroed", zeroPage(healthy, leaves[middle].page), onMiddleLeaf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder());
        fs::create_directories(folder());
        ASSERT_TRUE(sys::writeFileAtomically(databaseFile(), c.bytes));
        Aside aside;
        sys::IMStore store(folder(), aside.runner());
        // Damage to an interior page or a leaf may show only when a query gets there. The answer
        // is dropped, as the salvage has not run yet.
        storedIds(store);
        ASSERT_EQ(aside.salvages.size(), 1u) << "SQLite found the damage";
        aside.run();

        const auto found = storedIds(store);
        EXPECT_EQ(found.size(), kStored - c.lost.size());
        for (int seq = 1; seq <= kStored; ++seq) {
            // The two sides are equal exactly when something is wrong: found though expected lost,
            // or missing though expected kept. The loop stops at the first such message, so one
            // fault does not print thousands of lines.
            if (found.contains("m" + std::to_string(seq)) == c.lost.contains(seq)) {
                ADD_FAILURE() << "m" << seq << (c.lost.contains(seq) ? " came back" : " is lost");
                break;
            }
        }
        // 997 is the first number with a long text. It leaves 1 when divided by 3, so the message
        // is bob's.
        const auto longText = store.message("bob", "bob", "m997");
        ASSERT_TRUE(longText);
        EXPECT_EQ(sys::Json::encode(sys::Value::array({longText->firstBody()->wireRecord()})),
                  bodyOf(997))
            << "a text continued on overflow pages comes back whole";
        // 15 is a multiple of 3 and of 5: carol's, and stored without an extension. It must come
        // back with an empty value, while m1 keeps its nested one.
        EXPECT_EQ(store.message("carol", "carol", "m15")->ext(), sys::Value());
        EXPECT_EQ(store.message("bob", "bob", "m1")->ext()["sender"]["uid"].asString(), "7");
        // Unread are the even numbers, and bob's are those not divisible by 3. With nothing lost
        // that is 5000 - 1666 = 3334; counting over the ids found makes the check fit the case
        // with lost rows too.
        EXPECT_EQ(store.unreadCount("bob"),
                  std::count_if(found.begin(), found.end(), [](const std::string& id) {
                      const int seq = std::stoi(id.substr(1));
                      return seq % 3 != 0 && seq % 2 == 0;
                  }));
        // The list has to come from the conversations table and not just from the messages: dave
        // has none and is listed, carol has thousands and is not.
        std::vector<std::string> listed;
        for (const auto& conversation : store.conversations())
            listed.push_back(conversation.chatter);
        EXPECT_EQ(listed, (std::vector<std::string>{"bob", "dave"}))
            << "carol's conversation was removed from the list before";
        EXPECT_EQ(keptAside().size(), 1u);
    }
}

// Checks the reader alone, on a database whose first page is gone and whose newest rows are in the
// log. A page may exist both in the file and in the log, and its rows must still appear once.
TEST_F(IMStoreSalvageTest, RowsOnlyInTheJournalAreReadToo) {
    const fs::path crashed = sandbox() / "crashed" / sys::IMStore::kDatabaseName;
    {
        sys::IMStore store(folder());
        for (int i = 0; i < 50; ++i) {
            ASSERT_EQ(
                store.addMessage(*text("new" + std::to_string(i), "bob", 1'800'000'000'000 + i)),
                sys::IMStore::Insert::Added);
        }
        // The file and its journal as a crash leaves them.
        fs::create_directories(crashed.parent_path());
        // Copied while the store is open. After an orderly closing the log would be gone and its
        // rows would be in the database file.
        fs::copy_file(databaseFile(), crashed);
        fs::copy_file(databaseFile().string() + "-wal", crashed.string() + "-wal");
    }
    sys::Data file = *sys::readFile(crashed);
    // Clears page 1 and with it the field for the page size, so the reader has to learn the 4096
    // from somewhere else.
    std::fill_n(file.begin(), 4096, 0);
    ASSERT_TRUE(sys::writeFileAtomically(crashed, file));

    const auto saved = sys::SalvagedStore::read(crashed);
    EXPECT_EQ(saved.pageSize, 4096u);
    // The 10,000 prepared messages plus the 50 new ones, which were numbered on from 10,001 to
    // 10,050.
    ASSERT_EQ(saved.messages.size(), kStored + 50u);
    EXPECT_EQ(saved.messages.back().id, "new49");
    EXPECT_EQ(saved.messages.back().seq, kStored + 50);
    for (std::size_t i = 1; i < saved.messages.size(); ++i) {
        // Strictly less: a row taken from both the old and the new version of its page would give
        // two equal numbers and fail here.
        ASSERT_LT(saved.messages[i - 1].seq, saved.messages[i].seq) << "in arrival order, once";
    }
}

// The write-ahead log with `offset` added to every frame's page number, its checksum chain
// made good again: frames that check out and name pages far past the file's end.
sys::Data renumberedLog(sys::Data wal, std::uint32_t offset) {
    // Reads four bytes in either order. With big set, the first byte is shifted by 24 and the last
    // by 0; otherwise it is the other way round.
    auto get = [&](std::size_t at, bool big) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v |= static_cast<std::uint32_t>(wal[at + static_cast<std::size_t>(i)])
                 << (big ? 8 * (3 - i) : 8 * i);
        }
        return v;
    };
    // Writes the high byte first, the order of the number fields in the log: 0x01020304 becomes
    // the bytes 1, 2, 3, 4.
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wal[at + static_cast<std::size_t>(i)] = v >> (8 * (3 - i)) & 0xFF;
    };
    // The lowest bit of the log's magic number tells in which byte order the checksum reads its
    // words. The other fields of the log are big-endian in both cases.
    const bool bigWords = wal[3] & 1;
    const std::size_t pageSize = get(8, true);
    // The two running sums are not reset between frames. Each frame's checksum continues from the
    // one before, so changing one page number makes it necessary to compute all that follow again.
    std::uint32_t s0 = 0;
    std::uint32_t s1 = 0;
    // Takes two words at a time, and the second sum already uses the new value of the first: from
    // 0 and 0, the words 1 and 2 give s0 = 1 and s1 = 2 + 1 = 3. Overflow wraps around, as the
    // format requires.
    auto sum = [&](std::size_t at, std::size_t size) {
        for (std::size_t i = at; i < at + size; i += 8) {
            s0 += get(i, bigWords) + s1;
            s1 += get(i + 4, bigWords) + s0;
        }
    };
    // The header itself does not change and its stored checksum still holds. Its first 24 bytes
    // are summed because the first frame's checksum starts from that result.
    sum(0, 24);
    // The header takes 32 bytes and a frame 24 plus the page. With pages of 4096 bytes the frames
    // begin at 32, 4152, 8272 and so on, and an incomplete frame at the end is left alone.
    for (std::size_t at = 32; at + 24 + pageSize <= wal.size(); at += 24 + pageSize) {
        // Has to come before the sums, as the page number is part of what they cover.
        put(at, get(at, true) + offset);
        // Of the frame's header only the first 8 bytes are summed, the page number and the size
        // after a commit. The salts behind them are left out, and so are the two checksum fields
        // written below.
        sum(at, 8);
        sum(at + 24, pageSize);
        put(at + 16, s0);
        put(at + 20, s1);
    }
    return wal;
}

TEST_F(IMStoreTest, AJournalsPageNumbersCostNoMoreThanTheJournalItself) {
    const fs::path crashed = sandbox() / "crashed" / sys::IMStore::kDatabaseName;
    std::set<std::string> written;
    {
        sys::IMStore store(folder());
        for (int i = 0; i < 40; ++i) {
            const std::string id = "j" + std::to_string(i);
            ASSERT_EQ(store.addMessage(*text(id, "bob", i)), sys::IMStore::Insert::Added);
            written.insert(id);
        }
        fs::create_directories(crashed.parent_path());
        fs::copy_file(databaseFile(), crashed);
        fs::copy_file(databaseFile().string() + "-wal", crashed.string() + "-wal");
    }
    // Only the log tells, and its frames name pages around number 4,000,000,000: a reader
    // that sized its page table by them would ask for tens of gigabytes.
    const sys::Data wal = *sys::readFile(crashed.string() + "-wal");
    // 0xEE000000 is 3,992,977,408. Added to small page numbers it stays under the 32-bit limit of
    // 4,294,967,296, so no number wraps around to a small one.
    ASSERT_TRUE(
        sys::writeFileAtomically(crashed.string() + "-wal", renumberedLog(wal, 0xEE000000)));
    // The database file keeps its size but holds nothing except zeros, so the rows found below can
    // only come from the log.
    ASSERT_TRUE(sys::writeFileAtomically(crashed, sys::Data(sys::readFile(crashed)->size(), 0)));

    const auto saved = sys::SalvagedStore::read(crashed);
    std::set<std::string> found;
    for (const auto& m : saved.messages) found.insert(m.id);
    EXPECT_EQ(found, written) << "the log's pages are read whatever their numbers";
}

// Stores the same id three times under different senders or conversations. The key is made of the
// conversation, the sender and the id, so each is a message of its own and an update of one must
// not reach the others.
TEST_F(IMStoreTest, AnIdIsTheSendersOwnWithinItsConversation) {
    sys::IMStore store(folder());
    // My message to bob, and the same id in a message bob sent me and in one from carol.
    auto mine = text("next-id", "bob", 10, "to bob");
    // text() makes bob the sender; this turns the message into one sent by the user within bob's
    // conversation.
    mine->setFrom("me");
    mine->setDeliveryState(sys::IMMessageStatus::Delivering);
    ASSERT_EQ(store.addMessage(*mine), sys::IMStore::Insert::Added);
    ASSERT_EQ(store.addMessage(*text("next-id", "bob", 11, "forged by bob")),
              sys::IMStore::Insert::Added);
    ASSERT_EQ(store.addMessage(*text("next-id", "carol", 12, "from carol")),
              sys::IMStore::Insert::Added);
    // The fourth has the conversation, sender, id and text of the second, and differs only in its
    // time.
    EXPECT_EQ(store.addMessage(*text("next-id", "bob", 13, "forged by bob")),
              sys::IMStore::Insert::Duplicate);

    mine->setDeliveryState(sys::IMMessageStatus::Delivered);
    // Must change the row (bob, me, next-id) and not (bob, bob, next-id). A search by conversation
    // and id alone would find both.
    ASSERT_TRUE(store.updateMessage(*mine));
    EXPECT_EQ(store.message("bob", "me", "next-id")->firstBody()->text, "to bob");
    EXPECT_EQ(store.message("bob", "me", "next-id")->deliveryState(),
              sys::IMMessageStatus::Delivered);
    const auto forged = store.message("bob", "bob", "next-id");
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->firstBody()->text, "forged by bob");
    EXPECT_EQ(forged->deliveryState(), sys::IMMessageStatus::Pending) << "not touched";
    EXPECT_EQ(store.message("carol", "carol", "next-id")->firstBody()->text, "from carol");
    // The user's message was the one stored as Delivering, and the update has moved it on.
    EXPECT_TRUE(store.deliveringMessages().empty());
}

// A known id is a Duplicate when the content is the same and a Clash when it is not. The cases
// show what counts as content: text, extension and encryption do, while the time does not.
TEST_F(IMStoreTest, OnlyTheSameContentUnderAKnownIdIsADuplicate) {
    sys::IMStore store(folder());
    auto first = text("1", "bob", 10, "hello");
    first->setExt(sys::Value::dictionary({{"n", 1}}));
    ASSERT_EQ(store.addMessage(*first), sys::IMStore::Insert::Added);
    // What was read or played here since changes nothing.
    first->setIsRead(true);
    first->setExt(sys::Value::dictionary({{"n", 1}, {"isPlayed", true}}));
    ASSERT_TRUE(store.updateMessage(*first));

    struct Case {
        const char* name;
        std::function<void(sys::IMMessage&)> change;
        sys::IMStore::Insert expected;
    };
    const std::vector<Case> cases = {
        {"sent again later", [](sys::IMMessage& m) { m.setTimestamp(99); },
         sys::IMStore::Insert::Duplicate},
        {"another text",
         [](sys::IMMessage& m) { m.setBodies({sys::IMMessageBody::textBody("bye")}); },
         sys::IMStore::Insert::Clash},
        {"another extension",
         [](sys::IMMessage& m) {
             m.setExt(sys::Value::dictionary({{"n", 2}}));
         },
         sys::IMStore::Insert::Clash},
        {"no extension", [](sys::IMMessage& m) { m.setExt({}); }, sys::IMStore::Insert::Clash},
        {"encrypted", [](sys::IMMessage& m) { m.setRequireEncryption(true); },
         sys::IMStore::Insert::Clash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Begins as an exact copy of what was first received, and the case then changes one thing.
        // A result other than Duplicate is therefore due to that change alone.
        auto again = text("1", "bob", 10, "hello");
        again->setExt(sys::Value::dictionary({{"n", 1}}));
        c.change(*again);
        EXPECT_EQ(store.addMessage(*again), c.expected);
    }
    // Neither a Duplicate nor a Clash adds a row or alters the one that is there.
    EXPECT_EQ(store.messageCount("bob"), 1);
    EXPECT_EQ(store.message("bob", "bob", "1")->firstBody()->text, "hello");
}

// A store of the second version (no digests) holding bob's message "1", "kept".
constexpr const char* kSecondVersionStore = R"sql(
        CREATE TABLE conversations(chatter TEXT PRIMARY KEY, type INTEGER NOT NULL,
                                   removed INTEGER NOT NULL DEFAULT 0);
        CREATE TABLE messages(seq INTEGER PRIMARY KEY, id TEXT NOT NULL, chatter TEXT NOT NULL,
            chat_type INTEGER NOT NULL, sender TEXT NOT NULL, receiver TEXT NOT NULL,
            group_sender TEXT NOT NULL, time INTEGER NOT NULL, is_read INTEGER NOT NULL,
            state INTEGER NOT NULL, encrypted INTEGER NOT NULL, bodies TEXT NOT NULL, ext TEXT,
            UNIQUE(chatter, sender, id));
        CREATE TABLE salvages(aside TEXT PRIMARY KEY, kept INTEGER NOT NULL DEFAULT 0);
        INSERT INTO conversations VALUES('bob', 0, 0);
        INSERT INTO messages VALUES(1, '1', 'bob', 0, 'bob', 'me', '', 5, 0, 2, 0,
                                    '[{"type":1,"text":"kept"}]', NULL);
        PRAGMA user_version=2;)sql";

// The old row has no digest, so a message with its id has to be compared with what the row itself
// holds. The upgrade adds the column and must leave the row as it was.
TEST_F(IMStoreTest, AStoreOfTheSecondVersionKeepsItsRowsAndComparesThemByWhatTheyHold) {
    writeEarlierStore(databaseFile(), kSecondVersionStore);
    ASSERT_FALSE(HasFatalFailure());

    {
        sys::IMStore store(folder());
        EXPECT_EQ(store.openError(), std::nullopt);
        EXPECT_EQ(store.migrationError(), std::nullopt);
        ASSERT_EQ(store.messageCount("bob"), 1);
        EXPECT_EQ(store.message("bob", "bob", "1")->firstBody()->text, "kept");
        // The row was stored with time 5 and this one carries 6; the equal text decides. The next
        // line changes just the text and gets a Clash.
        EXPECT_EQ(store.addMessage(*text("1", "bob", 6, "kept")), sys::IMStore::Insert::Duplicate);
        EXPECT_EQ(store.addMessage(*text("1", "bob", 6, "new")), sys::IMStore::Insert::Clash);
        EXPECT_EQ(store.addMessage(*text("2", "bob", 7, "new")), sys::IMStore::Insert::Added);
    }
    // Asked through a separate connection after the store is closed, so the number read is what
    // the file holds and not what the store believes.
    EXPECT_EQ(numberFrom(databaseFile(), "PRAGMA user_version"), sys::IMStore::kSchemaVersion)
        << "the migration was committed";
    const sys::IMStore again(folder());
    // The old message and "2". The clashing "new" under id "1" was refused and added nothing.
    EXPECT_EQ(again.messageCount("bob"), 2);
    const auto saved = sys::SalvagedStore::read(databaseFile());
    ASSERT_EQ(saved.messages.size(), 2u) << "a salvage reads the rows of both versions";
    // The upgrade fills in no digest for the old row, whereas the row added afterwards has one.
    // The reader has to take both shapes for messages.
    EXPECT_FALSE(saved.messages[0].digest);
    EXPECT_TRUE(saved.messages[1].digest);
}

// What this phone changes on its copy of an older row (a clip marked played, a read mark)
// stays local: its sender's resend of it is still the same message, not a second one.
TEST_F(IMStoreTest, AnOlderRowChangedHereIsStillComparedByWhatItHeldBefore) {
    struct Change {
        const char* name;
        // Makes the change through one of the two calls that write an extension. Each has to keep
        // hold of what the row was like before, as the row has no digest to fall back on.
        std::function<bool(sys::IMStore&, sys::IMMessage&)> apply;
    };
    const Change changes[] = {
        {"play mark",
         [](sys::IMStore& store, sys::IMMessage& message) {
             // The row came without an extension and now gets one. Compared with that, the
             // sender's resend, which has none, would look like a Clash.
             message.setExt(sys::Value::dictionary({{"isPlayed", true}}));
             return store.updateExt(message);
         }},
        {"read mark and extension",
         [](sys::IMStore& store, sys::IMMessage& message) {
             message.setIsRead(true);
             message.setExt(sys::Value::dictionary({{"isPlayed", true}}));
             return store.updateMessage(message);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Each change gets a newly written old store, since the row that the change before it
        // touched would no longer be in its first state.
        fs::remove_all(folder());
        writeEarlierStore(databaseFile(), kSecondVersionStore);
        ASSERT_FALSE(HasFatalFailure());
        sys::IMStore store(folder());
        const auto marked = store.message("bob", "bob", "1");
        ASSERT_TRUE(marked);
        ASSERT_TRUE(change.apply(store, *marked));
        EXPECT_EQ(store.addMessage(*text("1", "bob", 6, "kept")), sys::IMStore::Insert::Duplicate);
        EXPECT_EQ(store.addMessage(*text("1", "bob", 6, "new")), sys::IMStore::Insert::Clash);
    }
}

// Rows an older store kept, played here before the upgrade: "1" came without an extension
// (the play mark alone was written into it), "2" with {"n":1}.
constexpr const char* kSecondVersionPlayedStore = R"sql(
        CREATE TABLE conversations(chatter TEXT PRIMARY KEY, type INTEGER NOT NULL,
                                   removed INTEGER NOT NULL DEFAULT 0);
        CREATE TABLE messages(seq INTEGER PRIMARY KEY, id TEXT NOT NULL, chatter TEXT NOT NULL,
            chat_type INTEGER NOT NULL, sender TEXT NOT NULL, receiver TEXT NOT NULL,
            group_sender TEXT NOT NULL, time INTEGER NOT NULL, is_read INTEGER NOT NULL,
            state INTEGER NOT NULL, encrypted INTEGER NOT NULL, bodies TEXT NOT NULL, ext TEXT,
            UNIQUE(chatter, sender, id));
        CREATE TABLE salvages(aside TEXT PRIMARY KEY, kept INTEGER NOT NULL DEFAULT 0);
        INSERT INTO conversations VALUES('bob', 0, 0);
        INSERT INTO messages VALUES(1, '1', 'bob', 0, 'bob', 'me', '', 5, 1, 2, 0,
                                    '[{"type":1,"text":"kept"}]', '{"isPlayed":true}');
        INSERT INTO messages VALUES(2, '2', 'bob', 0, 'bob', 'me', '', 6, 1, 2, 0,
                                    '[{"type":1,"text":"kept"}]', '{"n":1,"isPlayed":false}');
        PRAGMA user_version=2;)sql";

// A play mark written before the upgrade is this phone's own: the sender's resend of such a row
// is the same message, before and after the row is changed here again.
TEST_F(IMStoreTest, AnOlderRowPlayedBeforeTheUpgradeIsComparedWithoutItsMark) {
    struct Case {
        const char* id;
        sys::Value ext;
        const char* text;
        sys::IMStore::Insert expected;
    };
    // The play mark is left out of the comparison. "1" then has no extension and "2" has {"n": 1},
    // so a resend is a Duplicate with just that extension and the same text. Other extensions, or
    // another text, give a Clash.
    const Case cases[] = {
        {"1", {}, "kept", sys::IMStore::Insert::Duplicate},
        {"1", {}, "new", sys::IMStore::Insert::Clash},
        {"1", sys::Value::dictionary({{"n", 1}}), "kept", sys::IMStore::Insert::Clash},
        {"2", sys::Value::dictionary({{"n", 1}}), "kept", sys::IMStore::Insert::Duplicate},
        {"2", sys::Value::dictionary({{"n", 2}}), "kept", sys::IMStore::Insert::Clash},
        {"2", {}, "kept", sys::IMStore::Insert::Clash},
    };
    // In the second round the rows are changed once more after the upgrade and before the
    // comparisons, and the expected results are the same.
    for (const bool changedAfter : {false, true}) {
        fs::remove_all(folder());
        writeEarlierStore(databaseFile(), kSecondVersionPlayedStore);
        ASSERT_FALSE(HasFatalFailure());
        sys::IMStore store(folder());
        if (changedAfter) {
            for (const char* id : {"1", "2"}) {
                const auto row = store.message("bob", "bob", id);
                ASSERT_TRUE(row);
                // Replaces the extension as a whole, so the stored "2" loses its "n". The resend
                // with {"n": 1} must still be recognised, from what was noted before the change.
                row->setExt(sys::Value::dictionary({{"isPlayed", false}}));
                ASSERT_TRUE(store.updateExt(*row));
            }
        }
        // The cases can share one store because none of them is expected to add a row; the count
        // after the loop confirms it.
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.id) + " " + c.ext.description() + " " + c.text +
                         (changedAfter ? ", changed after the upgrade" : ""));
            auto again = text(c.id, "bob", 9, c.text);
            again->setExt(c.ext);
            EXPECT_EQ(store.addMessage(*again), c.expected);
        }
        EXPECT_EQ(store.messageCount("bob"), 2);
    }
}

// Whatever brings a message again (the archive read again, a sender's resend) meets a
// conversation in whatever state the person left it: a message stored already, or one clashing
// with a stored id, leaves a removed or deleted conversation out of the list, and the next new
// message brings it back, listed and counted unread.
TEST_F(IMStoreTest, AMessageBroughtAgainLeavesARemovedConversationOutAndANewOneBringsItBack) {
    const auto bob = [](const sys::IMStore& store) {
        const auto listed = store.conversations();
        return std::any_of(listed.begin(), listed.end(),
                           [](const auto& c) { return c.chatter == "bob"; });
    };
    // again is the result for the repeated message, listedAfterAgain whether bob is in the list
    // after it. The last two fields give the total unread and bob's stored messages once a new
    // message has come in.
    struct Case {
        const char* state;
        std::function<void()> prepare;
        sys::IMStore::Insert again;
        bool listedAfterAgain;
        std::int64_t unreadAfterNew;
        std::int64_t storedAfterNew;
    };
    // Opens and closes its own store, so that each step of a preparation leaves a complete file
    // for the next.
    const auto received = [this] {
        sys::IMStore store(folder());
        ASSERT_EQ(store.addMessage(*text("1", "bob", kNow + 5'000, "kept")),
                  sys::IMStore::Insert::Added);
    };
    const auto removed = [this](bool withMessages) {
        sys::IMStore store(folder());
        ASSERT_TRUE(store.removeConversations({"bob"}, withMessages));
    };
    // When the messages were kept, the repeated one and the new one make 2 stored and 2 unread.
    // When they were deleted, the repeated one is still recognised but not stored again, so the
    // new one stands alone with 1 and 1.
    const Case cases[] = {
        {"removed",
         [&] {
             received();
             removed(false);
         },
         sys::IMStore::Insert::Duplicate, false, 2, 2},
        {"deleted with its messages",
         [&] {
             received();
             removed(true);
         },
         sys::IMStore::Insert::Duplicate, false, 1, 1},
        {"written by the earlier version, then removed",
         [&] {
             writeEarlierStore(databaseFile(), kSecondVersionStore);
             removed(false);
         },
         sys::IMStore::Insert::Duplicate, false, 2, 2},
        {"damaged: the fresh store does not know it",
         [&] {
             received();
             removed(false);
             // Replaces the whole file, so the salvage has no row to find. The fresh store has to
             // treat the repeated message as new, and the salvage later adds nothing to the count
             // of 2.
             ASSERT_TRUE(sys::writeFileAtomically(databaseFile(), sys::Data(3000, 0x5A)));
         },
         sys::IMStore::Insert::Added, true, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        fs::remove_all(folder());
        c.prepare();
        // The preparations assert inside lambdas, where a failure leaves only the lambda; this
        // ends the test itself.
        ASSERT_FALSE(HasFatalFailure());
        Aside aside;
        sys::IMStore store(folder(), aside.runner());
        EXPECT_EQ(store.addMessage(*text("1", "bob", kNow + 5'000, "kept")), c.again);
        EXPECT_EQ(bob(store), c.listedAfterAgain);
        // The same id with another text. In none of the four states may it count as new or bring
        // the conversation back.
        EXPECT_NE(store.addMessage(*text("1", "bob", kNow + 6'000, "another")),
                  sys::IMStore::Insert::Added);
        EXPECT_EQ(bob(store), c.listedAfterAgain);
        EXPECT_EQ(store.totalUnreadCount(), c.listedAfterAgain ? 1 : 0);

        EXPECT_EQ(store.addMessage(*text("2", "bob", kNow + 7'000, "new")),
                  sys::IMStore::Insert::Added);
        EXPECT_TRUE(bob(store));
        EXPECT_EQ(store.totalUnreadCount(), c.unreadAfterNew);
        EXPECT_EQ(store.messageCount("bob"), c.storedAfterNew);
        // Does nothing for the three undamaged cases, whose queue is empty. For the damaged one it
        // shows that the late salvage does not change the count.
        aside.run();
        EXPECT_EQ(store.messageCount("bob"), c.storedAfterNew) << "after the salvage";
    }
}

// The store the earlier version wrote (of this schema version): messages without the archive's
// ids, what is left of a deleted message without its archive id or time, and its archive
// position. `digest` is the deleted message's.
std::string earlierStore(const std::string& deletedDigest) {
    // The digest is spliced in between two raw strings, inside a quoted SQL value, so it must not
    // contain a single quote.
    return R"sql(
        CREATE TABLE conversations(chatter TEXT PRIMARY KEY, type INTEGER NOT NULL,
                                   removed INTEGER NOT NULL DEFAULT 0);
        CREATE TABLE messages(seq INTEGER PRIMARY KEY, id TEXT NOT NULL, chatter TEXT NOT NULL,
            chat_type INTEGER NOT NULL, sender TEXT NOT NULL, receiver TEXT NOT NULL,
            group_sender TEXT NOT NULL, time INTEGER NOT NULL, is_read INTEGER NOT NULL,
            state INTEGER NOT NULL, encrypted INTEGER NOT NULL, bodies TEXT NOT NULL, ext TEXT,
            digest TEXT, UNIQUE(chatter, sender, id));
        CREATE INDEX messages_by_time ON messages(chatter, time);
        CREATE INDEX messages_unread ON messages(chatter) WHERE is_read = 0;
        CREATE INDEX messages_delivering ON messages(seq) WHERE state = 1;
        CREATE TABLE salvages(aside TEXT PRIMARY KEY, kept INTEGER NOT NULL DEFAULT 0);
        CREATE TABLE archive_position(only INTEGER PRIMARY KEY CHECK(only = 1),
                                      after TEXT NOT NULL, since INTEGER NOT NULL);
        CREATE TABLE deleted_messages(chatter TEXT NOT NULL, sender TEXT NOT NULL,
            id TEXT NOT NULL, digest TEXT, PRIMARY KEY(chatter, sender, id)) WITHOUT ROWID;
        INSERT INTO conversations VALUES('carol', 0, 0);
        INSERT INTO messages VALUES(1, 'c1', 'carol', 0, 'carol', 'me', '', 5, 0, 2, 0,
                                    '[{"type":1,"text":"kept"}]', NULL, NULL);
        INSERT INTO archive_position VALUES(1, 'A3', 1700000000000);
        INSERT INTO deleted_messages VALUES('bob', 'bob', '1', ')sql" +
           deletedDigest + R"sql(');
        PRAGMA user_version=3;)sql";
}

// Whatever brings a message of a deleted conversation again (the archive read again, the batch
// handed over again, a sender's resend) meets what is left of it, in whatever state the store
// is: deleted here, deleted after the store was damaged and salvaged, deleted by the earlier
// version. A message that carries the archive's id is known by it: the same id is the deleted
// message, another is a new one, whatever its id and text (a plain client starts its ids again);
// without it, the content decides as before.
TEST_F(IMStoreTest, AMessageOfADeletedConversationIsKnownByItsArchiveId) {
    using Insert = sys::IMStore::Insert;
    // Receives one message under the archive id A1 and deletes its conversation, with or without
    // damage and a salvage in between. Each store is closed by the time it returns, ready for the
    // comparisons.
    const auto deleted = [this](bool damaged) {
        {
            sys::IMStore store(folder());
            std::vector<sys::IMStore::Arrival> arrival{{text("1", "bob", kNow, "ok"), false, "A1"}};
            ASSERT_EQ(store.addReceived(arrival, std::nullopt, {}),
                      std::vector<Insert>{Insert::Added});
        }
        Aside aside;
        sys::IMStore store(folder(), aside.runner());
        if (damaged) {
            // Closed by hand, because the object lives to the end of the lambda while its file is
            // about to be replaced.
            store.close();
            sys::Data bytes = *sys::readFile(databaseFile());
            std::fill(bytes.begin(), bytes.begin() + 16, 0x5A);
            ASSERT_TRUE(sys::writeFileAtomically(databaseFile(), bytes));
            sys::IMStore salvaged(folder(), aside.runner());
            aside.run();
            ASSERT_EQ(salvaged.messageCount("bob"), 1);
            // Deletes a row that came out of the salvage. For A1 to be recognised later, the
            // archive id has to survive the copying into the fresh store and then the deletion.
            ASSERT_TRUE(salvaged.removeConversations({"bob"}, true));
            return;
        }
        ASSERT_TRUE(store.removeConversations({"bob"}, true));
    };
    struct Again {
        const char* text;
        const char* archiveId;
        Insert expected;
    };
    struct Case {
        const char* state;
        std::function<void()> prepare;
        std::vector<Again> again;
    };
    // The first state shows the rule: A1 matches the deleted message, an empty archive id falls
    // back to the equal text, and A9 is a new message in spite of the equal text. The last state
    // has no archive id on record, so A1 is decided by the text as well.
    const Case cases[] = {
        {"deleted",
         [&] { deleted(false); },
         {{"ok", "A1", Insert::Duplicate},
          {"ok", "", Insert::Duplicate},
          {"ok", "A9", Insert::Added}}},
        {"deleted after a salvage",
         [&] { deleted(true); },
         {{"ok", "A1", Insert::Duplicate}, {"ok", "A9", Insert::Added}}},
        {"deleted by the earlier version",
         [&] {
             // The digest is computed by the store's own function for a message at time 0, while
             // the resend carries a later time. They match because the time is not part of the
             // content.
             writeEarlierStore(
                 databaseFile(),
                 earlierStore(sys::IMStore::contentDigest(*text("1", "bob", 0, "ok"))).c_str());
         },
         {{"ok", "A1", Insert::Duplicate},
          {"else", "", Insert::Clash},
          {"ok", "", Insert::Duplicate}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        fs::remove_all(folder());
        c.prepare();
        ASSERT_FALSE(HasFatalFailure());
        sys::IMStore store(folder());
        // The order counts, since the entries meet the same store one after another. The one
        // expected to be Added comes last in its list, because it puts a message back under the
        // id.
        for (const Again& again : c.again) {
            SCOPED_TRACE(std::string(again.text) + " " + again.archiveId);
            std::vector<sys::IMStore::Arrival> arrival{
                {text("1", "bob", kNow + 1'000, again.text), false, again.archiveId}};
            // No function for renaming is given, so a clash comes back as Clash and is not stored
            // under another name.
            EXPECT_EQ(store.addReceived(arrival, std::nullopt, {}),
                      std::vector<Insert>{again.expected});
        }
    }
}

// A store the earlier version wrote opens and gains the archive's ids: its messages, its position
// and what is left of its deleted messages stay; what it receives now is kept with its archive id.
// What is left of a deleted message goes once the archive can no longer hand it over again (the
// position, or a new store's first reading, is more than kDeletedKeptFor past it), also what the
// earlier version left, counted from the store's first opening: the table does not grow for good.
TEST_F(IMStoreTest, WhatIsLeftOfDeletedMessagesGoesOnceTheArchiveCannotBringThemAgain) {
    using Insert = sys::IMStore::Insert;
    writeEarlierStore(
        databaseFile(),
        earlierStore(sys::IMStore::contentDigest(*text("1", "bob", 0, "ok"))).c_str());
    ASSERT_FALSE(HasFatalFailure());
    // Counts through a second connection while the store is open, so it sees what has been
    // committed.
    const auto left = [this] {
        return numberFrom(databaseFile(), "SELECT count(*) FROM deleted_messages");
    };
    {
        sys::IMStore store(folder());
        EXPECT_EQ(store.archivePosition(), (sys::IMArchivePosition{"A3", kNow}));
        EXPECT_EQ(store.messageCount("carol"), 1);
        std::vector<sys::IMStore::Arrival> arrivals{{text("d1", "dave", kNow, "hi"), false, "A4"}};
        ASSERT_EQ(store.addReceived(arrivals, sys::IMArchivePosition{"A4", kNow}, {}),
                  std::vector<Insert>{Insert::Added});
        ASSERT_TRUE(store.removeConversations({"dave"}, true));
        // What the earlier store left of bob's message, plus dave's d1 deleted just now. Bringing
        // d1 again is then a Duplicate by its archive id.
        EXPECT_EQ(left(), 2);
        std::vector<sys::IMStore::Arrival> again{{text("d1", "dave", kNow, "hi"), false, "A4"}};
        EXPECT_EQ(store.addReceived(again, std::nullopt, {}),
                  std::vector<Insert>{Insert::Duplicate});
    }
    // Days later the archive cannot bring them again: the next deletion forgets them.
    clock().advance(sys::IMStore::kDeletedKeptFor + 3600);
    const std::int64_t later =
        kNow + static_cast<std::int64_t>((sys::IMStore::kDeletedKeptFor + 3600) * 1000);
    sys::IMStore store(folder());
    std::vector<sys::IMStore::Arrival> news{{text("e1", "erin", later, "new"), false, "A5"}};
    // The position has to move along with the clock, because the age of what is left is judged by
    // how far the archive has been read.
    ASSERT_EQ(store.addReceived(news, sys::IMArchivePosition{"A5", later}, {}),
              std::vector<Insert>{Insert::Added});
    // The clearing out happens as part of a deletion. It removes the two old entries and leaves
    // the one it has just made for erin.
    ASSERT_TRUE(store.removeConversations({"erin"}, true));
    EXPECT_EQ(left(), 1) << "the last deleted alone";
    std::vector<sys::IMStore::Arrival> plain{{text("1", "bob", later, "ok"), false, ""}};
    // The content of bob's deleted message, which was a Duplicate or a Clash while something was
    // left of it. With nothing left to compare, it is a new message.
    EXPECT_EQ(store.addReceived(plain, std::nullopt, {}), std::vector<Insert>{Insert::Added});
}

// Within a second the server stamped, messages are listed as the server took them, though they
// arrive in another order: what a reading of the archive brings from before the login's batch
// goes before what the login stored since (the batch, a live message), and one a later reading
// brings goes next to the stored messages it came beside.
TEST_F(IMStoreTest, WithinAStampedSecondMessagesAreListedAsTheServerTookThem) {
    sys::IMStore store(folder());
    const std::int64_t second = kNow;
    // The true marks a time that is exact to the second only. The archive id is derived from the
    // message id, so a message made twice is recognised as the same one.
    const auto stamped = [&](const std::string& id) {
        return sys::IMStore::Arrival{text(id, "bob", second), true, "A-" + id};
    };
    // Accepts any result but Failed, as one of the batches below repeats b1 on purpose.
    const auto add = [&](std::vector<sys::IMStore::Arrival> arrivals) {
        for (const auto& result : store.addReceived(arrivals, std::nullopt, {})) {
            EXPECT_NE(result, sys::IMStore::Insert::Failed);
        }
    };
    std::vector<sys::IMStore::Arrival> earlier{stamped("e1")};
    add(earlier);
    // A login: its batch, then a live message, then its reading up to the batch.
    const std::int64_t login = store.mark();
    add({stamped("b1"), stamped("b2")});
    // A live message has an exact time, 300 ms into the second, and is not marked as rounded.
    add({{text("l1", "bob", second + 300), false, "A-l1"}});
    auto r1 = stamped("r1");
    auto r2 = stamped("r2");
    // Both came from the time before the login, though they are stored after its batch. Without
    // the mark they would be listed behind b1, b2 and l1.
    r1.before = r2.before = login;
    add({r1, r2});
    EXPECT_EQ(ids(store.messagesBefore("bob", second + 1000, 20)),
              (std::vector<std::string>{"e1", "r1", "r2", "b1", "b2", "l1"}));
    // A later reading: x came before b1, y after it.
    add({stamped("x"), stamped("b1"), stamped("y")});
    EXPECT_EQ(ids(store.messagesBefore("bob", second + 1000, 20)),
              (std::vector<std::string>{"e1", "r1", "r2", "x", "b1", "b2", "l1", "y"}));
    // Placing a message within its second may not push it into the second before.
    for (const auto& m : store.messagesBefore("bob", second + 1000, 20)) {
        EXPECT_GE(m->timestamp(), second) << "in its second still";
    }
}

// Received messages go in one commit with the archive's position they reach, or neither goes;
// a message the server dated to the second only comes after what its conversation holds of
// that second (the live messages before it, dated to the millisecond), as the server took them.
TEST_F(IMStoreTest, ReceivedMessagesAndTheirPositionAreOneCommitInTheOrderTheServerTookThem) {
    sys::IMStore store(folder());
    ASSERT_EQ(store.addMessage(*text("live", "bob", 10'700)), sys::IMStore::Insert::Added);
    // kept1 and kept2 are dated 10,000, before the live message at 10,700, but belong to the same
    // second and so are listed after it. carol has no other message in that second, so hers keeps
    // its 10,000; next belongs to the following second.
    std::vector<sys::IMStore::Arrival> batch{{text("kept1", "bob", 10'000), true},
                                             {text("kept2", "bob", 10'000), true},
                                             {text("other", "carol", 10'000), true},
                                             {text("next", "bob", 11'000), true}};
    const auto results = store.addReceived(batch, sys::IMArchivePosition{"A4", 11'000}, {});
    // One result for each arrival, in the order of the batch.
    EXPECT_EQ(results, std::vector<sys::IMStore::Insert>(4, sys::IMStore::Insert::Added));
    EXPECT_EQ(ids(store.messagesBefore("bob", 1'000'000, 10)),
              (std::vector<std::string>{"live", "kept1", "kept2", "next"}));
    EXPECT_EQ(store.messagesBefore("carol", 1'000'000, 10).front()->timestamp(), 10'000);
    EXPECT_EQ(store.archivePosition(), (sys::IMArchivePosition{"A4", 11'000}));

    // A batch the store cannot write moves the position neither.
    store.setWritesFailForTesting(true);
    std::vector<sys::IMStore::Arrival> failing{{text("later", "bob", 12'000), true}};
    EXPECT_EQ(store.addReceived(failing, sys::IMArchivePosition{"A5", 12'000}, {}),
              std::vector<sys::IMStore::Insert>{sys::IMStore::Insert::Failed});
    store.setWritesFailForTesting(false);
    EXPECT_EQ(store.archivePosition(), (sys::IMArchivePosition{"A4", 11'000}));
    // live, kept1, kept2 and next; the failed message left nothing behind.
    EXPECT_EQ(store.messageCount("bob"), 4);

    // A clash is kept under the name the caller gives it.
    std::vector<sys::IMStore::Arrival> clashing{{text("live", "bob", 13'000, "else"), false}};
    // The id live is taken by another text. The function given here gets the clashing message and
    // returns one under a new id, which is then stored, so the result is Added instead of Clash.
    EXPECT_EQ(store.addReceived(clashing, std::nullopt,
                                [](const sys::IMMessage& m) {
                                    return text(m.messageId() + "~2", "bob", m.timestamp(),
                                                m.firstBody()->text);
                                }),
              std::vector<sys::IMStore::Insert>{sys::IMStore::Insert::Added});
    // The list of arrivals is updated in place, so the caller can see under which name the message
    // was stored.
    EXPECT_EQ(clashing.front().message->messageId(), "live~2");
}

// Covers the list as it is shown at the start: conversations in order, each with its unread count
// and a limited number of messages, fetched by one call.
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
    // 25 messages less the one marked read.
    EXPECT_EQ(summaries[0].unread, 24);
    ASSERT_EQ(summaries[0].recent.size(), 20u);
    // Newest first, the reverse of messagesBefore(). The 20 newest of b0 to b24 run from b24 down
    // to b5.
    EXPECT_EQ(summaries[0].recent.front()->messageId(), "b24") << "newest first";
    EXPECT_EQ(summaries[0].recent.back()->messageId(), "b5");
    EXPECT_EQ(summaries[1].conversation.chatter, "carol");
    EXPECT_EQ(summaries[1].unread, 0);
    EXPECT_EQ(ids(summaries[1].recent), std::vector<std::string>{"c1"});
}

// In this schema an id is unique in the whole table. The upgrade has to replace that rule by one
// for conversation, sender and id, or the message from carol at the end would be refused.
TEST_F(IMStoreTest, AStoreOfTheFirstVersionKeepsItsMessagesAndLearnsPerSenderIds) {
    writeEarlierStore(databaseFile(), R"sql(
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
        PRAGMA user_version=1;)sql");
    ASSERT_FALSE(HasFatalFailure());

    sys::IMStore store(folder());
    EXPECT_EQ(store.openError(), std::nullopt);
    // The old row has time 5, below the bound of 10, and its body is still read in the form in
    // which it was stored.
    ASSERT_EQ(store.messagesBefore("bob", 10, 10).size(), 1u);
    EXPECT_EQ(store.messagesBefore("bob", 10, 10)[0]->firstBody()->text, "kept");
    EXPECT_EQ(store.addMessage(*text("x1", "carol", 6)), sys::IMStore::Insert::Added)
        << "the same id from another sender is another message";
    EXPECT_EQ(store.conversations().size(), 2u);
}

// Checks the permissions twice: on the files a new store makes, and on files with wider
// permissions that an opening has to narrow.
TEST_F(IMStoreTest, TheDatabaseItsJournalsAndTheFilesFolderAreTheOwnersAlone) {
    const auto mode = [](const fs::path& path) {
        return static_cast<unsigned>(fs::status(path).permissions());
    };
    // These four bits together are 0644.
    const auto readable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                          fs::perms::others_read;
    // The two companions exist only while a connection is open, so every check of them is made
    // before the store is closed.
    const std::vector<fs::path> files = {databaseFile(), databaseFile().string() + "-wal",
                                         databaseFile().string() + "-shm"};
    {
        sys::IMStore store(folder());
        ASSERT_EQ(store.addMessage(*text("t1", "bob", 1)), sys::IMStore::Insert::Added);
        for (const fs::path& file : files) {
            EXPECT_EQ(mode(file), 0600u) << file;
        }
        EXPECT_EQ(mode(store.filesFolder()), 0700u);
        // As an earlier version left them (the store still open: its journals stay), with an
        // attachment readable to all and a link to a file that is not the store's.
        const fs::path attachment = store.filesFolder() / "0123456789abcdef.jpg";
        const fs::path outside = sandbox() / "outside.jpg";
        for (const fs::path& file : {attachment, outside}) {
            ASSERT_TRUE(sys::writeFileAtomically(file, std::string_view("jpg"), readable));
        }
        // The link lies in the store's folder but leads out of it. Changing permissions normally
        // follows a link, so a plain walk through the folder would alter the outside file.
        fs::create_symlink(outside, store.filesFolder() / "fedcba9876543210.jpg");
        for (const fs::path& file : files) fs::permissions(file, readable);
        // Makes the folder 0755, open to everyone for listing and entering.
        fs::permissions(store.filesFolder(), fs::perms::owner_all | fs::perms::group_read |
                                                 fs::perms::group_exec | fs::perms::others_read |
                                                 fs::perms::others_exec);
        // A second store on the same folder while the first is still open. Its opening must narrow
        // all of them again: the database, both journals, the folder and the attachment.
        const sys::IMStore reopened(folder());
        EXPECT_EQ(reopened.messageCount("bob"), 1);
        for (const fs::path& file : files) {
            EXPECT_EQ(mode(file), 0600u) << file;
        }
        EXPECT_EQ(mode(store.filesFolder()), 0700u);
        EXPECT_EQ(mode(attachment), 0600u);
        // Still 0644 as it was written; had the link been followed, it would be 0600.
        EXPECT_EQ(mode(outside), 0644u) << "a link is not followed";
    }
}

// A schema version above the one this code knows means its tables may have another meaning. The
// store must refuse to read or write them and must not take them for damaged and start over.
TEST_F(IMStoreTest, StoreOfANewerClientIsLeftAlone) {
    {
        sys::IMStore store(folder());
        ASSERT_EQ(store.addMessage(*text("t1", "bob", 1)), sys::IMStore::Insert::Added);
        // Raises only the number in the file; the tables are still the known ones. The refusal
        // therefore rests on the version alone.
        store.setSchemaVersionForTesting(sys::IMStore::kSchemaVersion + 1);
    }
    sys::IMStore store(folder());
    ASSERT_TRUE(store.migrationError());
    EXPECT_EQ(store.migrationError()->code,
              static_cast<std::int64_t>(sys::IMErrorCode::StoreTooNew));
    EXPECT_FALSE(store.isOpen());
    // With the store closed a write fails and a query answers as if there were nothing, although
    // t1 is still in the file.
    EXPECT_NE(store.addMessage(*text("t2", "bob", 2)), sys::IMStore::Insert::Added);
    EXPECT_EQ(store.unreadCount("bob"), 0);

    // Opens the file a third time. The refusal is the same, so neither the opening before nor the
    // attempted write changed the version.
    const sys::IMStore again(folder());
    EXPECT_TRUE(again.migrationError()) << "the file was not rewritten";
}

}  // namespace
