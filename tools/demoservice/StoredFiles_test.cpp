#include "tools/demoservice/StoredFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/SandboxTest.h"
#include "tools/demoservice/ReplyBytes.h"
#include "tools/demoservice/StorePool.h"

namespace demoservice {
namespace {

constexpr const char* kUploadedFiles =
    "CREATE TABLE IF NOT EXISTS uploaded_files (name TEXT PRIMARY KEY, owner INTEGER NOT NULL,"
    " private INTEGER NOT NULL DEFAULT 0, content_type TEXT NOT NULL, file INTEGER NOT NULL)";
constexpr std::size_t kKB = 1024;
constexpr std::int64_t kPageBytes = 4096;

// Bytes of `size` that differ from file to file and from piece to piece.
std::string contentOf(std::size_t file, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + file * 131 + i / 4096) & 0xFF);
    }
    return bytes;
}

std::int64_t countOf(Store& store, const std::string& sql) {
    return store.queryOne(sql)->get("n").asInt();
}

// Lets the store grow by `bytes` at most from its size now: the disk as good as full.
void leaveRoom(Store& store, std::int64_t bytes) {
    const std::int64_t pages = store.queryOne("PRAGMA page_count")->get("page_count").asInt();
    store.execute("PRAGMA max_page_count = " + std::to_string(pages + bytes / kPageBytes));
}

class StoredFilesTest : public testing::SandboxTest {
protected:
    std::filesystem::path file() const { return sandbox() / "store.sqlite"; }

    // A store made when each upload was a BLOB of its row ("f0", "f1"... of `sizes`).
    std::vector<std::string> makeOldStore(const std::vector<std::size_t>& sizes) {
        Store store(file());
        store.execute(StoredFiles::kSchema);
        store.execute(
            "CREATE TABLE uploaded_files (name TEXT PRIMARY KEY, owner INTEGER NOT NULL,"
            " private INTEGER NOT NULL DEFAULT 0, content_type TEXT NOT NULL,"
            " bytes BLOB NOT NULL)");
        std::vector<std::string> contents;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            contents.push_back(contentOf(i, sizes[i]));
            store.run("INSERT INTO uploaded_files VALUES (?, 1001, 0, 'image/jpeg', ?)",
                      {"f" + std::to_string(i),
                       sys::Value(sys::Data(contents.back().begin(), contents.back().end()))});
        }
        return contents;
    }

    // Each upload as a reply reads it, checked whole first.
    void expectServed(const std::vector<std::string>& contents, const std::string& when) {
        StorePool pool(file());
        const StorePool::Lease lease = pool.reader();
        for (std::size_t i = 0; i < contents.size(); ++i) {
            const std::string name = "f" + std::to_string(i);
            const auto bytes = storedBytes(pool, lease.store(), {"uploaded_files", "name", name});
            ASSERT_TRUE(bytes) << when << ": " << name;
            {
                const Store::Transaction snapshot(lease.store(), Store::Transaction::Kind::Read);
                EXPECT_TRUE(bytes->missing(lease.store(), 0, bytes->size()).empty())
                    << when << ": " << name;
            }
            std::string read;
            EXPECT_TRUE(bytes->read(0, bytes->size(), read)) << when << ": " << name;
            EXPECT_TRUE(read == contents[i]) << when << ": " << name << " read otherwise";
        }
    }
};

// A file is its row and all its pieces, or nothing, whether or not a caller's transaction is
// around it: a failure halfway left a file row whose pieces were missing.
TEST_F(StoredFilesTest, AFileIsKeptWholeOrNotAtAll) {
    Store store(file());
    store.execute(StoredFiles::kSchema);
    leaveRoom(store, 64 * kKB);
    try {
        StoredFiles::keep(store, contentOf(0, 1024 * kKB));
        FAIL() << "a megabyte fits in 64 KB of room";
    } catch (const StoreError& error) {
        EXPECT_TRUE(error.diskFull()) << error.what();
    }
    EXPECT_EQ(countOf(store, "SELECT COUNT(*) AS n FROM stored_files"), 0);
    EXPECT_EQ(countOf(store, "SELECT COUNT(*) AS n FROM stored_file_pieces"), 0);
    // A smaller file still fits, whole.
    const std::int64_t kept = StoredFiles::keep(store, contentOf(1, 20 * kKB));
    EXPECT_EQ(countOf(store, "SELECT COUNT(*) AS n FROM stored_file_pieces WHERE file = " +
                                 std::to_string(kept)),
              1);
}

