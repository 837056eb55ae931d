// The IM store, each figure on its own, beside bare SQLite doing the same work in the same run:
//   Page:   the newest page of 20 messages of a conversation of 10,000, and the page before it,
//           read and decoded into messages (the bare side decodes the same JSON the same way);
//   Insert: one message written and committed durably (WAL, synchronous=FULL, the store's
//           setting), beside the same bare insert with FULL and with NORMAL (what durability
//           costs);
//   Open:   opening an account's store (what a launch does) holding 20 and 100,000 messages
//           (no baseline: it shows that opening does not grow with the history).
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/StoredChat.h"
#include "platform/foundation/Json.h"
#include "platform/kits/im/IMStore.h"

namespace {

namespace fs = std::filesystem;

// Ten thousand stored messages against a page of 20: both page benchmarks read only the newest 40
// rows, two pages in each iteration.
constexpr int kMessages = 10'000;
constexpr int kPage = 20;
// Inserted message times count up from here by one per message, so no two messages of an insert
// run share a timestamp.
constexpr std::int64_t kStart = 1'700'000'000'000;
constexpr const char* kChatter = "3cd24fb0d6963f7d";

// Built once and shared by the filled stores and both insert benchmarks, so each side encodes the
// same dictionary.
const sys::Value& sampleExt() {
    static const sys::Value ext = sys::Value::dictionary(
        {{"sender", sys::Value::dictionary({{"uid", "1"}, {"nickname", "阿明"}, {"avatar", ""}})},
         {"target", sys::Value::dictionary({{"uid", "2"}, {"nickname", "小美"}, {"avatar", ""}})}});
    return ext;
}

std::string text(int i) {
    return "第" + std::to_string(i) + "条消息 [):] see you at eight";
}

// The process id keeps two runs at the same time out of each other's folders, and `name` keeps the
// benchmarks of one run apart.
fs::path benchFolder(const std::string& name) {
    return fs::temp_directory_path() /
           ("drapolix-bench-imstore-" + name + "-" + std::to_string(::getpid()));
}

// Opens the database beside the store's own code. There is no create flag, so the store must
// already have made the file and its schema. NOMUTEX drops SQLite's own locking of the connection:
// only one thread at a time may use it. The caller closes the handle.
sqlite3* openBare(const fs::path& folder, const char* synchronous) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((folder / sys::IMStore::kDatabaseName).c_str(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // Unlike WAL mode, which is kept in the file, this setting belongs to the connection and must
    // be given at each open. In WAL mode FULL syncs the log at every commit, while NORMAL leaves
    // syncing to the checkpoints.
    sqlite3_exec(db, (std::string("PRAGMA synchronous=") + synchronous).c_str(), nullptr, nullptr,
                 nullptr);
    return db;
}

// Twelve columns but six parameters, bound from 1 in this order: id, chatter, sender, time,
// bodies, ext. The other columns are fixed in the text, so a new placeholder between them shifts
// the bind numbers in bareInsert.
constexpr const char* kInsert =
    "INSERT INTO messages(id, chatter, chat_type, sender, receiver, group_sender, time, is_read, "
    "state, encrypted, bodies, ext) VALUES(?, ?, 0, ?, 'me', '', ?, 0, 2, 0, ?, ?)";

// A store (its schema made by the store) holding `count` messages of one conversation,
// written in one transaction; made once per size for the whole run.
fs::path filledStore(int count) {
    // The library may call a benchmark function several times while it looks for an iteration
    // count. The map hands those calls, and the other benchmarks of the same size, the finished
    // folder instead of filling it again.
    static std::map<int, fs::path> made;
    if (auto it = made.find(count); it != made.end()) return it->second;
    const fs::path folder = benchFolder("filled-" + std::to_string(count));
    fs::remove_all(folder);
    // A temporary store, destroyed at the end of this statement: it leaves the file and schema
    // behind, which openBare needs.
    sys::IMStore{folder};
    // The callers fill before their timed loops, so this connection's setting has no part in their
    // figures.
    sqlite3* db = openBare(folder, "NORMAL");
    writeStoredChat(db, count,
                    {.chatter = kChatter,
                     .read = false,
                     .ext = sys::Json::encode(sampleExt()),
                     .firstTime = kStart,
                     .text = text});
    // Closed before the folder is handed out, so the benchmarks start without this connection on
    // the file.
    sqlite3_close(db);
    made.emplace(count, folder);
    return folder;
}

// ---- Page reads.

void IMStorePage(benchmark::State& state) {
    const sys::IMStore store(filledStore(kMessages));
    for (auto _ : state) {
        const auto newest =
            store.messagesBefore(kChatter, std::numeric_limits<std::int64_t>::max(), kPage);
        // The front of a page is its oldest message, and its time is the bound for the page
        // before. With times 1 to 100, the first page holds 81 to 100, and asking for what is
        // before 81 gives 61 to 80.
        const auto older = store.messagesBefore(kChatter, newest.front()->timestamp(), kPage);
        benchmark::DoNotOptimize(older.front()->firstBody()->text);
    }
}

// The rows of a page made into messages as the store makes them.
std::vector<sys::IMMessagePtr> readPage(sqlite3_stmt* page, std::int64_t before,
                                        const fs::path& files) {
    // Parameters count from 1 but columns from 0, and the column numbers below follow the SELECT
    // in BareSqlitePage: a change to that list must be made here too.
    std::vector<sys::IMMessagePtr> messages;
    sqlite3_bind_text(page, 1, kChatter, -1, SQLITE_STATIC);
    sqlite3_bind_int64(page, 2, before);
    sqlite3_bind_int(page, 3, kPage);
    // The text is fetched before its length, since fetching may convert the column and change the
    // byte count. A NULL column gives an empty string.
    auto column = [&](int i) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(page, i));
        return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(page, i)));
    };
    while (sqlite3_step(page) == SQLITE_ROW) {
        std::vector<sys::IMMessageBody> bodies;
        // Bodies that do not decode to an array leave the message without any, and a single record
        // that makes no body is skipped; the row itself still counts.
        if (auto records = sys::Json::decode(column(10)); records && records->isArray()) {
            for (const sys::Value& record : *records->asArray()) {
                if (auto body = sys::IMMessageBody::fromLocalRecord(record, files)) {
                    bodies.push_back(std::move(*body));
                }
            }
        }
        auto message = std::make_shared<sys::IMMessage>(column(0), column(4), std::move(bodies));
        message->setConversationChatter(column(1));
        message->setMessageType(sqlite3_column_int64(page, 2));
        message->setFrom(column(3));
        message->setGroupSenderName(column(5));
        message->setTimestamp(sqlite3_column_int64(page, 6));
        message->setIsRead(sqlite3_column_int64(page, 7) != 0);
        message->setDeliveryState(static_cast<sys::IMMessageStatus>(sqlite3_column_int64(page, 8)));
        message->setRequireEncryption(sqlite3_column_int64(page, 9) != 0);
        if (auto ext = sys::Json::decode(column(11)); ext && ext->isDictionary()) {
            message->setExt(std::move(*ext));
        }
        messages.push_back(std::move(message));
    }
    // The reset lets the next call bind and run the same statement again; without it the new binds
    // would be refused.
    sqlite3_reset(page);
    // The query runs newest first so that LIMIT keeps the latest rows; turned round, the page
    // reads oldest first and its front is the bound for the next one.
    std::reverse(messages.begin(), messages.end());
    return messages;
}

