#include "tools/demoservice/ReplyBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <variant>

#include "platform/foundation/FileDescriptor.h"
#include "tools/demoservice/ReadAhead.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/StorePool.h"
#include "tools/demoservice/StoredFiles.h"

namespace demoservice {
namespace {

// The stored file a row names: its id ("id", null when the store lacks it), size ("size") and
// name beside the store ("name", null for a file held in the store).
std::string fileRowQuery(const StoredFileRow& where) {
    return "SELECT f.id AS id, f.size AS size, f.name AS name FROM " +
           quoteIdentifier(where.table) +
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

[[noreturn]] void throwFailed(const char* what, const std::string& name) {
    throw StoreError(std::string(what) + " " + name + ": " + std::system_category().message(errno));
}

// The file `name` beside the store, opened to read; none when it is gone. Throws StoreError.
std::shared_ptr<const sys::FileDescriptor> openBeside(const StorePool& stores,
                                                      const std::string& name) {
    const int folder = stores.filesFolder();
    if (folder < 0) return nullptr;
    const int opened = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened < 0 && errno != ENOENT) throwFailed("cannot open", name);
    return opened < 0 ? nullptr : std::make_shared<const sys::FileDescriptor>(opened);
}

// Whether the stored file is no longer in the store as it stands now, outside the request's
// snapshot: dropped by a request that committed since the snapshot began.
bool droppedSince(StorePool& stores, std::int64_t file) {
    const StorePool::Lease now = stores.reader();
    return !now.store().queryOne("SELECT 1 AS kept FROM stored_files WHERE id = ?", {file});
}

// A stored file, its bytes held from the moment it was found in the request's snapshot: one
// beside the store by its open descriptor (sent from there, or read with a call a piece), one
// of a single piece by its bytes in memory. A larger one in pieces of the store is read a piece
// at a time, each read a short read transaction of its own on a connection leased for it
// alone; its bytes never change, so a read holds the bytes the reply began with or fails (the
// file was dropped meanwhile).
class StoredFileBytes final : public ReplyBytes {
public:
    // Where the bytes are: beside the store (`name`, and the file opened, none when it was
    // gone), held in memory, or in pieces of the store.
    struct Beside {
        std::string name;
        std::shared_ptr<const sys::FileDescriptor> file;
    };
    using Held = std::shared_ptr<const std::string>;
    struct InPieces {};
    using Source = std::variant<Beside, Held, InPieces>;

    StoredFileBytes(StorePool& stores, std::int64_t file, std::size_t size, Source source)
        : stores_(stores), file_(file), size_(size), source_(std::move(source)) {}

    std::size_t size() const override { return size_; }

    std::optional<std::uint64_t> unchangingKey() const override {
        return static_cast<std::uint64_t>(file_);
    }

    std::shared_ptr<const sys::FileDescriptor> file() const override {
        const auto* beside = std::get_if<Beside>(&source_);
        return beside ? beside->file : nullptr;
    }

    bool read(std::size_t offset, std::span<char> into) const override {
        if (offset > size_ || into.size() > size_ - offset) return false;
        if (into.empty()) return true;
        if (const auto* held = std::get_if<Held>(&source_)) {
            if ((*held)->size() < offset + into.size()) return false;
            std::copy_n((*held)->data() + offset, into.size(), into.data());
            return true;
        }
        try {
            const auto* beside = std::get_if<Beside>(&source_);
            if (beside ? readBeside(*beside, offset, into) : readInStore(offset, into)) return true;
            logDropped(file_);
        } catch (const StoreError& error) {
            logUnreadable(file_, error);
        }
        return false;
    }

    std::vector<ByteRange> missing(Store& store, std::size_t offset,
                                   std::size_t length) const override {
        if (offset > size_) return {{offset, length}};
        const std::size_t count = std::min(length, size_ - offset);
        if (count == 0) return {};
        if (const auto* held = std::get_if<Held>(&source_)) {
            return gapPast((*held)->size(), offset, count);
        }
        if (const auto* beside = std::get_if<Beside>(&source_)) {
            return missingBeside(*beside, offset, count);
        }
        return missingInStore(store, offset, count);
    }

private:
    static constexpr std::size_t kPiece = StoredFiles::kPieceBytes;

    static void addGap(std::vector<ByteRange>& gaps, ByteRange gap) {
        if (!gaps.empty() && gaps.back().first + gaps.back().length == gap.first) {
            gaps.back().length += gap.length;
        } else {
            gaps.push_back(gap);
        }
    }

