/*
 * Stores, reads, drops and migrates the bytes of client files, picking the place by size: up to 64
 * KB goes into piece rows of the store, more goes into a file beside it. The `stored_files` row
 * ties it together: a null `name` sends readers to the pieces or to an old row, and a set one
 * names the file in the folder. `prepare` comes first, since the others rely on its tables;
 * `startMovingBlobsIn` then records where old BLOBs lie, and repeated `moveSomePieces` calls turn
 * them into pieces. Work on the folder cannot be rolled back, so it is tied to the end of the
 * row's transaction.
 */
#include "tools/demoservice/StoredFiles.h"

#include <algorithm>
#include <system_error>
#include <unordered_set>

#include "platform/foundation/File.h"
#include "tools/demoservice/RandomHex.h"

namespace demoservice {
namespace {

// Where a table's rows of the old layout wait to be moved.
constexpr std::string_view kOldTableSuffix = "_before_pieces";
// The length of the names of the files beside the store (hex digits).
constexpr std::size_t kNameDigits = 32;

void insertPiece(Store& store, std::int64_t file, std::size_t n, std::string_view piece) {
    store.run(
        "INSERT INTO stored_file_pieces (file, n, bytes) VALUES (?, ?, ?)",
        {file, static_cast<std::int64_t>(n), sys::Value(sys::Data(piece.begin(), piece.end()))});
}

// The tables of old rows, moved or not.
std::vector<std::string> oldTables(Store& store) {
    std::vector<std::string> names;
    // Names are gathered before any table is dropped, so the schema is not being read while
    // `dropOldTables` changes it.
    for (const Row& row : store.query("SELECT name FROM sqlite_master WHERE type = 'table'")) {
        const std::string& name = row.get("name").asString();
        if (name.ends_with(kOldTableSuffix)) names.push_back(name);
    }
    return names;
}

void dropOldTables(Store& store) {
    for (const std::string& table : oldTables(store)) {
        // A table name cannot be a bound parameter, hence the quoting.
        store.execute("DROP TABLE " + quoteIdentifier(table));
    }
}

// Guards what `prepare` may delete: exactly 32 lowercase hex digits. "notes.txt" or a name with
// capitals fails and is left in the folder.
bool isFileName(std::string_view name) {
    return name.size() == kNameDigits &&
           name.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Writes `bytes` into the new file `path` and flushes it to disk; throws StoreError, leaving
// nothing behind.
void writeBeside(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code error;
    if (sys::writeFileAtomically(path, bytes, sys::kDefaultFilePermissions, &error)) return;
    // A file size limit and a used-up quota count as a full disk too. `std::errc` has no name for
    // the quota error, so its raw value is compared.
    const bool full = error == std::errc::no_space_on_device ||
                      error == std::errc::file_too_large || error.value() == EDQUOT;
    throw StoreError("cannot keep " + path.string() + ": " + error.message(),
                     full ? StoreError::Cause::DiskFull : StoreError::Cause::Other);
}

// The pieces [first, last] that bytes [offset, offset + count) of a file lie in.
struct Pieces {
    static constexpr std::size_t kPiece = StoredFiles::kPieceBytes;
    // `count` must be at least 1, as `count - 1` would wrap at offset 0. Bytes from 65000, 1000 of
    // them, end at 65999, so they lie in pieces 0 and 1.
    Pieces(std::size_t offset, std::size_t count)
        : first(offset / kPiece), last((offset + count - 1) / kPiece) {}
    std::size_t count() const { return last - first + 1; }
    std::size_t first;
    std::size_t last;
};

}  // namespace

// The suffix follows the whole file name: "store.sqlite" gets "store.sqlite-files" next to it.
std::filesystem::path StoredFiles::folderOf(const std::filesystem::path& store) {
    return store.string() + "-files";
}

void StoredFiles::prepare(Store& store) {
    store.execute(kSchema);
    // CREATE TABLE IF NOT EXISTS leaves an older table as it is, so the column has to be added
    // separately.
    const std::vector<std::string> columns = store.columns("stored_files");
    if (std::find(columns.begin(), columns.end(), "name") == columns.end()) {
        store.execute("ALTER TABLE stored_files ADD COLUMN name TEXT");
    }
    const std::filesystem::path folder = folderOf(store.file());
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return;
    sys::removeStaleTemporaryFiles(folder);
    std::unordered_set<std::string> named;
    for (const Row& row : store.query("SELECT name FROM stored_files WHERE name IS NOT NULL")) {
        named.insert(row.get("name").asString());
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // A removal that fails is passed over; the file still has no row, so the next `prepare`
        // tries it again.
        if (isFileName(name) && !named.contains(name)) std::filesystem::remove(entry.path(), error);
    }
}

std::int64_t StoredFiles::keep(Store& store, std::string_view bytes) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    // Pieces go to the write-ahead log, then as much again into the store; a file beside it
    // takes its size.
    const std::int64_t takes = bytes.size() <= kPieceBytes ? 2 * size : size;
    // Leaving exactly `keptFree` is accepted. A file of 65536 bytes is counted as 131072, one of
    // 65537 bytes as 65537.
    if (const std::int64_t room = store.room(); room - takes < store.keptFree()) {
        throw StoreError("no room for a file of " + std::to_string(size) +
                             " bytes: " + std::to_string(room / 1024) + " KB free, " +
                             std::to_string(store.keptFree() / 1024) +
                             " KB kept for the store's own writes",
                         StoreError::Cause::DiskFull);
    }
    if (bytes.size() <= kPieceBytes) return keepInPieces(store, bytes);
    const std::string name = randomHex(kNameDigits / 2);
    const std::filesystem::path path = folderOf(store.file()) / name;
    // The file comes before its row, so a committed row does not name bytes still to be written. A
    // process ending in between leaves an unnamed file, which `prepare` removes.
    writeBeside(path, bytes);
    // Holds its own copy of the path, because it may run after this call has returned.
    const auto removeFile = [path] {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    };
    try {
        store.run("INSERT INTO stored_files (size, name) VALUES (?, ?)",
                  {static_cast<std::int64_t>(bytes.size()), name});
    } catch (const StoreError&) {
        // The undo hook is not registered yet, so the file has to be removed here.
        removeFile();
        throw;
    }
    store.whenUndone(removeFile);
    return store.lastInsertId();
}

std::int64_t StoredFiles::keepInPieces(Store& store, std::string_view bytes) {
    Store::Savepoint whole(store);
    store.run("INSERT INTO stored_files (size) VALUES (?)",
              {static_cast<std::int64_t>(bytes.size())});
    // Read before the pieces go in: each piece inserted changes the last insert id.
    const std::int64_t file = store.lastInsertId();
    // 150000 bytes become pieces 0 and 1 of 65536 bytes and piece 2 of 18928. Empty input makes a
    // row of size 0 and no pieces.
    for (std::size_t at = 0, n = 0; at < bytes.size(); at += kPieceBytes, ++n) {
        insertPiece(store, file, n, bytes.substr(at, kPieceBytes));
    }
    whole.release();
    return file;
}

void StoredFiles::drop(Store& store, std::int64_t file) {
    // RETURNING hands back the name as the row goes. An old row not yet moved is not touched here;
    // `moveAStep` drops it with its table.
    const auto dropped =
        store.queryOne("DELETE FROM stored_files WHERE id = ? RETURNING name", {file});
    // An unknown id, or a file held in the store, leaves nothing to remove from the folder.
    if (!dropped || !dropped->get("name").isString()) return;
    store.whenCommitted([path = folderOf(store.file()) / dropped->get("name").asString()] {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    });
}

bool StoredFiles::readInStore(Store& store, std::int64_t file, std::size_t offset,
                              std::span<char> into) {
    // `Pieces` cannot describe an empty range.
    if (into.empty()) return true;
    const Pieces wanted(offset, into.size());
    // (file, n) is unique, so a full count means no gap. A range whose pieces have all been moved
    // is read from them even while the rest of its file waits.
    const std::vector<Row> pieces = store.query(
        "SELECT rowid AS id FROM stored_file_pieces WHERE file = ? AND n BETWEEN ? AND ?"
        " ORDER BY n",
        {file, static_cast<std::int64_t>(wanted.first), static_cast<std::int64_t>(wanted.last)});
    if (pieces.size() != wanted.count()) {
        // Not moved whole yet: all of it is still in its old row.
        const auto old =
            store.queryOne("SELECT source, row FROM stored_file_sources WHERE file = ?", {file});
        // Neither pieces nor an old row: an unknown id, a range past the end, or a file kept
        // beside the store.
        if (!old) return false;
        Store::BlobReader reader(store, old->get("source").asString(), "bytes");
        return reader.read(old->get("row").asInt(), offset, into);
    }
    Store::BlobReader reader(store, "stored_file_pieces", "bytes");
    for (std::size_t n = wanted.first; n <= wanted.last; ++n) {
        const std::size_t start = n * kPieceBytes;
        // `from` and `to` count within piece n. For 1000 bytes from 65000, piece 0 gives 65000 to
        // 65536, filling the first 536 bytes of `into`; piece 1 gives 0 to 464, placed at 536.
        const std::size_t from = std::max(offset, start) - start;
        const std::size_t to = std::min(offset + into.size(), start + kPieceBytes) - start;
        if (!reader.read(pieces[n - wanted.first].get("id").asInt(), from,
                         into.subspan(start + from - offset, to - from))) {
            return false;
        }
    }
    return true;
}

void StoredFiles::startMovingBlobsIn(Store& store, std::string_view table,
                                     std::string_view createTable) {
    const std::vector<std::string> columns = store.columns(table);
    // Makes the call repeatable: once a table has its new layout, "bytes" is gone and the next
    // start passes it by.
    if (std::find(columns.begin(), columns.end(), "bytes") == columns.end()) return;
    const std::string old = std::string(table) + std::string(kOldTableSuffix);
    const std::string name = quoteIdentifier(table);
    const std::string oldName = quoteIdentifier(old);
    Store::Transaction transaction(store);
    store.execute("ALTER TABLE " + name + " RENAME TO " + oldName);
    // Its indexes went with it, under the names the new table's take.
    for (const Row& index :
         store.query("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?"
                     " AND sql IS NOT NULL",
                     {old})) {
        // Indexes SQLite makes itself for PRIMARY KEY or UNIQUE have no `sql` and cannot be
        // dropped, so the query skips them.
        store.execute("DROP INDEX " + quoteIdentifier(index.get("name").asString()));
    }
    store.execute(createTable);
    std::string kept;
    for (const std::string& column : columns) {
        // "bytes" stays in the old row, and "file" gets the new id below.
        if (column == "bytes" || column == "file") continue;
        kept += quoteIdentifier(column) + ", ";
    }
    // Rows only: reading a file's length reads none of its bytes.
    for (const Row& row :
         store.query("SELECT rowid AS id, length(bytes) AS size FROM " + oldName)) {
        store.run("INSERT INTO stored_files (size) VALUES (?)", {row.get("size")});
        const std::int64_t file = store.lastInsertId();
        store.run("INSERT INTO stored_file_sources (file, source, row) VALUES (?, ?, ?)",
                  {file, old, row.get("id")});
        // `kept` ends in a comma, so "file" and its `?` complete the two lists. The old row is
        // found by rowid, the same number `stored_file_sources` records for later reads.
        store.run("INSERT INTO " + name + " (" + kept + "file) SELECT " + kept + "? FROM " +
                      oldName + " WHERE rowid = ?",
                  {file, row.get("id")});
    }
    transaction.commit();
}

bool StoredFiles::roomToMove(Store& store, std::int64_t reserveBytes) {
    // A step needs 2097152 bytes, so with a reserve of 1 MB the room must be at least 3145728.
    return store.room() >= reserveBytes + kStepRoomBytes;
}

bool StoredFiles::moveSomePieces(Store& store) {
    try {
        const bool moved = moveAStep(store);
        // Runs after `moveAStep` has returned, when its transaction has ended and the log can be
        // emptied.
        store.checkpoint();
        return moved;
    } catch (const StoreError&) {
        // The step is undone; the log still holds what it wrote (a log only ever grows until
        // it is started again), taking the room every other write needs.
        store.checkpoint();
        throw;
    }
}

bool StoredFiles::moveAStep(Store& store) {
    Store::Transaction transaction(store);
    // Takes the lowest file id. Pieces are added in order from 0, so their count is also the
    // number of the next one, and a move resumes without any other record of progress.
    const auto next = store.queryOne(
        "SELECT s.file AS file, s.source AS source, s.row AS row, f.size AS size,"
        " (SELECT COUNT(*) FROM stored_file_pieces WHERE file = s.file) AS moved"
        " FROM stored_file_sources AS s JOIN stored_files AS f ON f.id = s.file"
        " ORDER BY s.file LIMIT 1");
    if (!next) {
        // Files dropped before they were moved leave their old rows behind: they go here.
        dropOldTables(store);
        transaction.commit();
        return false;
    }
    const std::int64_t file = next->get("file").asInt();
    const std::string& source = next->get("source").asString();
    const auto size = static_cast<std::size_t>(next->get("size").asInt());
    // Rounds up: 102400 bytes make 2 pieces, 0 bytes make none.
    const std::size_t pieces = (size + kPieceBytes - 1) / kPieceBytes;
    const auto moved = static_cast<std::size_t>(next->get("moved").asInt());
    {
        // Closed before its row goes: a table with a blob handle open cannot be dropped.
        Store::BlobReader reader(store, source, "bytes");
        std::string piece;
        for (std::size_t n = moved; n < std::min(pieces, moved + kPiecesPerStep); ++n) {
            piece.clear();
            if (!reader.read(next->get("row").asInt(), n * kPieceBytes, kPieceBytes, piece)) {
                throw StoreError("stored file " + std::to_string(file) + " lacks its old row in " +
                                 source);
            }
            insertPiece(store, file, n, piece);
        }
    }
    // A file of 3 MB has 48 pieces and takes three steps, from 0, 16 and 32; the last meets 32 +
    // 16 >= 48. An empty file ends here at once.
    if (moved + kPiecesPerStep >= pieces) {
        // The source entry and the old row go in the transaction that adds the last pieces, so a
        // reader finds the bytes in one place or the other.
        store.run("DELETE FROM stored_file_sources WHERE file = ?", {file});
        store.run("DELETE FROM " + quoteIdentifier(source) + " WHERE rowid = ?",
                  {next->get("row")});
        if (!store.queryOne("SELECT 1 AS any FROM stored_file_sources LIMIT 1")) {
            dropOldTables(store);
        }
    }
    transaction.commit();
    // True even when this step moved the last file; the next call finds nothing and returns false.
    return true;
}

StoredFiles::Left StoredFiles::leftToMove(Store& store) {
    // An aggregate gives one row even over no files, and COALESCE turns its null sum into 0. A
    // file moved in part still counts with its full size.
    const auto row = store.queryOne(
        "SELECT COUNT(*) AS files, COALESCE(SUM(f.size), 0) AS bytes FROM stored_file_sources"
        " AS s JOIN stored_files AS f ON f.id = s.file");
    return {row->get("files").asInt(), row->get("bytes").asInt()};
}

}  // namespace demoservice
