#include "tools/demoservice/StorePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "testing/SandboxTest.h"

namespace demoservice {
namespace {

class StorePoolTest : public testing::SandboxTest {};

// Requests reading without a pause, each in a snapshot of its own, once kept SQLite from ever
// starting its write-ahead log again: it grew with every write, and stayed.
TEST_F(StorePoolTest, TheWriteAheadLogStaysShortWhileReadsNeverPause) {
    const auto file = sandbox() / "store.sqlite";
    StorePool pool(file);
    pool.writer().store().execute(
        "CREATE TABLE pieces (id INTEGER PRIMARY KEY, bytes BLOB NOT NULL)");

    constexpr int kWrites = 600;  // 64 KB each: about 40 MB through the log
    std::atomic<int> written{0};
    std::vector<std::jthread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (written < kWrites) {
                const StorePool::Lease lease = pool.reader();
                const Store::Transaction snapshot(lease.store(), Store::Transaction::Kind::Read);
                lease.store().queryOne("SELECT COUNT(*) AS n FROM pieces");
            }
        });
    }
    std::uintmax_t longest = 0;
    for (; written < kWrites; ++written) {
        {
            const StorePool::Lease lease = pool.writer();
            Store::Transaction transaction(lease.store());
            lease.store().run("INSERT INTO pieces (bytes) VALUES (zeroblob(65536))");
            lease.store().run("DELETE FROM pieces WHERE id < (SELECT MAX(id) FROM pieces) - 8");
            transaction.commit();
        }
        std::error_code missing;
        longest = std::max<std::uintmax_t>(
            longest, std::filesystem::file_size(file.string() + "-wal", missing));
    }
    readers.clear();
    // The longest log at a checkpoint and one write beyond it.
    EXPECT_LT(longest, std::uintmax_t{8} * 1024 * 1024);
}

}  // namespace
}  // namespace demoservice
