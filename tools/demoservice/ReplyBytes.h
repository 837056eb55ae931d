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
    // For bytes that lie whole in a file of their own, from its first byte: opens it for a
    // read (a descriptor the caller closes; -1 when it is gone, which is logged). Empty for
    // bytes that lie in no such file.
    virtual std::function<int()> fileOpener() const { return {}; }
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
// The stored file the row names, as `store` (the request's) sees it, read later a piece at a
// time in short reads of their own on `stores`: no snapshot lasts while a client takes its time,
// nothing is written for a reply, and only the pieces sent are read. A file dropped meanwhile
// ends the reply where its pieces went missing; it never sends another file's bytes. A file
// not yet moved out of a row of an older store reads from that row. None when
// `store` holds no such row; StoreError when the row names a file the store lacks.
std::shared_ptr<const ReplyBytes> storedBytes(StorePool& stores, Store& store,
                                              const StoredFileRow& where);

}  // namespace demoservice
