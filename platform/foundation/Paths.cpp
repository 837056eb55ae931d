#include "platform/foundation/Paths.h"

#include <cstdlib>
#include <mutex>

namespace sys {
namespace {

struct PathState {
    std::mutex mutex;
    std::filesystem::path overrideRoot;
};

PathState& pathState() {
    static PathState s;
    return s;
}

std::filesystem::path configuredRoot() {
    if (const char* home = std::getenv("DRAPOLIX_HOME"); home && *home) return home;
    const char* user = std::getenv("HOME");
    return std::filesystem::path(user && *user ? user : "/tmp") / ".local/share/drapolix";
}

// Makes the folder when it is missing and keeps it to its owner: the sandbox holds the session's
// token, messages and pictures. A folder an earlier version left open to others is closed too.
std::filesystem::path ensured(std::filesystem::path dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::file_status status = fs::status(dir, ec);
    if (!ec && fs::is_directory(status) &&
        (status.permissions() & fs::perms::mask) != fs::perms::owner_all) {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return dir;
}

}  // namespace

std::filesystem::path Paths::root() {
    auto& s = pathState();
    std::lock_guard lock(s.mutex);
    return ensured(s.overrideRoot.empty() ? configuredRoot() : s.overrideRoot);
}

// Each folder is made through its parent, so that every level of it is the owner's alone.
std::filesystem::path Paths::library() {
    return ensured(root() / "Library");
}
std::filesystem::path Paths::preferences() {
    return ensured(library() / "Preferences");
}
std::filesystem::path Paths::documents() {
    return ensured(root() / "Documents");
}
std::filesystem::path Paths::caches() {
    return ensured(library() / "Caches");
}
std::filesystem::path Paths::tmp() {
    return ensured(root() / "tmp");
}

void Paths::setRootForTesting(const std::filesystem::path& root) {
    auto& s = pathState();
    std::lock_guard lock(s.mutex);
    s.overrideRoot = root;
}

}  // namespace sys
