#include "tools/demoservice/StorePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <latch>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "testing/SandboxTest.h"
#include "tools/demoservice/AddressSanitizer.h"
#include "tools/demoservice/ReplyBytes.h"
#include "tools/demoservice/StoredFiles.h"

namespace demoservice {
namespace {

class StorePoolTest : public testing::SandboxTest {};

// Requests reading without a pause, each in a snapshot of its own, once kept SQLite from ever
// starting its write-ahead log again: it grew with every write, and stayed. The commit that
// passes kWalCheckpointFrames pages checkpoints the log and truncates it, so it stays near 4 MB.
// A checkpoint can wait out the busy timeout while readers hold the older snapshot's read slot
// (seen on two cores, twice in a row once); the next commit's checkpoint starts the log again.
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
    // The longest log: twice the checkpoint's pages (each with its frame's head), room for the
    // writes (a 64 KB row and the pages its insert and delete touch, some 35 pages) of many
    // checkpoints timed out in a row; without checkpoints it passes 80 MB.
    constexpr std::uintmax_t kFrame = 4096 + 24;
    EXPECT_LE(longest, 2 * std::uintmax_t{Store::kWalCheckpointFrames} * kFrame + 32);
    EXPECT_GT(longest, std::uintmax_t{Store::kWalCheckpointFrames} * kFrame / 2)
        << "the log is started again near the checkpoint's size, not after each write";
}

// However many threads read at once, the pool keeps a few readers for the next requests and
// closes the others: it kept one for every thread that ever read.
TEST_F(StorePoolTest, ThePoolKeepsAFewIdleReadersHoweverManyThreadsRead) {
    StorePool pool(sandbox() / "store.sqlite");
    pool.writer().store().execute("CREATE TABLE t (x INTEGER)");
    constexpr std::size_t kThreads = 4 * StorePool::kIdleReaders;
    for (int round = 0; round < 2; ++round) {
        std::latch allReading(kThreads);
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < kThreads; ++i) {
            threads.emplace_back([&] {
                const StorePool::Lease lease = pool.reader();
                lease.store().queryOne("SELECT COUNT(*) AS n FROM t");
                allReading.arrive_and_wait();  // every thread holds a reader of its own
            });
        }
        threads.clear();
        EXPECT_EQ(pool.idleReaders(), StorePool::kIdleReaders) << "round " << round;
    }
}

// A reader keeps its statements prepared from one request to the next; a statement kept across
// requests reads each request's own snapshot, so it sees what the writer committed in between.
TEST_F(StorePoolTest, AStatementKeptAcrossRequestsSeesTheWritesBetweenThem) {
    StorePool pool(sandbox() / "store.sqlite");
    pool.writer().store().execute("CREATE TABLE t (x INTEGER)");
    const auto count = [&pool](std::size_t& kept) {
        const StorePool::Lease lease = pool.reader();
        const Store::Transaction snapshot(lease.store(), Store::Transaction::Kind::Read);
        const auto n = lease.store().queryOne("SELECT COUNT(*) AS n FROM t")->get("n").asInt();
        kept = lease.store().keptStatements();
        return n;
    };
    std::size_t keptBefore = 0;
    EXPECT_EQ(count(keptBefore), 0);
    EXPECT_EQ(count(keptBefore), 0);  // the first one's end (its ROLLBACK) kept as well
    for (std::int64_t x = 1; x <= 3; ++x) {
        {
            const StorePool::Lease lease = pool.writer();
            Store::Transaction write(lease.store());
            lease.store().run("INSERT INTO t VALUES (?)", {x});
            write.commit();
        }
        std::size_t kept = 0;
        EXPECT_EQ(count(kept), x);
        EXPECT_EQ(kept, keptBefore);  // the same reader, no statement prepared again
    }
    EXPECT_EQ(pool.idleReaders(), 1u);
}

// The process's resident memory, in KB, as /proc/self/status counts it ("VmRSS", "RssFile").
std::int64_t residentKB(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field) && line[field.size()] == ':') {
            return std::stoll(line.substr(field.size() + 1));
        }
    }
    return -1;
}

// The two places a stored file lies: in pieces of the store (every file of a store made before,
// a small one now) and beside it (a larger one now).
struct Layout {
    const char* name;
    std::int64_t (*keep)(Store&, std::string_view);
};
constexpr Layout kLayouts[] = {{"in pieces", &StoredFiles::keepInPieces},
                               {"beside the store", &StoredFiles::keep}};

