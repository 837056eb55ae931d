#pragma once

#include <filesystem>

namespace sys {

// The app's sandbox: a root folder (setting DRAPOLIX_HOME, default ~/.local/share/drapolix)
// holding Library, Library/Preferences, Documents, Caches and tmp. The folders are created on
// first use, each with mode 0700 (one found open to others is closed on use).
class Paths {
public:
    static std::filesystem::path root();
    static std::filesystem::path library();
    static std::filesystem::path preferences();
    static std::filesystem::path documents();
    static std::filesystem::path caches();
    static std::filesystem::path tmp();

    // Points the sandbox at `root` (tests: a fresh temporary folder). Empty returns to the
    // setting.
    static void setRootForTesting(const std::filesystem::path& root);
};

}  // namespace sys
