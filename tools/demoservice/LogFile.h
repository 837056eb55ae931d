#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <mutex>

namespace demoservice {

// The service's log on the disk without growing past a bound: standard error (where every log
// line goes) points at `file`; once it holds `maxBytes`, it becomes "<file>.1", replacing the
// one before, and a new `file` starts. The log takes at most about twice `maxBytes`.
class LogFile {
public:
    static constexpr std::uintmax_t kDefaultMaxBytes = 16 * 1024 * 1024;

    // Opens `file` for appending (0600, created when missing) and points `fd` at it. Throws
    // std::runtime_error when it cannot be opened.
    explicit LogFile(std::filesystem::path file, std::uintmax_t maxBytes = kDefaultMaxBytes,
                     int fd = STDERR_FILENO);
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Starts a new file when the current one is full; from any thread. When the new file
    // cannot be made, the lines keep going to the old one.
    void rotateIfFull();

private:
    const std::filesystem::path file_;
    const std::uintmax_t maxBytes_;
    const int fd_;
    std::mutex mutex_;
};

}  // namespace demoservice
