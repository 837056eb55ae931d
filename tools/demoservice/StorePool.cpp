/*
 * Lends out store connections as leases: one writer, under a mutex the lease holds, and readers
 * taken from an idle list that ending leases refill. A lease points back into the pool, so it must
 * end first.
 */
#include "tools/demoservice/StorePool.h"

#include <fcntl.h>
#include <unistd.h>

#include "tools/demoservice/StoredFiles.h"

namespace demoservice {

StorePool::~StorePool() {
    if (const int folder = folder_.load(); folder >= 0) ::close(folder);
}

StorePool::Lease::Lease(StorePool& pool, std::unique_lock<std::mutex> writing, Store* store,
                        std::unique_ptr<Store> reader)
    : pool_(&pool), writing_(std::move(writing)), store_(store), reader_(std::move(reader)) {}

// Writer leases and moved-from ones have no reader_; a held writerMutex_ is released by writing_'s
// own destructor.
StorePool::Lease::~Lease() {
    if (!reader_) return;
    std::lock_guard lock(pool_->readersMutex_);
    // With 16 idle already, reader_ keeps the connection and closes it only after this lock is
    // released.
    if (pool_->idleReaders_.size() < kIdleReaders)
        pool_->idleReaders_.push_back(std::move(reader_));
}

StorePool::Lease StorePool::writer() {
    std::unique_lock lock(writerMutex_);
    // A failed open throws and leaves writer_ null, so the next call tries again.
    if (!writer_) writer_ = std::make_unique<Store>(file_);
    return Lease(*this, std::move(lock), writer_.get(), nullptr);
}

StorePool::Lease StorePool::reader() {
    std::unique_ptr<Store> reader;
    {
        std::lock_guard lock(readersMutex_);
        if (!idleReaders_.empty()) {
            reader = std::move(idleReaders_.back());
            idleReaders_.pop_back();
        }
    }
    if (!reader) reader = std::make_unique<Store>(file_, Store::Access::ReadOnly);
    Store* store = reader.get();
    return Lease(*this, {}, store, std::move(reader));
}

int StorePool::filesFolder() const {
    if (const int folder = folder_.load(std::memory_order_acquire); folder >= 0) return folder;
    std::lock_guard lock(folderMutex_);
    // Another thread may have opened it meanwhile; a failed open stores -1, so the next call tries
    // again.
    if (folder_.load() < 0) {
        folder_.store(
            ::open(StoredFiles::folderOf(file_).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC),
            std::memory_order_release);
    }
    return folder_.load();
}

std::size_t StorePool::idleReaders() const {
    std::lock_guard lock(readersMutex_);
    return idleReaders_.size();
}

}  // namespace demoservice
