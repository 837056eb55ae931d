/*
 * Keeps a log file open behind a fixed descriptor number and swaps in a fresh file once it is
 * full. Requests draw down a shared byte estimate, and the real size is looked up only when that
 * runs out.
 */
#include "tools/demoservice/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <stdexcept>
#include <string>

namespace demoservice {

LogFile::LogFile(std::filesystem::path file, std::uintmax_t maxBytes, int fd)
    : file_(std::move(file)), maxBytes_(maxBytes), fd_(fd) {
    const int opened = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (opened < 0) throw std::runtime_error("cannot open the log " + file_.string());
    ::dup2(opened, fd_);
    ::close(opened);
}

void LogFile::rotateIfFull() {
    // fetch_sub returns the value before the subtraction, so this returns while some room is left.
    if (room_.fetch_sub(kBytesCountedARequest, std::memory_order_relaxed) > kBytesCountedARequest) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (room_.load(std::memory_order_relaxed) > 0) return;  // looked at meanwhile
    sizeLooks_.fetch_add(1, std::memory_order_relaxed);
    struct stat status {};
    if (::fstat(fd_, &status) != 0) return;
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    if (size < maxBytes_) {
        room_.store(static_cast<std::int64_t>(maxBytes_ - size), std::memory_order_relaxed);
        return;
    }
    // Set before the open, so a failed one is not retried at the very next request.
    room_.store(static_cast<std::int64_t>(maxBytes_), std::memory_order_relaxed);
    const int fresh = ::open((file_.string() + ".new").c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (fresh < 0) return;
    std::error_code ignored;
    // The full file moves aside first, replacing any earlier ".1".
    std::filesystem::rename(file_, file_.string() + ".1", ignored);
    std::filesystem::rename(file_.string() + ".new", file_, ignored);
    ::dup2(fresh, fd_);
    ::close(fresh);
}

}  // namespace demoservice
