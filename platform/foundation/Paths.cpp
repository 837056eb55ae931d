#include "platform/foundation/Paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace sys {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms kOwnFolder = fs::perms::owner_all;
constexpr fs::perms kOwnFile = fs::perms::owner_read | fs::perms::owner_write;
constexpr fs::perms kOthers = fs::perms::group_all | fs::perms::others_all;

struct PathState {
    std::mutex mutex;
    fs::path overrideRoot;
};

PathState& pathState() {
    static PathState s;
    return s;
}

// The root, and whether the person named it (the setting, or a test's root).
struct Root {
    fs::path path;
    bool named = false;
};

Root configuredRoot() {
    if (const char* home = std::getenv("DRAPOLIX_HOME"); home && *home) return {home, true};
    const char* user = std::getenv("HOME");
    return {fs::path(user && *user ? user : "/tmp") / ".local/share/drapolix", false};
}

bool isThere(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Gives `path` the mode `mode` when group or others may reach it; a link is left as it is
// (changing its mode would change its target's).
void closeToOthers(const fs::path& path, fs::perms mode) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status) || fs::is_symlink(status)) return;
    if ((status.permissions() & kOthers) == fs::perms::none) return;
    fs::permissions(path, mode, fs::perm_options::replace | fs::perm_options::nofollow, ec);
}

}  // namespace

fs::path Paths::makeOwnFolder(const fs::path& folder) {
    if (isThere(folder)) {
        closeToOthers(folder, kOwnFolder);
        return folder;
    }
    makeMissingFolders(folder);
    return folder;
}

bool Paths::makeMissingFolders(const fs::path& folder) {
    // The missing levels, innermost first: the app makes each, its owner's alone.
    std::vector<fs::path> missing;
    for (fs::path level = folder; !level.empty() && !isThere(level); level = level.parent_path()) {
        missing.push_back(level);
        if (level == level.parent_path()) break;
    }
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
        if (::mkdir(level->c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

void Paths::closeOwnFile(const fs::path& file) {
    closeToOthers(file, kOwnFile);
}

fs::path Paths::root() {
    auto& s = pathState();
    std::lock_guard lock(s.mutex);
    const Root root = s.overrideRoot.empty() ? configuredRoot() : Root{s.overrideRoot, true};
    if (!root.named) return makeOwnFolder(root.path);
    // A folder the person named is theirs (it may be shared, as the system's temporary folder
    // is): its mode is left as it is; only one the app makes is made 0700.
    if (!isThere(root.path)) makeOwnFolder(root.path);
    return root.path;
}

// Each folder is made through its parent, so that every level of it is the owner's alone.
fs::path Paths::library() {
    return makeOwnFolder(root() / "Library");
}
fs::path Paths::preferences() {
    return makeOwnFolder(library() / "Preferences");
}
fs::path Paths::documents() {
    return makeOwnFolder(root() / "Documents");
}
fs::path Paths::caches() {
    return makeOwnFolder(library() / "Caches");
}
fs::path Paths::tmp() {
    return makeOwnFolder(root() / "tmp");
}

void Paths::setRootForTesting(const fs::path& root) {
    auto& s = pathState();
    std::lock_guard lock(s.mutex);
    s.overrideRoot = root;
}

}  // namespace sys
