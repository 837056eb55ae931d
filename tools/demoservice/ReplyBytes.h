#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Value.h"
#include "tools/demoservice/ByteRanges.h"

namespace demoservice {

class Store;
class StorePool;

// The bytes of a reply that is no envelope, read a piece at a time as the client takes them: a
// client that reads slowly holds a piece, never a copy of the file. Safe to read from many
// threads.
class ReplyBytes {
public:
    virtual ~ReplyBytes() = default;
    virtual std::size_t size() const = 0;
    // Fills `into` with the bytes from `offset`; false when they are not all there (past the
    // end, dropped since the reply began) or cannot be read.
    virtual bool read(std::size_t offset, std::span<char> into) const = 0;
    // Appends `length` bytes from `offset` (fewer past the end) to `out`; false as above.
    bool read(std::size_t offset, std::size_t length, std::string& out) const {
        if (offset > size()) return false;
        const std::size_t at = out.size();
        out.resize(at + std::min(length, size() - offset));
        if (read(offset, std::span<char>(out).subspan(at))) return true;
        out.resize(at);
        return false;
    }
    // For bytes that lie whole in a file of their own, from its first byte: that file, open
    // since the bytes were found, for a reply to send them from. None for bytes that lie in no
    // such file (or whose file was gone when they were found).
    virtual std::shared_ptr<const sys::FileDescriptor> file() const { return nullptr; }
    // A key the bytes never change under, for as long as the process runs (a stored file's
    // id, never given to another file); none for bytes that have no such key.
    virtual std::optional<std::uint64_t> unchangingKey() const { return std::nullopt; }
    // The bytes of [offset, offset + length) that are not there to be read in `snapshot` (the
    // request's read transaction), in order, adjacent ones joined; none when all are. Reads
    // none of the bytes. Throws StoreError.
    virtual std::vector<ByteRange> missing(Store& /*snapshot*/, std::size_t /*offset*/,
                                           std::size_t /*length*/) const {
        return {};
    }
};

// Bytes kept in memory and shared by every reply that sends them (a drawn picture).
std::shared_ptr<const ReplyBytes> sharedBytes(std::shared_ptr<const std::string> bytes);
// A reply's own bytes (a page, a short text).
std::shared_ptr<const ReplyBytes> ownedBytes(std::string bytes);

// Where a stored file (StoredFiles) is named: the column "file" of the row of `table` whose
// `keyColumn` is `key`. The names are the service's own, never a client's.
struct StoredFileRow {
    std::string_view table;
    std::string_view keyColumn;
    sys::Value key;
};
// The stored file the row names, as `store` (the request's snapshot) sees it. Its bytes are
// held from here on, as they were: a file beside the store is opened here, once, and the reply
// sends from that descriptor; a file of one piece is read here (or found among the small files
// kept in memory, `StorePool::smallFiles`). A file found in the snapshot but dropped and removed
// by a request that committed since is no file: none, as for a row the store does not hold.
// A larger file in pieces of the store (as a store made before kept every file) is read later a
// piece at a time in short reads of their own on `stores`: no snapshot lasts while a client
// takes its time, and only the pieces sent are read; dropped meanwhile, its reply ends where
// its pieces went missing, never going on with another file's bytes. A file not yet moved out
// of a row of an older store reads from that row. Nothing is written for a reply. None when
// `store` holds no such row; StoreError when the row names a file the store lacks, or the
// file beside it cannot be opened for another cause than its absence.
std::shared_ptr<const ReplyBytes> storedBytes(StorePool& stores, Store& store,
                                              const StoredFileRow& where);

}  // namespace demoservice