void BareSqlitePage(benchmark::State& state) {
    const fs::path folder = filledStore(kMessages);
    sqlite3* db = openBare(folder, "FULL");
    sqlite3_stmt* page = nullptr;
    // Prepared once outside the loop, so compiling the SQL is not timed. Rows with equal times are
    // ordered by seq.
    sqlite3_prepare_v2(db,
                       "SELECT id, chatter, chat_type, sender, receiver, group_sender, time, "
                       "is_read, state, encrypted, bodies, ext FROM messages WHERE chatter = "
                       "? AND time < ? ORDER BY time DESC, seq DESC LIMIT ?",
                       -1, &page, nullptr);
    const fs::path files = folder / "files";
    for (auto _ : state) {
        const auto newest = readPage(page, std::numeric_limits<std::int64_t>::max(), files);
        const auto older = readPage(page, newest.front()->timestamp(), files);
        benchmark::DoNotOptimize(older.front()->firstBody()->text);
    }
    // The statement goes first: SQLite refuses to close a connection that still has one.
    sqlite3_finalize(page);
    sqlite3_close(db);
}

// ---- Durable inserts.

void IMStoreInsert(benchmark::State& state) {
    const fs::path folder = benchFolder("insert");
    fs::remove_all(folder);
    {
        // The inner block ends the store's life before its folder is removed.
        sys::IMStore store(folder);
        int i = 0;
        for (auto _ : state) {
            // Only building the message is left out of the time; whatever addMessage does with it
            // is counted.
            state.PauseTiming();
            sys::IMMessage message("m" + std::to_string(i), "me",
                                   std::vector{sys::IMMessageBody::textBody(text(i))});
            message.setFrom(kChatter);
            message.setConversationChatter(kChatter);
            message.setTimestamp(kStart + i);
            message.setExt(sampleExt());
            ++i;
            state.ResumeTiming();
            benchmark::DoNotOptimize(store.addMessage(message));
        }
    }
    fs::remove_all(folder);
}

