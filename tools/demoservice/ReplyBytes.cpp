#include "tools/demoservice/ReplyBytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tools/demoservice/StorePool.h"

namespace demoservice {
namespace {

constexpr std::size_t kCopyPiece = 256 * 1024;

// The row of the BLOB: its rowid ("id"), the column's type ("type") and length ("size").
std::string blobRowQuery(const StoredBlob& where) {
    const std::string column = quoteIdentifier(where.column);
    return "SELECT rowid AS id, typeof(" + column + ") AS type, length(" + column +
           ") AS size FROM " + quoteIdentifier(where.table) + " WHERE " +
           quoteIdentifier(where.keyColumn) + " = ?";
}

class SharedBytes final : public ReplyBytes {
public:
    explicit SharedBytes(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}
    std::size_t size() const override { return bytes_->size(); }
    bool read(std::size_t offset, std::size_t length, std::string& out) const override {
        if (offset > bytes_->size()) return false;
        out.append(std::string_view(*bytes_).substr(offset, length));
        return true;
    }

private:
    const std::shared_ptr<const std::string> bytes_;
};

// A copy of a stored BLOB in a file of its own, with no name: every piece comes from the
// bytes the reply began with, and no snapshot of the store lasts while a client takes its time.
class FileBytes final : public ReplyBytes {
public:
    FileBytes(int fd, std::size_t size) : fd_(fd), size_(size) {}
    ~FileBytes() override { ::close(fd_); }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    std::size_t size() const override { return size_; }

    bool read(std::size_t offset, std::size_t length, std::string& out) const override {
        if (offset > size_) return false;
        const std::size_t count = std::min(length, size_ - offset);
        const std::size_t at = out.size();
        out.resize(at + count);
        for (std::size_t done = 0; done < count;) {
            const ssize_t read = ::pread(fd_, out.data() + at + done, count - done,
                                         static_cast<off_t>(offset + done));
            if (read < 0 && errno == EINTR) continue;
            if (read <= 0) {
                out.resize(at);
                return false;
            }
            done += static_cast<std::size_t>(read);
        }
        return true;
    }

private:
    const int fd_;
    const std::size_t size_;
};

// A file in `folder` that no name leads to; -1 when none can be made.
int unnamedFile(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name = (folder / "reply-XXXXXX").string();
    const int made = ::mkostemp(name.data(), O_CLOEXEC);
    if (made >= 0) ::unlink(name.c_str());
    return made;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::shared_ptr<const ReplyBytes> sharedBytes(std::shared_ptr<const std::string> bytes) {
    return std::make_shared<SharedBytes>(std::move(bytes));
}

std::shared_ptr<const ReplyBytes> ownedBytes(std::string bytes) {
    return sharedBytes(std::make_shared<const std::string>(std::move(bytes)));
}

std::shared_ptr<const ReplyBytes> storedBytes(StorePool& stores, Store& store,
                                              const StoredBlob& where) {
    const auto row = store.queryOne(blobRowQuery(where), {where.key});
    if (!row || row->get("type").asString() != "blob") return nullptr;
    const auto size = static_cast<std::size_t>(row->get("size").asInt());
    const std::int64_t rowid = row->get("id").asInt();
    const int fd = unnamedFile(stores.file().parent_path());
    if (fd < 0) throw StoreError("no file for a reply: " + std::string(std::strerror(errno)));
    auto bytes = std::make_shared<FileBytes>(fd, size);
    // Copied in the request's own snapshot, a piece at a time.
    std::string piece;
    for (std::size_t offset = 0; offset < size; offset += kCopyPiece) {
        piece.clear();
        if (!store.readBlob(where.table, where.column, rowid, offset, kCopyPiece, piece) ||
            !writeAll(fd, piece)) {
            throw StoreError("cannot copy " + std::string(where.table) + " for a reply");
        }
    }
    return bytes;
}

}  // namespace demoservice
