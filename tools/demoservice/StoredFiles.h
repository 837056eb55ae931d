#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "tools/demoservice/Store.h"

namespace demoservice {

// The files the service keeps for its clients (pictures, attachments), each under an id that is
// never used again. A file of one piece at most lies in the store, a row of its bytes; a larger
// one lies in a file of its own in the folder beside the store (`folderOf`), under a random
// name its row holds: a reply reads it straight into the buffer it sends from, a call a piece,
// where the store took tens of calls and a copy through its page cache. A stored file never
// changes: a replacement is a new file, and a file dropped takes its bytes with it once the drop
// is committed. So a reply reads the bytes it sends one short read at a time, each read holding
// the bytes the reply began with or none at all (then the reply is cut), and a range or a HEAD
// reads only what it needs.
//
// A store made when each file was a BLOB in the row naming it moves them in steps: at start,
// each such table gets its new layout and every file its id and size at once, its bytes still
// in the old row (`stored_file_sources` says where, and readers read them there); then
// `moveSomePieces` moves a few pieces at a time, each step a transaction of its own, while the
// service answers. A file moved whole leaves its old row, so the store grows by one file at
// most; a move that runs out of room stops with every file still readable, and the next start
// takes it up where it stopped. Files such a move, or the service before, kept in pieces of
// the store stay there and are read from there: moving them beside the store would take the
// disk's room for all of them again, since the store never gives its freed pages back.
class StoredFiles {
public:
    static constexpr std::size_t kPieceBytes = 64 * 1024;
    // What one step of a move writes at most: 1 MB.
    static constexpr std::size_t kPiecesPerStep = 16;
    // AUTOINCREMENT: a file's id is never handed to another file, even after it is dropped.
    // "name": the file beside the store holding the bytes; null for bytes in the store.
    static constexpr const char* kSchema =
        "CREATE TABLE IF NOT EXISTS stored_files ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " size INTEGER NOT NULL,"
        " name TEXT);"
        "CREATE TABLE IF NOT EXISTS stored_file_pieces ("
        " file INTEGER NOT NULL REFERENCES stored_files (id) ON DELETE CASCADE,"
        " n INTEGER NOT NULL,"
        " bytes BLOB NOT NULL,"
        " PRIMARY KEY (file, n));"
        "CREATE TABLE IF NOT EXISTS stored_file_sources ("
        " file INTEGER PRIMARY KEY REFERENCES stored_files (id) ON DELETE CASCADE,"
        " source TEXT NOT NULL,"
        " row INTEGER NOT NULL)";

    // The folder beside the store file `store` where the larger files lie.
    static std::filesystem::path folderOf(const std::filesystem::path& store);
    // Makes the tables (a store made before gains "name") and removes from the folder what no
    // row names: a file kept by a request that never committed, dropped by one whose process
    // ended before it removed the file, or moved in part. At start, before anything else
    // writes. Throws StoreError.
    static void prepare(Store& store);

    // Keeps `bytes` as a new file; its id. The file whole, or nothing: within the store, in a
    // savepoint of its own; beside it, written and flushed to disk before its row, and removed
    // again when the transaction around its row is undone. Refused before anything is written
    // when it would leave the store less room than the connection keeps free for its own
    // writes (`Store::keptFree`: sign-ins, payments). Throws StoreError (diskFull when out of
    // room).
    static std::int64_t keep(Store& store, std::string_view bytes);
    // Keeps `bytes` in pieces of the store, whatever their size: the layout of every file of a
    // store made before larger files went beside it.
    static std::int64_t keepInPieces(Store& store, std::string_view bytes);
    // Drops the file: its pieces at once, its file beside the store once the drop is committed.
    static void drop(Store& store, std::int64_t file);

    // Fills `into` with the bytes from `offset` of a file held in the store (its pieces, or the
    // old row it still lies in), in `store`'s transaction; false when they are not all there.
    // Throws StoreError.
    static bool readInStore(Store& store, std::int64_t file, std::size_t offset,
                            std::span<char> into);

    // For a store made before files were kept in pieces, where `table` has a column "bytes"
    // instead of "file": makes `table` anew by `createTable` (its statement as it is now, which
    // names its file in "file"), each row naming a new stored file whose bytes are still in the
    // old row, and keeps the old rows aside until they are moved. One transaction of small rows;
    // nothing to do for a table made with "file".
    static void startMovingBlobsIn(Store& store, std::string_view table,
                                   std::string_view createTable);
    // The room a step takes at most while it runs: its pieces in the write-ahead log, then
    // as much again as the store grows when the log is moved into it.
    static constexpr std::int64_t kStepRoomBytes = 2 * kPiecesPerStep * kPieceBytes;
    // Whether a step leaves `reserveBytes` of room free for everything else the store does
    // (sign-ins, small writes, the log's own checkpoints).
    static bool roomToMove(Store& store, std::int64_t reserveBytes);
    // Moves up to kPiecesPerStep pieces of the next file still in an old row, in one
    // transaction; a file moved whole leaves its old row. When none is left, drops the old
    // tables. Each step leaves the write-ahead log empty, so the room it took is the store's
    // growth alone. False once nothing is left to move. Throws StoreError (diskFull when out of
    // room): the step is undone, what it wrote to the log is given back with the log's
    // truncation, and every file still reads as before.
    static bool moveSomePieces(Store& store);
    // The files still in old rows, and their bytes.
    struct Left {
        std::int64_t files = 0;
        std::int64_t bytes = 0;
    };
    static Left leftToMove(Store& store);

private:
    static bool moveAStep(Store& store);
};

}  // namespace demoservice
