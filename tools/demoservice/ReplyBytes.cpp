#include "tools/demoservice/ReplyBytes.h"

#include <algorithm>
#include <optional>

#include "tools/demoservice/ReadAhead.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/StorePool.h"
#include "tools/demoservice/StoredFiles.h"

namespace demoservice {
namespace {

// The stored file a row names: its id ("id", null when the store lacks it) and size ("size").
std::string fileRowQuery(const StoredFileRow& where) {
    return "SELECT f.id AS id, f.size AS size FROM " + quoteIdentifier(where.table) +
           " AS t LEFT JOIN stored_files AS f ON f.id = t.file WHERE t." +
           quoteIdentifier(where.keyColumn) + " = ?";
}

class SharedBytes final : public ReplyBytes {
public:
    explicit SharedBytes(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}
    std::size_t size() const override { return bytes_->size(); }
    bool read(std::size_t offset, std::span<char> into) const override {
        if (offset > bytes_->size() || into.size() > bytes_->size() - offset) return false;
        std::copy_n(bytes_->data() + offset, into.size(), into.data());
        return true;
    }

private:
    const std::shared_ptr<const std::string> bytes_;
};

// A stored file, each read a short read transaction of its own on a connection leased for it
// alone: the pieces of a file never change, so a read holds the bytes the reply began with or
// fails. A file still being moved out of a row of an older store is read from that row, whose
// bytes are the same.
class StoredFileBytes final : public ReplyBytes {
public:
    StoredFileBytes(StorePool& stores, std::int64_t file, std::size_t size)
        : stores_(stores), file_(file), size_(size) {}

    std::size_t size() const override { return size_; }

    std::optional<std::uint64_t> unchangingKey() const override {
        return static_cast<std::uint64_t>(file_);
    }

    bool read(std::size_t offset, std::span<char> into) const override {
        if (offset > size_ || into.size() > size_ - offset) return false;
        if (into.empty()) return true;
        try {
            if (readBytes(offset, into)) return true;
            writeLog("stored file " + std::to_string(file_) + " dropped while a reply sent it");
        } catch (const StoreError& error) {
            writeLog("stored file " + std::to_string(file_) + " unreadable: " + error.what());
        }
        return false;
    }

    std::vector<ByteRange> missing(Store& store, std::size_t offset,
                                   std::size_t length) const override {
        if (offset > size_) return {{offset, length}};
        const std::size_t count = std::min(length, size_ - offset);
        if (count == 0) return {};
        const Pieces wanted(offset, count);
        const std::vector<Row> present = store.query(
            "SELECT n, length(bytes) AS bytes FROM stored_file_pieces"
            " WHERE file = ? AND n BETWEEN ? AND ? ORDER BY n",
            {file_, static_cast<std::int64_t>(wanted.first),
             static_cast<std::int64_t>(wanted.last)});
        std::vector<ByteRange> gaps;
        std::size_t next = 0;  // into `present`
        for (std::size_t n = wanted.first; n <= wanted.last; ++n) {
            const std::size_t start = n * kPiece;
            const std::size_t end = std::min(size_, start + kPiece);
            std::size_t held = 0;
            if (next < present.size() &&
                static_cast<std::size_t>(present[next].get("n").asInt()) == n) {
                held = std::min(end - start,
                                static_cast<std::size_t>(present[next++].get("bytes").asInt()));
            }
            const std::size_t from = std::max(offset, start + held);
            const std::size_t to = std::min(offset + count, end);
            if (from < to) addGap(gaps, {from, to - from});
        }
        return gaps.empty() || heldByOldRow(store) ? std::vector<ByteRange>() : gaps;
    }

private:
    static constexpr std::size_t kPiece = StoredFiles::kPieceBytes;

    // The pieces [first, last] that bytes [offset, offset + count) lie in.
    struct Pieces {
        Pieces(std::size_t offset, std::size_t count)
            : first(offset / kPiece), last((offset + count - 1) / kPiece) {}
        std::size_t count() const { return last - first + 1; }
        std::size_t first;
        std::size_t last;
    };