// Moving an older store's files needs room for about one file, not for the store again: each
// step is a transaction of its own, and a file moved whole leaves its old row for the next.
// The moved table says "file" NOT NULL as a new one does.
TEST_F(StoredFilesTest, AnOldStoreMovesInRoomForOneFile) {
    const std::vector<std::string> contents = makeOldStore(
        {1024 * kKB, 1024 * kKB, 100 * kKB, 1024 * kKB, 1024 * kKB, 1024 * kKB, 1, 1024 * kKB});
    {
        Store store(file());
        leaveRoom(store, 1536 * kKB);
        StoredFiles::startMovingBlobsIn(store, "uploaded_files", kUploadedFiles);
        EXPECT_EQ(StoredFiles::leftToMove(store).files, 8);
        while (StoredFiles::moveSomePieces(store)) {
        }
        EXPECT_EQ(StoredFiles::leftToMove(store).files, 0);
        EXPECT_TRUE(store.columns("uploaded_files_before_pieces").empty());
        EXPECT_EQ(countOf(store,
                          "SELECT \"notnull\" AS n FROM pragma_table_info('uploaded_files')"
                          " WHERE name = 'file'"),
                  1);
    }
    expectServed(contents, "moved");
}

// Out of room halfway, the move stops with its step undone: every file reads as before, moved
// or not, and the next start goes on where it stopped.
TEST_F(StoredFilesTest, AMoveOutOfRoomStopsWithEveryFileReadableAndGoesOnLater) {
    const std::vector<std::string> contents = makeOldStore({100 * kKB, 3072 * kKB, 300 * kKB});
    {
        Store store(file());
        leaveRoom(store, 1536 * kKB);
        StoredFiles::startMovingBlobsIn(store, "uploaded_files", kUploadedFiles);
        try {
            while (StoredFiles::moveSomePieces(store)) {
            }
            FAIL() << "3 MB moved in 1.5 MB of room";
        } catch (const StoreError& error) {
            EXPECT_TRUE(error.diskFull()) << error.what();
        }
        EXPECT_EQ(StoredFiles::leftToMove(store).files, 2) << "the first file moved";
        EXPECT_GT(countOf(store, "SELECT COUNT(*) AS n FROM stored_file_pieces"), 2)
            << "the large file moved in part";
    }
    expectServed(contents, "stopped");
    {
        Store store(file());
        StoredFiles::startMovingBlobsIn(store, "uploaded_files", kUploadedFiles);
        while (StoredFiles::moveSomePieces(store)) {
        }
        EXPECT_EQ(StoredFiles::leftToMove(store).files, 0);
        EXPECT_TRUE(store.columns("uploaded_files_before_pieces").empty());
    }
    expectServed(contents, "moved");
}

// A step that runs out of room gives back what it took: its pieces went to the write-ahead
// log, which keeps its length until the log is started again, so the room stayed taken and
// every write after it found the store full.
TEST_F(StoredFilesTest, AStepOutOfRoomGivesBackWhatItTook) {
    makeOldStore({3072 * kKB});
    Store store(file());
    leaveRoom(store, 1536 * kKB);
    StoredFiles::startMovingBlobsIn(store, "uploaded_files", kUploadedFiles);
    std::int64_t roomBefore = store.room();
    try {
        while (StoredFiles::moveSomePieces(store)) roomBefore = store.room();
        FAIL() << "3 MB moved in 1.5 MB of room";
    } catch (const StoreError& error) {
        EXPECT_TRUE(error.diskFull()) << error.what();
    }
    EXPECT_EQ(std::filesystem::file_size(file().string() + "-wal"), 0u);
    EXPECT_EQ(store.room(), roomBefore);
}

// A step runs only where it leaves the reserve free for everything else.
TEST_F(StoredFilesTest, AStepRunsOnlyWithRoomForItAndTheReserve) {
    makeOldStore({100 * kKB});
    Store store(file());
    const std::int64_t reserve = 1024 * kKB;
    leaveRoom(store, reserve + StoredFiles::kStepRoomBytes - kPageBytes);
    EXPECT_FALSE(StoredFiles::roomToMove(store, reserve));
    leaveRoom(store, reserve + StoredFiles::kStepRoomBytes);
    EXPECT_TRUE(StoredFiles::roomToMove(store, reserve));
}

}  // namespace
}  // namespace demoservice
