#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "tools/demoservice/PictureCache.h"
#include "tools/demoservice/Store.h"

namespace demoservice {

// The service's connections to its store, for requests on many threads: one writer, held by
// one request at a time, and read-only connections for requests that only read, one per
// request running at once. In WAL mode the readers read their snapshot beside the writer, so a
// read waits for no lock of the service's. Readers that are let go are kept for the next
// request, `kIdleReaders` at most; the others close, so a burst of readers leaves no
// connection (and no page cache) behind.
class StorePool {
public:
    // As many as the workers of an 8-core machine: a steady load opens no connection a request.
    static constexpr std::size_t kIdleReaders = 16;

    explicit StorePool(std::filesystem::path file) : file_(std::move(file)) {}
    ~StorePool();
    StorePool(const StorePool&) = delete;
    StorePool& operator=(const StorePool&) = delete;

    // A connection for the lease's lifetime.
    class Lease {
    public:
        Lease(Lease&&) = default;
        ~Lease();
        Store& store() const { return *store_; }

    private:
        friend class StorePool;
        Lease(StorePool& pool, std::unique_lock<std::mutex> writing, Store* store,
              std::unique_ptr<Store> reader);

        StorePool* pool_;
        std::unique_lock<std::mutex> writing_;
        Store* store_;
        std::unique_ptr<Store> reader_;
    };

    // Waits until the writer is free. Throws StoreError when the file cannot be opened.
    Lease writer();
    Lease reader();

    const std::filesystem::path& file() const { return file_; }
    // The folder of the files kept beside the store (StoredFiles::folderOf), opened once for
    // every read of them; -1 while there is none.
    int filesFolder() const;
    // How many readers wait for the next request now.
    std::size_t idleReaders() const;

    // The bytes of small stored files (one piece at most) that requests read lately, by the
    // file's id, so that a small picture asked for again is not read from the store again. A
    // file's id is never given to another file and a file never changes, so what is kept under
    // an id stays right; a file replaced or dropped is no longer named by any row, never found
    // again, and its bytes are the first to go as others are kept.
    PictureCache& smallFiles() { return smallFiles_; }
    static constexpr std::size_t kSmallFilesBytes = 8 * 1024 * 1024;

    // Runs `step` each time a stored file's row is found by a request, before its bytes are
    // opened or read (a test holds a request there); none by default.
    void setFileFoundForTesting(std::function<void()> step) {
        fileFoundForTesting_ = std::move(step);
    }
    void fileFound() const {
        if (fileFoundForTesting_) fileFoundForTesting_();
    }

private:
    const std::filesystem::path file_;
    std::mutex writerMutex_;
    std::unique_ptr<Store> writer_;
    mutable std::mutex readersMutex_;
    std::vector<std::unique_ptr<Store>> idleReaders_;
    mutable std::mutex folderMutex_;
    mutable std::atomic<int> folder_{-1};
    PictureCache smallFiles_{kSmallFilesBytes, [](std::string_view) { return std::nullopt; }};
    std::function<void()> fileFoundForTesting_;
};

}  // namespace demoservice
