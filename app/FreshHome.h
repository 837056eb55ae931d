#pragma once

// The app's own tests: a fresh home for one run of the real binary.

#include <unistd.h>

#include <filesystem>
#include <string>

namespace apptest {

// A fresh, empty folder of its own under the system's temporary folder (named `name` and the
// test's process id), removed with it.
class FreshHome {
public:
    explicit FreshHome(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~FreshHome() { std::filesystem::remove_all(path_); }
    FreshHome(const FreshHome&) = delete;
    FreshHome& operator=(const FreshHome&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace apptest
