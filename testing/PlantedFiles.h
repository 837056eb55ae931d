#pragma once

// What somebody sharing a folder with the app could leave under a name the app will use.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/File.h"
#include "testing/FileModes.h"

namespace testing {

enum class Planted {
    LinkToTheirFile,  // a link to a file of theirs beside it
    Pipe,             // a named pipe, that nobody writes to
    TheirFile,        // a regular file owned by another user (needs root to make)
};

struct PlantedCase {
    Planted kind;
    const char* name;
};

inline std::vector<PlantedCase> plantedCases() {
    return {{Planted::LinkToTheirFile, "a link to their file"},
            {Planted::Pipe, "a pipe"},
            {Planted::TheirFile, "their own file"}};
}

// Leaves `kind` at `path`; `theirs` is their file, with `bytes` (the link's target, or the file
// itself). False when it cannot be made by this process (another user's file needs root).
inline bool plant(Planted kind, const std::filesystem::path& path,
                  const std::filesystem::path& theirs, const sys::Data& bytes) {
    constexpr uid_t kSomebodyElse = 54321;
    std::filesystem::create_directories(path.parent_path());
    switch (kind) {
        case Planted::LinkToTheirFile:
            if (!sys::writeFileAtomically(theirs, bytes, std::filesystem::perms(0644)))
                return false;
            std::filesystem::create_symlink(theirs, path);
            return true;
        case Planted::Pipe:
            return ::mkfifo(path.c_str(), 0666) == 0;
        case Planted::TheirFile:
            return sys::writeFileAtomically(path, bytes, std::filesystem::perms(0644)) &&
                   ::chown(path.c_str(), kSomebodyElse, kSomebodyElse) == 0;
    }
    return false;
}

// Whether `path` itself is a regular file of this process's user, readable by nobody else.
inline bool isOwnPrivateFile(const std::filesystem::path& path) {
    return sys::isOwnFile(path) && (modeOf(path) & 077) == 0;
}

}  // namespace testing
