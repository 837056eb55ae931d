#pragma once

// Counts the times a file is written whole (closed after writing, or another file renamed onto
// it, as an atomic write does), as the kernel tells them (inotify on its folder): what a call
// wrote is counted once the call has returned.

#include <filesystem>

namespace testing {

class FileReplacements {
public:
    // The file's folder must exist.
    explicit FileReplacements(const std::filesystem::path& file);
    ~FileReplacements();
    FileReplacements(const FileReplacements&) = delete;
    FileReplacements& operator=(const FileReplacements&) = delete;

    // How many times the file was written since this began watching.
    int count();

private:
    std::filesystem::path name_;
    int fd_ = -1;
    int count_ = 0;
};

}  // namespace testing
