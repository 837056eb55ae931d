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
// starting its write-ahead log again: it grew with every write, and stayed. The commit that
// passes kWalCheckpointFrames pages checkpoints the log and truncates it, so it stays near 4 MB.
TEST_F(StorePoolTest, TheWriteAheadLogStaysNearFourMegabytesWhileReadsNeverPause) {
    const auto file = sandbox() / "store.sqlite";
    StorePool pool(file);
    pool.writer().store().execute(
        "CREATE TABLE pieces (id INTEGER PRIMARY KEY, bytes BLOB NOT NULL)");

    constexpr int kWrites = 600;  // 64 KB each: about 40 MB through the log
    std::atomic<int> written{0};
    std::atomic<int> readDuringWrites{0};
    std::vector<std::jthread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (written < kWrites) {
                const StorePool::Lease lease = pool.reader();
                const Store::Transaction snapshot(lease.store(), Store::Transaction::Kind::Read);
                lease.store().queryOne("SELECT COUNT(*) AS n FROM pieces");
                ++readDuringWrites;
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
    // The reads overlapped the writes (a few per write at least), not only came after them.
    EXPECT_GE(readDuringWrites.load(), kWrites);
    // The longest log: the checkpoint's pages and one write beyond them (a 64 KB row and the
    // pages its insert and delete touch), each page with its frame's head.
    constexpr std::uintmax_t kFrame = 4096 + 24;
    constexpr std::uintmax_t kPagesOfOneWrite = 32;
    EXPECT_LE(longest, (Store::kWalCheckpointFrames + kPagesOfOneWrite) * kFrame + 32);
    EXPECT_GT(longest, std::uintmax_t{Store::kWalCheckpointFrames} * kFrame / 2)
        << "the log is started again near the checkpoint's size, not after each write";
}

}  // namespace
}  // namespace demoservice
