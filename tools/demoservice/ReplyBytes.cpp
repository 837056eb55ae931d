#include "tools/demoservice/ReplyBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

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

// A stored file. One kept beside the store is read straight into the caller's buffer, opened
// by its name for each read: a file dropped meanwhile is gone by then, and a reply holds no
// descriptor while its reader takes its time. One held in the store is read in a short read
// transaction of its own on a connection leased for it alone. Either way the bytes of a file
// never change, so a read holds the bytes the reply began with or fails.
class StoredFileBytes final : public ReplyBytes {
public:
    StoredFileBytes(StorePool& stores, std::int64_t file, std::size_t size,
                    std::optional<std::string> name)
        : stores_(stores), file_(file), size_(size), name_(std::move(name)) {}

    std::size_t size() const override { return size_; }

    std::optional<std::uint64_t> unchangingKey() const override {
        return static_cast<std::uint64_t>(file_);
    }

    std::function<int()> fileOpener() const override {
        if (!name_) return {};
        return [&stores = stores_, file = file_, name = *name_] {
            try {
                const int opened = openBeside(stores, name);
                if (opened < 0) logDropped(file);
                return opened;
            } catch (const StoreError& error) {
                logUnreadable(file, error);
                return -1;
            }
        };
    }

    bool read(std::size_t offset, std::span<char> into) const override {
        if (offset > size_ || into.size() > size_ - offset) return false;
        if (into.empty()) return true;
        try {
            if (name_ ? readBeside(offset, into) : readInStore(offset, into)) return true;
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
        return name_ ? missingBeside(offset, count) : missingInStore(store, offset, count);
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

    // The file beside the store: what of [offset, offset + count) lies past its end.
    std::vector<ByteRange> missingBeside(std::size_t offset, std::size_t count) const {
        struct stat status {};
        const int folder = stores_.filesFolder();
        if (folder < 0 || ::fstatat(folder, name_->c_str(), &status, 0) != 0) {
            if (folder >= 0 && errno != ENOENT) throwFailed("cannot look at", *name_);
            return {{offset, count}};
        }
        const auto held = static_cast<std::size_t>(std::max<off_t>(status.st_size, 0));
        const std::size_t from = std::max(offset, held);
        if (from >= offset + count) return {};
        return {{from, offset + count - from}};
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

    [[noreturn]] static void throwFailed(const char* what, const std::string& name) {
        throw StoreError(std::string(what) + " " + name + ": " +
                         std::system_category().message(errno));
    }

    static void logDropped(std::int64_t file) {
        writeLog("stored file " + std::to_string(file) + " dropped while a reply sent it");
    }
    static void logUnreadable(std::int64_t file, const StoreError& error) {
        writeLog("stored file " + std::to_string(file) + " unreadable: " + error.what());
    }

    // The file `name` beside the store, opened to read; -1 when it is gone. Throws StoreError.
    static int openBeside(const StorePool& stores, const std::string& name) {
        const int folder = stores.filesFolder();
        if (folder < 0) return -1;
        const int opened = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC);
        if (opened < 0 && errno != ENOENT) throwFailed("cannot open", name);
        return opened;
    }

    // Reads the file beside the store into `into`: an open, a read a piece, a close. False when
    // the file is gone or shorter than its row says.
    bool readBeside(std::size_t offset, std::span<char> into) const {
        const sys::FileDescriptor file(openBeside(stores_, *name_));
        if (file.get() < 0) return false;
        for (std::size_t done = 0; done < into.size();) {
            const ssize_t n = ::pread(file.get(), into.data() + done, into.size() - done,
                                      static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throwFailed("cannot read", *name_);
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
    // The file's name beside the store; none for a file held in the store.
    const std::optional<std::string> name_;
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
    const sys::Value& name = row->get("name");
    return std::make_shared<StoredFileBytes>(
        stores, row->get("id").asInt(), static_cast<std::size_t>(row->get("size").asInt()),
        name.isString() ? std::optional<std::string>(name.asString()) : std::nullopt);
}

}  // namespace demoservice