// Readers of many stored files leave the process's resident size about where it was: a reader
// maps nothing, so the pages it read stay in the kernel's cache and out of the process. Each
// reader mapped the store and kept every page it had sent resident for as long as it lived.
TEST_F(StorePoolTest, ReadersOfManyFilesLeaveTheResidentSizeWhereItWas) {
    constexpr std::size_t kFiles = 16;
    constexpr std::size_t kFileBytes = 2 * 1024 * 1024;
    for (const Layout& layout : kLayouts) {
        StorePool pool(sandbox() / (std::string(layout.name) + ".sqlite"));
        {
            const StorePool::Lease lease = pool.writer();
            lease.store().execute(StoredFiles::kSchema);
            lease.store().execute("CREATE TABLE uploads (name INTEGER PRIMARY KEY, file INTEGER)");
            for (std::size_t i = 0; i < kFiles; ++i) {
                const std::string bytes(kFileBytes, static_cast<char>('a' + i));
                lease.store().run(
                    "INSERT INTO uploads (name, file) VALUES (?, ?)",
                    {static_cast<std::int64_t>(i), layout.keep(lease.store(), bytes)});
            }
        }
        const std::int64_t fileBefore = residentKB("RssFile");
        const std::int64_t before = residentKB("VmRSS");
        ASSERT_GT(before, 0);
        std::latch allReading(kFiles);
        std::atomic<std::size_t> readWhole{0};
        {
            std::vector<std::jthread> readers;
            for (std::size_t i = 0; i < kFiles; ++i) {
                readers.emplace_back([&, i] {
                    const StorePool::Lease lease = pool.reader();
                    const auto bytes = storedBytes(
                        pool, lease.store(), {"uploads", "name", static_cast<std::int64_t>(i)});
                    allReading.arrive_and_wait();  // each reads on a connection of its own
                    std::string piece;
                    std::size_t read = 0;
                    for (std::size_t at = 0; at < bytes->size();
                         at += piece.size(), read += piece.size()) {
                        piece.clear();
                        if (!bytes->read(at, 256 * 1024, piece) || piece.empty()) return;
                    }
                    if (read == kFileBytes) ++readWhole;
                });
            }
        }
        ASSERT_EQ(readWhole.load(), kFiles) << layout.name;
        // 32 MB were read; what stays is the readers' small page caches (the sanitizer's
        // quarantine keeps freed memory resident besides).
        EXPECT_LT(residentKB("RssFile") - fileBefore, 4 * 1024) << layout.name;
        if (!kAddressSanitizer) {
            EXPECT_LT(residentKB("VmRSS") - before,
                      static_cast<std::int64_t>(kFiles) * Store::kReaderCacheKB + 8 * 1024)
                << layout.name;
        }
    }
}

// The read calls this process has made so far.
std::int64_t readCalls() {
    std::ifstream io("/proc/self/io");
    std::string field;
    std::int64_t value = 0;
    while (io >> field >> value) {
        if (field == "syscr:") return value;
    }
    return -1;
}

// A stored file's pages are read ahead, a block a call: SQLite reads a page (4 KB) a call, and
// an 8 MB picture cost two thousand calls a reply. Read in pieces as a reply reads it, from the
// store file itself (the log checkpointed into it), every byte comes back in its place. A file
// beside the store takes one call a piece: through the store's pages it took about seven, and a
// copy of every byte through its page cache.
TEST_F(StorePoolTest, AStoredFileIsReadInBlocksNotAPageACall) {
    constexpr std::size_t kFileBytes = 8 * 1024 * 1024;
    constexpr std::size_t kPiece = 256 * 1024;
    constexpr std::int64_t kPieces = kFileBytes / kPiece;
    std::string bytes(kFileBytes, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 / 4096);
    // A block of 256 KB a call, and a few for the tables' pages of each piece; a call a piece
    // (and the reads of the count itself).
    const std::int64_t mostCalls[] = {kPieces * 8, kPieces + 2};
    for (std::size_t i = 0; i < std::size(kLayouts); ++i) {
        const Layout& layout = kLayouts[i];
        StorePool pool(sandbox() / (std::string(layout.name) + ".sqlite"));
        {
            const StorePool::Lease lease = pool.writer();
            lease.store().execute(StoredFiles::kSchema);
            lease.store().execute("CREATE TABLE uploads (name INTEGER PRIMARY KEY, file INTEGER)");
            lease.store().run("INSERT INTO uploads (name, file) VALUES (1, ?)",
                              {layout.keep(lease.store(), bytes)});
            lease.store().execute("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        const StorePool::Lease lease = pool.reader();
        const auto stored = storedBytes(pool, lease.store(), {"uploads", "name", std::int64_t{1}});
        ASSERT_TRUE(stored) << layout.name;
        std::string read(kFileBytes, '\0');
        const std::int64_t before = readCalls();
        ASSERT_GE(before, 0);
        for (std::size_t at = 0; at < kFileBytes; at += kPiece) {
            ASSERT_TRUE(stored->read(at, std::span<char>(read).subspan(at, kPiece)))
                << layout.name << " at " << at;
        }
        const std::int64_t calls = readCalls() - before;
        EXPECT_TRUE(read == bytes) << layout.name;
        EXPECT_LE(calls, mostCalls[i]) << layout.name << ": " << calls << " read calls";
    }
}

}  // namespace
}  // namespace demoservice
