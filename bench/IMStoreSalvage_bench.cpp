// Saving what a damaged IM store still holds: a store of 40,000 messages with each kind of
// damage (header magic, page-size field, page 1 zeroed, the messages table's root page zeroed,
// one of its internal pages zeroed, a leaf page in the middle zeroed), from the damaged file to
// every readable row in the fresh store; beside bare SQLite copying the same 40,000 rows of the
// healthy file into a fresh file of the same schema (the copy the salvage cannot do without).
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/StoredChat.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Log.h"
#include "platform/kits/im/IMStore.h"

namespace imstore_salvage_bench {

namespace fs = std::filesystem;

constexpr int kStored = 40'000;
constexpr std::size_t kPage = 4096;

fs::path benchFolder(const std::string& name) {
    return fs::temp_directory_path() /
           ("drapolix-bench-salvage-" + name + "-" + std::to_string(::getpid()));
}

// The healthy store's file, and where the messages table's pages are (SQLite's page
// statistics), made once for the run.
struct Healthy {
    sys::Data bytes;
    int root = 0;
    int internal = 0;
    int leaf = 0;
};

const Healthy& healthy() {
    static const Healthy made = [] {
        Healthy h;
        const fs::path folder = benchFolder("healthy");
        fs::remove_all(folder);
        sys::IMStore{folder};
        const fs::path file = folder / sys::IMStore::kDatabaseName;
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        writeStoredChat(
            db, kStored,
            {.chatter = "bob",
             .ext = R"({"sender":{"uid":"7","nickname":"小美"}})",
             .text = [](int i) { return "第" + std::to_string(i) + "条 今天穿什么好呢"; }});
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_stmt* pages = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT pageno, pagetype FROM dbstat WHERE name = 'messages' "
                           "ORDER BY path",
                           -1, &pages, nullptr);
        std::vector<int> leaves;
        while (sqlite3_step(pages) == SQLITE_ROW) {
            const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(pages, 1));
            const int page = sqlite3_column_int(pages, 0);
            if (type == "internal" && !h.root) h.root = page;
            if (type == "internal") h.internal = page;
            if (type == "leaf") leaves.push_back(page);
        }
        sqlite3_finalize(pages);
        sqlite3_close(db);
        h.leaf = leaves[leaves.size() / 2];
        h.bytes = *sys::readFile(file);
        return h;
    }();
    return made;
}

enum class Damage { Magic, PageSize, Page1, Root, Internal, Leaf };

sys::Data damaged(Damage damage) {
    const Healthy& h = healthy();
    sys::Data bytes = h.bytes;
    auto zero = [&](int page) {
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>((page - 1) * kPage), kPage, 0);
    };
    switch (damage) {
        case Damage::Magic:
            std::fill_n(bytes.begin(), 16, 'X');
            break;
        case Damage::PageSize:
            bytes[16] = 0x12;
            bytes[17] = 0x34;
            break;
        case Damage::Page1:
            zero(1);
            break;
        case Damage::Root:
            zero(h.root);
            break;
        case Damage::Internal:
            zero(h.internal);
            break;
        case Damage::Leaf:
            zero(h.leaf);
            break;
    }
    return bytes;
}

// The salvage, from the damaged file kept aside to its last row in the fresh store (the store
// was opened and the call that met the damage answered before, untimed: they do not wait for
// it).
void BM_IMStoreSalvage40000(benchmark::State& state, Damage damage) {
    const sys::Data bytes = damaged(damage);
    const fs::path folder = benchFolder("damaged");
    const sys::Log::Capture quiet;
    std::int64_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder);
        fs::create_directories(folder);
        sys::writeFileAtomically(folder / sys::IMStore::kDatabaseName, bytes);
        std::vector<std::function<void()>> salvages;
        sys::IMStore store(
            folder, [&](std::function<void()> salvage) { salvages.push_back(std::move(salvage)); });
        // Every row read, as a chat reading back through the history would.
        store.messagesBefore("bob", std::numeric_limits<std::int64_t>::max(), kStored);
        state.ResumeTiming();
        for (auto& salvage : salvages) salvage();
        state.PauseTiming();
        kept = store.messageCount("bob");
        state.ResumeTiming();
    }
    fs::remove_all(folder);
    state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK_CAPTURE(BM_IMStoreSalvage40000, HeaderMagic, Damage::Magic)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IMStoreSalvage40000, PageSizeField, Damage::PageSize)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IMStoreSalvage40000, Page1Zeroed, Damage::Page1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IMStoreSalvage40000, RootPageZeroed, Damage::Root)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IMStoreSalvage40000, InternalPageZeroed, Damage::Internal)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IMStoreSalvage40000, LeafPageZeroed, Damage::Leaf)
    ->Unit(benchmark::kMillisecond);

// Bare SQLite: the healthy file's 40,000 rows copied into a fresh file of the store's schema
// (made by the store), in one transaction.
void BM_BareSqliteCopy40000(benchmark::State& state) {
    const fs::path folder = benchFolder("copy");
    const fs::path source = benchFolder("copy-source");
    fs::create_directories(source);
    sys::writeFileAtomically(source / "healthy.sqlite", healthy().bytes);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder);
        sys::IMStore{folder};
        state.ResumeTiming();
        sqlite3* db = nullptr;
        sqlite3_open((folder / sys::IMStore::kDatabaseName).c_str(), &db);
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_exec(db,
                     ("ATTACH '" + (source / "healthy.sqlite").string() +
                      "' AS old; BEGIN; INSERT INTO messages(id, chatter, chat_type, sender, "
                      "receiver, group_sender, time, is_read, state, encrypted, bodies, ext) "
                      "SELECT id, chatter, chat_type, sender, receiver, group_sender, time, "
                      "is_read, state, encrypted, bodies, ext FROM old.messages ORDER BY seq; "
                      "INSERT INTO conversations SELECT * FROM old.conversations; COMMIT")
                         .c_str(),
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    fs::remove_all(folder);
    fs::remove_all(source);
}
BENCHMARK(BM_BareSqliteCopy40000)->Unit(benchmark::kMillisecond);

}  // namespace imstore_salvage_bench
