#include "tools/demoservice/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace demoservice {
namespace {

int openLockFile(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    return ::open((folder / DataFolderLock::kFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

// The process that wrote its id into the lock file, as " (process N)"; "" when it says none.
std::string holderOf(int fd) {
    char text[24] = {};
    const ssize_t read = ::pread(fd, text, sizeof text - 1, 0);
    std::string digits;
    for (ssize_t i = 0; i < read && text[i] >= '0' && text[i] <= '9'; ++i) digits += text[i];
    return digits.empty() ? "" : " (process " + digits + ")";
}

}  // namespace

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) : file_(openLockFile(folder)) {
    const int opened = errno;
    const std::string lockFile = (folder / kFileName).string();
    if (file_.get() < 0) {
        throw std::runtime_error("cannot open " + lockFile + ": " + std::strerror(opened));
    }
    if (::flock(file_.get(), LOCK_EX | LOCK_NB) != 0) {
        if (const int failed = errno; failed != EWOULDBLOCK) {
            throw std::runtime_error("cannot lock " + lockFile + ": " + std::strerror(failed));
        }
        throw std::runtime_error(folder.string() + " is in use by another demo service" +
                                 holderOf(file_.get()) +
                                 "; end that one first, or give this one a data folder of its "
                                 "own (--data DIR)");
    }
    // Who holds it, for the refusal a second service prints; the lock holds without it (a full
    // disk may refuse the write).
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(file_.get(), 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(file_.get(), pid.data(), pid.size(), 0);
    }
}

}  // namespace demoservice
