#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/demoservice/Store.h"

namespace demoservice {

// The files the service keeps for its clients (pictures, attachments), each in pieces of
// kPieceBytes, a row apiece, under an id that is never used again. A stored file never changes:
// a replacement is a new file, and a file dropped takes its pieces with it. So a reply reads the
// pieces it sends one short read at a time, each piece holding the bytes the reply began with
// or none at all (then the reply is cut), and a range or a HEAD reads only the pieces it needs.
class StoredFiles {
public:
    static constexpr std::size_t kPieceBytes = 64 * 1024;
    // AUTOINCREMENT: a file's id is never handed to another file, even after it is dropped.
    static constexpr const char* kSchema =
        "CREATE TABLE IF NOT EXISTS stored_files ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " size INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS stored_file_pieces ("
        " file INTEGER NOT NULL REFERENCES stored_files (id) ON DELETE CASCADE,"
        " n INTEGER NOT NULL,"
        " bytes BLOB NOT NULL,"
        " PRIMARY KEY (file, n))";

    // Keeps `bytes` as a new file; its id.
    static std::int64_t keep(Store& store, std::string_view bytes);
    // Drops the file and its pieces.
    static void drop(Store& store, std::int64_t file);
    // For a store made before files were kept in pieces: moves each row's BLOB in `table`'s
    // column "bytes" into a stored file that the row names in its column "file", and drops the
    // column. Nothing to do for a table made with "file".
    static void moveBlobsIn(Store& store, std::string_view table);
};

}  // namespace demoservice
