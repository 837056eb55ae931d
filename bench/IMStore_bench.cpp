// The IM store: 10,000 messages added one by one to one conversation, then its newest page of
// 20 and the page of 20 before it, beside bare SQLite statements doing the same on a database
// of the same schema (made by the store) with the same settings.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/foundation/Json.h"
#include "platform/kits/im/IMStore.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMessages = 10'000;
constexpr int kPage = 20;
constexpr std::int64_t kStart = 1'700'000'000'000;
constexpr const char* kChatter = "3cd24fb0d6963f7d";

const sys::Value& sampleExt() {
    static const sys::Value ext = sys::Value::dictionary(
        {{"sender", sys::Value::dictionary({{"uid", "1"}, {"nickname", "阿明"}, {"avatar", ""}})},
         {"target", sys::Value::dictionary({{"uid", "2"}, {"nickname", "小美"}, {"avatar", ""}})}});
    return ext;
}

std::string text(int i) {
    return "第" + std::to_string(i) + "条消息 [):] see you at eight";
}

// A fresh folder holding an empty store (schema made by the store itself).
fs::path freshStore() {
    const fs::path folder =
        fs::temp_directory_path() / ("drapolix-bench-imstore-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    sys::IMStore{folder};
    return folder;
}

void IMStoreAddAndPage(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = freshStore();
        auto store = std::make_unique<sys::IMStore>(folder);
        std::vector<sys::IMMessagePtr> messages;
        for (int i = 0; i < kMessages; ++i) {
            auto m = std::make_shared<sys::IMMessage>(
                "m" + std::to_string(i), "me", std::vector{sys::IMMessageBody::textBody(text(i))});
            m->setFrom(kChatter);
            m->setConversationChatter(kChatter);
            m->setTimestamp(kStart + i);
            m->setDeliveryState(sys::IMMessageStatus::Delivered);
            m->setExt(sampleExt());
            messages.push_back(std::move(m));
        }
        state.ResumeTiming();

        for (const auto& m : messages) store->addMessage(*m);
        const auto newest =
            store->messagesBefore(kChatter, std::numeric_limits<std::int64_t>::max(), kPage);
        const auto older = store->messagesBefore(kChatter, newest.front()->timestamp(), kPage);
        benchmark::DoNotOptimize(older.front()->firstBody()->text);

        state.PauseTiming();
        store.reset();
        fs::remove_all(folder);
        state.ResumeTiming();
    }
}

struct Row {
    std::string id, bodies, ext, sender;
    std::int64_t time;
};

std::vector<Row> readPage(sqlite3_stmt* page, std::int64_t before) {
    std::vector<Row> rows;
    sqlite3_bind_text(page, 1, kChatter, -1, SQLITE_STATIC);
    sqlite3_bind_int64(page, 2, before);
    sqlite3_bind_int(page, 3, kPage);
    auto column = [&](int i) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(page, i));
        return std::string(p ? p : "");
    };
    while (sqlite3_step(page) == SQLITE_ROW) {
        rows.push_back(
            {column(0), column(10), column(11), column(3), sqlite3_column_int64(page, 6)});
    }
    sqlite3_reset(page);
    return rows;
}

void BareSqliteAddAndPage(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = freshStore();
        sqlite3* db = nullptr;
        sqlite3_open_v2((folder / sys::IMStore::kDatabaseName).c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr,
                     nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT OR IGNORE INTO messages(id, chatter, chat_type, sender, "
                           "receiver, group_sender, time, is_read, state, encrypted, bodies, ext) "
                           "VALUES(?, ?, 0, ?, 'me', '', ?, 0, 2, 0, ?, ?)",
                           -1, &insert, nullptr);
        sqlite3_stmt* page = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT id, chatter, chat_type, sender, receiver, group_sender, time, "
                           "is_read, state, encrypted, bodies, ext FROM messages WHERE chatter = "
                           "? AND time < ? ORDER BY time DESC, seq DESC LIMIT ?",
                           -1, &page, nullptr);
        const std::string ext = sys::Json::encode(sampleExt());
        std::vector<std::pair<std::string, std::string>> rows;
        for (int i = 0; i < kMessages; ++i) {
            rows.emplace_back("m" + std::to_string(i),
                              sys::Json::encode(sys::Value::array(
                                  {sys::IMMessageBody::textBody(text(i)).wireRecord()})));
        }
        state.ResumeTiming();

        for (int i = 0; i < kMessages; ++i) {
            sqlite3_bind_text(insert, 1, rows[i].first.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, kChatter, -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, kChatter, -1, SQLITE_STATIC);
            sqlite3_bind_int64(insert, 4, kStart + i);
            sqlite3_bind_text(insert, 5, rows[i].second.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 6, ext.c_str(), -1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        const auto newest = readPage(page, std::numeric_limits<std::int64_t>::max());
        std::vector<Row> older = readPage(page, newest.back().time);
        benchmark::DoNotOptimize(older.front().bodies);

        state.PauseTiming();
        sqlite3_finalize(insert);
        sqlite3_finalize(page);
        sqlite3_close(db);
        fs::remove_all(folder);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(IMStoreAddAndPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BareSqliteAddAndPage)->Unit(benchmark::kMillisecond)->Iterations(5);
