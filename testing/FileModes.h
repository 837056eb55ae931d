#pragma once

// File modes in tests: the umask a test runs under, and the mode a test finds.

#include <sys/stat.h>

#include <filesystem>

namespace testing {

// The process's umask is `mask` while this lives (tests of one binary run one at a time).
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : previous_(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous_); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t previous_;
};

// The permission bits of `path` itself (a link is not followed), 0 when it is not there.
inline unsigned modeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

}  // namespace testing