    static void addGap(std::vector<ByteRange>& gaps, ByteRange gap) {
        if (!gaps.empty() && gaps.back().first + gaps.back().length == gap.first) {
            gaps.back().length += gap.length;
        } else {
            gaps.push_back(gap);
        }
    }

    // Whether the file, not yet moved whole, is all in its row of an older store.
    bool heldByOldRow(Store& store) const {
        const auto old = oldRow(store);
        if (!old) return false;
        const auto row = store.queryOne(
            "SELECT length(bytes) AS size FROM " + quoteIdentifier(old->table) + " WHERE rowid = ?",
            {old->rowid});
        return row && row->get("size").isInt() &&
               static_cast<std::size_t>(row->get("size").asInt()) == size_;
    }

    // The row of an older store's table that holds the file while it is moved.
    struct OldRow {
        std::string table;
        std::int64_t rowid;
    };
    std::optional<OldRow> oldRow(Store& store) const {
        const auto row =
            store.queryOne("SELECT source, row FROM stored_file_sources WHERE file = ?", {file_});
        if (!row) return std::nullopt;
        return OldRow{row->get("source").asString(), row->get("row").asInt()};
    }

    // Fills `into` with the bytes from `offset`; false when the store no longer holds them all.
    bool readBytes(std::size_t offset, std::span<char> into) const {
        const std::size_t count = into.size();
        const Pieces wanted(offset, count);
        const StorePool::Lease lease = stores_.reader();
        Store& store = lease.store();
        // One snapshot: the pieces read are the rows found.
        const Store::Transaction snapshot(store, Store::Transaction::Kind::Read);
        const std::vector<Row> pieces = store.query(
            "SELECT rowid AS id FROM stored_file_pieces WHERE file = ? AND n BETWEEN ? AND ?"
            " ORDER BY n",
            {file_, static_cast<std::int64_t>(wanted.first),
             static_cast<std::int64_t>(wanted.last)});
        if (pieces.size() != wanted.count()) {
            const auto old = oldRow(store);
            if (!old) return false;
            const ReadAheadScope readAhead(count);
            Store::BlobReader reader(store, old->table, "bytes");
            return reader.read(old->rowid, offset, into);
        }
        // The bytes' pages are read ahead, a block a call, inside the snapshot.
        const ReadAheadScope readAhead(count);
        Store::BlobReader reader(store, "stored_file_pieces", "bytes");
        for (std::size_t n = wanted.first; n <= wanted.last; ++n) {
            const std::size_t start = n * kPiece;
            const std::size_t from = std::max(offset, start) - start;
            const std::size_t to = std::min(offset + count, start + kPiece) - start;
            if (!reader.read(pieces[n - wanted.first].get("id").asInt(), from,
                             into.subspan(start + from - offset, to - from))) {
                return false;
            }
        }
        return true;
    }

    StorePool& stores_;
    const std::int64_t file_;
    const std::size_t size_;
};

}  // namespace

std::shared_ptr<const ReplyBytes> sharedBytes(std::shared_ptr<const std::string> bytes) {
    return std::make_shared<SharedBytes>(std::move(bytes));
}

std::shared_ptr<const ReplyBytes> ownedBytes(std::string bytes) {
    return sharedBytes(std::make_shared<const std::string>(std::move(bytes)));
}

std::shared_ptr<const ReplyBytes> storedBytes(StorePool& stores, Store& store,
                                              const StoredFileRow& where) {
    const auto row = store.queryOne(fileRowQuery(where), {where.key});
    if (!row) return nullptr;
    if (!row->get("id").isInt()) {
        throw StoreError(std::string(where.table) + " names a stored file the store lacks");
    }
    return std::make_shared<StoredFileBytes>(stores, row->get("id").asInt(),
                                             static_cast<std::size_t>(row->get("size").asInt()));
}

}  // namespace demoservice