    // What of [offset, offset + count) lies past `held` bytes.
    static std::vector<ByteRange> gapPast(std::size_t held, std::size_t offset, std::size_t count) {
        const std::size_t from = std::max(offset, held);
        if (from >= offset + count) return {};
        return {{from, offset + count - from}};
    }

    // The file beside the store: what of [offset, offset + count) lies past its end (all of it
    // when it was gone).
    static std::vector<ByteRange> missingBeside(const Beside& beside, std::size_t offset,
                                                std::size_t count) {
        if (!beside.file) return {{offset, count}};
        struct stat status {};
        if (::fstat(beside.file->get(), &status) != 0) throwFailed("cannot look at", beside.name);
        return gapPast(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)), offset, count);
    }

    std::vector<ByteRange> missingInStore(Store& store, std::size_t offset,
                                          std::size_t count) const {
        const std::size_t first = offset / kPiece;
        const std::size_t last = (offset + count - 1) / kPiece;
        const std::vector<Row> present = store.query(
            "SELECT n, length(bytes) AS bytes FROM stored_file_pieces"
            " WHERE file = ? AND n BETWEEN ? AND ? ORDER BY n",
            {file_, static_cast<std::int64_t>(first), static_cast<std::int64_t>(last)});
        std::vector<ByteRange> gaps;
        std::size_t next = 0;  // into `present`
        for (std::size_t n = first; n <= last; ++n) {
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

    // Whether the file, not yet moved whole, is all in its row of an older store.
    bool heldByOldRow(Store& store) const {
        const auto old =
            store.queryOne("SELECT source, row FROM stored_file_sources WHERE file = ?", {file_});
        if (!old) return false;
        const auto row =
            store.queryOne("SELECT length(bytes) AS size FROM " +
                               quoteIdentifier(old->get("source").asString()) + " WHERE rowid = ?",
                           {old->get("row")});
        return row && row->get("size").isInt() &&
               static_cast<std::size_t>(row->get("size").asInt()) == size_;
    }

    static void logDropped(std::int64_t file) {
        writeLog("stored file " + std::to_string(file) + " dropped while a reply sent it");
    }
    static void logUnreadable(std::int64_t file, const StoreError& error) {
        writeLog("stored file " + std::to_string(file) + " unreadable: " + error.what());
    }

    // Reads the file beside the store into `into`, a call a piece; false when it was gone or
    // is shorter than its row says.
    static bool readBeside(const Beside& beside, std::size_t offset, std::span<char> into) {
        if (!beside.file) return false;
        for (std::size_t done = 0; done < into.size();) {
            const ssize_t n = ::pread(beside.file->get(), into.data() + done, into.size() - done,
                                      static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throwFailed("cannot read", beside.name);
            if (n == 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Reads the file's pieces (or its old row) in one snapshot, their pages read ahead a block
    // a call.
    bool readInStore(std::size_t offset, std::span<char> into) const {
        const StorePool::Lease lease = stores_.reader();
        Store& store = lease.store();
        const Store::Transaction snapshot(store, Store::Transaction::Kind::Read);
        const ReadAheadScope readAhead(into.size());
        return StoredFiles::readInStore(store, file_, offset, into);
    }

    StorePool& stores_;
    const std::int64_t file_;
    const std::size_t size_;
    const Source source_;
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
    const std::int64_t file = row->get("id").asInt();
    const auto size = static_cast<std::size_t>(row->get("size").asInt());
    stores.fileFound();
    using Bytes = StoredFileBytes;
    if (const sys::Value& name = row->get("name"); name.isString()) {
        auto opened = openBeside(stores, name.asString());
        // Its file goes once its drop is committed: gone now, the file is no longer stored.
        // Gone from a file still stored, the reply says which bytes it lacks.
        if (!opened && droppedSince(stores, file)) return nullptr;
        return std::make_shared<Bytes>(stores, file, size,
                                       Bytes::Beside{name.asString(), std::move(opened)});
    }
    if (size <= StoredFiles::kPieceBytes) {
        // Read in the request's snapshot: the reply holds the bytes as they were found.
        const auto held = stores.smallFiles().get(std::to_string(file), [&](std::string_view) {
            std::string bytes(size, '\0');
            return StoredFiles::readInStore(store, file, 0, bytes)
                       ? std::optional<std::string>(std::move(bytes))
                       : std::nullopt;
        });
        // A piece missing: the reply says which bytes it lacks.
        if (held) return std::make_shared<Bytes>(stores, file, size, *held);
    }
    return std::make_shared<Bytes>(stores, file, size, Bytes::InPieces{});
}

}  // namespace demoservice
