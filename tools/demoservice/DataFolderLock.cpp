/*
 * Claims a data folder by opening the folder itself and taking an exclusive flock on the
 * descriptor. The constructor either ends holding the lock or throws, so a DataFolderLock that
 * exists has its folder. When another holder is in the way, /proc/locks is searched for its
 * process number, which only serves the message.
 */
#include "tools/demoservice/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace demoservice {
namespace {

int openFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    // The lock lasts while any copy of this descriptor is open; O_CLOEXEC keeps a program started
    // by the service from inheriting one.
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The process holding the kernel's lock on the folder, as " (process N)", from the kernel's
// list of the locks held (/proc/locks: "1: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode>
// 0 EOF"); "" when the list does not say.
std::string holderOf(int folder) {
    struct stat status {};
    if (::fstat(folder, &status) != 0) return "";
    char where[64];
    // Must match the kernel's text exactly, the device in hex and the inode in decimal: device 8:1
    // with inode 42 is "08:01:42".
    std::snprintf(where, sizeof where, "%02x:%02x:%ju", ::major(status.st_dev),
                  ::minor(status.st_dev), static_cast<std::uintmax_t>(status.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, lockedFile;
        fields >> number >> kind >> mode >> access >> pid >> lockedFile;
        if (kind == "FLOCK" && lockedFile == where) return " (process " + pid + ")";
    }
    return "";
}

}  // namespace

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) : folder_(openFolder(folder)) {
    // Saved first, as later calls may overwrite errno.
    const int opened = errno;
    if (folder_.get() < 0) {
        throw std::runtime_error("cannot open " + folder.string() + ": " + std::strerror(opened));
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting.
    if (::flock(folder_.get(), LOCK_EX | LOCK_NB) != 0) {
        if (const int failed = errno; failed != EWOULDBLOCK) {
            throw std::runtime_error("cannot lock " + folder.string() + ": " +
                                     std::strerror(failed));
        }
        throw std::runtime_error(folder.string() + " is in use by another demo service" +
                                 holderOf(folder_.get()) +
                                 "; end that one first, or give this one a data folder of its "
                                 "own (--data DIR)");
    }
}

}  // namespace demoservice
