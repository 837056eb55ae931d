#include "tools/demoservice/StoredFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testing/FileSizeLimit.h"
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

// Runs `keep`, which must fail for want of room.
void expectDiskFull(const std::function<void()>& keep, const char* why) {
    try {
        keep();
        ADD_FAILURE() << why;
    } catch (const StoreError& error) {
        EXPECT_TRUE(error.diskFull()) << error.what();
    }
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
    expectDiskFull([&] { StoredFiles::keepInPieces(store, contentOf(0, 1024 * kKB)); },
                   "a megabyte fits in 64 KB of room");
    EXPECT_EQ(countOf(store, "SELECT COUNT(*) AS n FROM stored_files"), 0);
    EXPECT_EQ(countOf(store, "SELECT COUNT(*) AS n FROM stored_file_pieces"), 0);
    // A smaller file still fits, whole.
    const std::int64_t kept = StoredFiles::keep(store, contentOf(1, 20 * kKB));
    EXPECT_EQ(countOf(store, "SELECT COUNT(*) AS n FROM stored_file_pieces WHERE file = " +
                                 std::to_string(kept)),
              1);
}

// The names in the folder beside the store.
std::vector<std::string> namesBeside(const std::filesystem::path& store) {
    std::vector<std::string> names;
    std::error_code none;
    for (const auto& entry :
         std::filesystem::directory_iterator(StoredFiles::folderOf(store), none)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A file larger than a piece lies beside the store, whole, under the name its row holds, and
// reads back byte for byte; one that cannot be written whole leaves neither its row nor any
// file behind.
TEST_F(StoredFilesTest, ALargerFileLiesBesideTheStoreWholeOrNotAtAll) {
    Store store(file());
    StoredFiles::prepare(store);
    const std::string bytes = contentOf(0, 1024 * kKB + 1);
    const std::int64_t kept = StoredFiles::keep(store, bytes);
    const auto row = store.queryOne("SELECT name, size FROM stored_files WHERE id = ?", {kept});
    EXPECT_EQ(namesBeside(file()), std::vector<std::string>{row->get("name").asString()});
    EXPECT_EQ(row->get("size").asInt(), static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(countOf(store, "SELECT COUNT(*) AS n FROM stored_file_pieces"), 0);
    {
        StorePool pool(file());
        store.execute("CREATE TABLE uploads (name INTEGER PRIMARY KEY, file INTEGER)");
        store.run("INSERT INTO uploads VALUES (1, ?)", {kept});
        std::string read;
        ASSERT_TRUE(storedBytes(pool, store, {"uploads", "name", std::int64_t{1}})
                        ->read(0, bytes.size(), read));
        EXPECT_TRUE(read == bytes);
    }
    {
        const testing::FileSizeLimit disk(512 * kKB);
        expectDiskFull([&] { StoredFiles::keep(store, contentOf(1, 1024 * kKB)); },
                       "a megabyte written where a file may hold 512 KB");
    }
    EXPECT_EQ(countOf(store, "SELECT COUNT(*) AS n FROM stored_files"), 1);
    EXPECT_EQ(namesBeside(file()), std::vector<std::string>{row->get("name").asString()});
}

// A file beside the store follows the transaction of its row: kept by one that is undone (rolled
// back, or left open when the store closed) it goes; dropped, it stays until the drop is
// committed, and stays for good when the drop is undone.
TEST_F(StoredFilesTest, AFileBesideTheStoreFollowsTheTransactionOfItsRow) {
    enum class End { Commit, RollBack, CloseOpen, NoTransaction };
    const struct Case {
        const char* what;
        bool drop;
        End end;
        bool stays;
    } cases[] = {
        {"kept, committed", false, End::Commit, true},
        {"kept, rolled back", false, End::RollBack, false},
        {"kept, the store closed in the transaction", false, End::CloseOpen, false},
        {"kept on its own", false, End::NoTransaction, true},
        {"dropped, committed", true, End::Commit, false},
        {"dropped, rolled back", true, End::RollBack, true},
        {"dropped, the store closed in the transaction", true, End::CloseOpen, true},
        {"dropped on its own", true, End::NoTransaction, false},
    };
    const std::string bytes = contentOf(2, 200 * kKB);
    for (const Case& c : cases) {
        std::filesystem::remove_all(StoredFiles::folderOf(file()));
        std::filesystem::remove(file());
        std::optional<Store> store(std::in_place, file());
        StoredFiles::prepare(*store);
        const std::int64_t before = c.drop ? StoredFiles::keep(*store, bytes) : 0;
        if (c.end != End::NoTransaction) store->run("BEGIN IMMEDIATE");
        if (c.drop) {
            StoredFiles::drop(*store, before);
        } else {
            StoredFiles::keep(*store, bytes);
        }
        if (c.end != End::NoTransaction) {
            EXPECT_EQ(namesBeside(file()).size(), 1u) << c.what << ": until the transaction ends";
        }
        if (c.end == End::Commit) store->run("COMMIT");
        if (c.end == End::RollBack) store->run("ROLLBACK");
        store.reset();
        EXPECT_EQ(namesBeside(file()).size(), c.stays ? 1u : 0u) << c.what;
        Store reopened(file());
        EXPECT_EQ(countOf(reopened, "SELECT COUNT(*) AS n FROM stored_files"), c.stays ? 1 : 0)
            << c.what << ": the row goes with the file";
    }
}

// At start, what no row names goes from the folder beside the store (a file whose request never
// committed, or whose drop was committed by a process that ended before it removed the file);
// what the service did not name is left alone. A store made before gains the files' names.
TEST_F(StoredFilesTest, AtStartWhatNoRowNamesLeavesTheFolder) {
    {
        Store store(file());
        store.execute(
            "CREATE TABLE stored_files (id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " size INTEGER NOT NULL)");
    }
    Store store(file());
    StoredFiles::prepare(store);
    const std::int64_t kept = StoredFiles::keep(store, contentOf(3, 100 * kKB));
    const std::string name = store.queryOne("SELECT name FROM stored_files WHERE id = ?", {kept})
                                 ->get("name")
                                 .asString();
    const std::filesystem::path folder = StoredFiles::folderOf(file());
    const std::string orphan(32, 'e');
    for (const std::string& other : {orphan, std::string("notes.txt")}) {
        std::ofstream(folder / other) << "bytes";
    }
    StoredFiles::prepare(store);
    EXPECT_EQ(namesBeside(file()), (std::vector<std::string>{name, "notes.txt"}));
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
