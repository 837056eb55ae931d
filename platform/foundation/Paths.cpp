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

std::filesystem::path ensured(std::filesystem::path dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

}  // namespace

std::filesystem::path Paths::root() {
    auto& s = pathState();
    std::lock_guard lock(s.mutex);
    return ensured(s.overrideRoot.empty() ? configuredRoot() : s.overrideRoot);
}

std::filesystem::path Paths::library() { return ensured(root() / "Library"); }
std::filesystem::path Paths::preferences() { return ensured(root() / "Library" / "Preferences"); }
std::filesystem::path Paths::documents() { return ensured(root() / "Documents"); }
std::filesystem::path Paths::caches() { return ensured(root() / "Library" / "Caches"); }
std::filesystem::path Paths::tmp() { return ensured(root() / "tmp"); }

void Paths::setRootForTesting(const std::filesystem::path& root) {
    auto& s = pathState();
    std::lock_guard lock(s.mutex);
    s.overrideRoot = root;
}

}  // namespace sys
