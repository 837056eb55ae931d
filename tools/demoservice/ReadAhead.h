#pragma once

#include <cstddef>
#include <cstdint>

namespace demoservice {

// While one stands on a thread, the store connections that thread uses read their main file
// ahead: a page read right after the one before brings the next pages with it, a block of
// kBlockBytes in one call, and the pages after come from that block. SQLite reads a page (4 KB)
// a call, so an 8 MB stored file cost two thousand calls. Only inside a read transaction: the
// pages a snapshot reads from the main file do not change while it stands (a checkpoint copies
// only pages every snapshot reads from the log), so a block read in it serves it right; it is
// dropped with the scope.
class ReadAheadScope {
public:
    // A stored file's piece (64 KB) lies in seventeen pages, mostly in order.
    static constexpr std::size_t kBlockBytes = 64 * 1024;

    // Reads ahead `bytes` at most in all (what the reader wants): the pages past them come a
    // page a call, so nothing is read that is not wanted.
    explicit ReadAheadScope(std::size_t bytes);
    ~ReadAheadScope();
    ReadAheadScope(const ReadAheadScope&) = delete;
    ReadAheadScope& operator=(const ReadAheadScope&) = delete;

    // The scope standing on this thread; none outside one.
    static ReadAheadScope* current();

    // The block read last: whose file, where it starts and how long it is.
    const void* file = nullptr;
    std::int64_t start = 0;
    std::size_t length = 0;
    // Where the last page read ended: a read there goes on in order.
    const void* lastFile = nullptr;
    std::int64_t lastEnd = -1;
    std::size_t left;  // still wanted: a block reads no further
    // This thread's block, kept for the next scope on it.
    char* block;

private:
    ReadAheadScope* outer_;
};

// The name of the file system layer that reads ahead (SQLite's own otherwise), registered at
// the first call; for the connections that read stored files.
const char* readAheadVfs();

}  // namespace demoservice