void bareInsert(benchmark::State& state, const char* synchronous) {
    const fs::path folder = benchFolder(std::string("bare-insert-") + synchronous);
    // The ids start again at m0 on each call, so each call needs an empty store.
    fs::remove_all(folder);
    sys::IMStore{folder};
    sqlite3* db = openBare(folder, synchronous);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, kInsert, -1, &insert, nullptr);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string id = "m" + std::to_string(i);
        ++i;
        state.ResumeTiming();
        // The same encoding work as the store's.
        const std::string bodies = sys::Json::encode(
            sys::Value::array({sys::IMMessageBody::textBody(text(i)).wireRecord()}));
        const std::string ext = sys::Json::encode(sampleExt());
        // TRANSIENT makes SQLite copy the text, as these strings live for one iteration only; the
        // chatter is a constant and can be bound without a copy.
        sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, kChatter, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, kChatter, -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert, 4, kStart + i);
        sqlite3_bind_text(insert, 5, bodies.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 6, ext.c_str(), -1, SQLITE_TRANSIENT);
        // With no BEGIN around it, each step is its own transaction, so the commit and its sync
        // fall inside this call.
        benchmark::DoNotOptimize(sqlite3_step(insert));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    fs::remove_all(folder);
}

void BareSqliteInsertFull(benchmark::State& state) {
    bareInsert(state, "FULL");
}
void BareSqliteInsertNormal(benchmark::State& state) {
    bareInsert(state, "NORMAL");
}

// ---- Opening.

void IMStoreOpen(benchmark::State& state) {
    const fs::path folder = filledStore(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The store is also destroyed at the end of each iteration, so the figure covers opening
        // and closing.
        const sys::IMStore store(folder);
        benchmark::DoNotOptimize(store.isOpen());
    }
}

}  // namespace

BENCHMARK(IMStorePage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareSqlitePage)->Unit(benchmark::kMicrosecond);
// An insert waits for the disk (synchronous commits): wall time.
BENCHMARK(IMStoreInsert)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseRealTime();
// The fixed count gives all three insert benchmarks the same 300 rows into an empty store, instead
// of a number chosen from each one's speed.
BENCHMARK(BareSqliteInsertFull)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseRealTime();
BENCHMARK(BareSqliteInsertNormal)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseRealTime();
// Each argument reaches IMStoreOpen as range(0), the number of messages to fill in before the
// timing.
BENCHMARK(IMStoreOpen)->Arg(20)->Arg(100'000)->Unit(benchmark::kMicrosecond);
