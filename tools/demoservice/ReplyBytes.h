#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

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
    // Appends `length` bytes from `offset` to `out`; false when they are gone (deleted since
    // the reply began).
    virtual bool read(std::size_t offset, std::size_t length, std::string& out) const = 0;
};

// Bytes kept in memory and shared by every reply that sends them (a drawn picture).
std::shared_ptr<const ReplyBytes> sharedBytes(std::shared_ptr<const std::string> bytes);
// A reply's own bytes (a page, a short text).
std::shared_ptr<const ReplyBytes> ownedBytes(std::string bytes);

// Where a BLOB lies in the store: the row of `table` whose `keyColumn` is `key`. The names are
// the service's own, never a client's.
struct StoredBlob {
    std::string_view table;
    std::string_view column;
    std::string_view keyColumn;
    sys::Value key;
};
// The BLOB's bytes as `store` (the request's, in its snapshot) holds them, copied to a file of
// the reply's own that no name leads to (beside the store), read a piece at a time from there:
// a row replaced or deleted meanwhile changes nothing of a reply under way, and no snapshot
// lasts while a client takes its time. None when `store` holds no such row, or it is no BLOB.
// Throws StoreError when the copy cannot be made.
std::shared_ptr<const ReplyBytes> storedBytes(StorePool& stores, Store& store,
                                              const StoredBlob& where);

}  // namespace demoservice
