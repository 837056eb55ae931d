#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>

#include "tools/demoservice/ServiceLog.h"

namespace demoservice {

// The service's log on the disk without growing past a bound: standard error (where every log
// line goes) points at `file`; once it holds `maxBytes`, it becomes "<file>.1", replacing the
// one before, and a new `file` starts. The log takes at most about twice `maxBytes`.
class LogFile {
public:
    static constexpr std::uintmax_t kDefaultMaxBytes = 16 * 1024 * 1024;
    // What a request is counted to have logged at most (its line and one more), so that the
    // file's size is looked at only once the requests since the last look may have filled it.
    static constexpr std::int64_t kBytesCountedARequest = 2 * kMaxLogLineBytes;

    // Opens `file` for appending (0600, created when missing) and points `fd` at it. Throws
    // std::runtime_error when it cannot be opened.
    explicit LogFile(std::filesystem::path file, std::uintmax_t maxBytes = kDefaultMaxBytes,
                     int fd = STDERR_FILENO);
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Starts a new file when the current one is full; from any thread, after each request.
    // When the new file cannot be made, the lines keep going to the old one.
    void rotateIfFull();
    // How many times the file's size was looked at.
    std::uint64_t sizeLooks() const { return sizeLooks_.load(std::memory_order_relaxed); }

private:
    const std::filesystem::path file_;
    const std::uintmax_t maxBytes_;
    const int fd_;
    std::mutex mutex_;
    // The bytes the file may still take, less what the requests since the last look are
    // counted to have logged: a request that leaves it above zero can not have filled the file,
    // and passes without a lock or a system call.
    std::atomic<std::int64_t> room_ = 0;
    std::atomic<std::uint64_t> sizeLooks_ = 0;
};

}  // namespace demoservice
