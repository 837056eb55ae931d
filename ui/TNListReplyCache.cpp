/*
 * Keeps list replies as property lists, one file per user and screen name. Callers get a path from
 * pathForName and pass it to store or load. Writes and removals go through one queue, while load
 * reads on the calling thread and so misses a write still queued.
 */
#include "ui/TNListReplyCache.h"

#include <system_error>

#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/TestReset.h"

namespace {

std::filesystem::path cacheDirectory() {
    return sys::Paths::caches() / TNListReplyCache::kDirectoryName;
}

}  // namespace

TNListReplyCache& TNListReplyCache::sharedInstance() {
    static TNListReplyCache instance;
    return instance;
}

TNListReplyCache::TNListReplyCache() {
    sys::TestReset::add([] { sharedInstance().resetForTesting(); });
}

// The newline keeps the two parts apart: user "1" with "2A" and user "12" with "A" would otherwise
// share the key "12A".
std::filesystem::path TNListReplyCache::pathForName(std::string_view cacheFileName) {
    std::string key = UserCenter::currentUserID();
    key += '\n';
    key += cacheFileName;
    return cacheDirectory() / sys::Digest::md5Hex(key);
}

void TNListReplyCache::store(std::filesystem::path path, sys::Value reply) {
    queue_.async(inSession([path = std::move(path), reply = std::move(reply)] {
        sys::Paths::makeOwnFolder(path.parent_path());
        sys::Plist::write(path, reply);
    }));
}

std::optional<sys::Value> TNListReplyCache::load(const std::filesystem::path& path) {
    std::optional<sys::Value> reply = sys::Plist::read(path);
    // A missing or unreadable file and a value that is no dictionary all count as nothing kept.
    if (!reply || !reply->isDictionary()) return std::nullopt;
    return reply;
}

void TNListReplyCache::removeAll() {
    // The directory is resolved at the call, not when the queue gets to it.
    queue_.async(lastingAnswer(LastingStep::CacheCleared, [directory = cacheDirectory()] {
        std::error_code error;
        std::filesystem::remove_all(directory, error);
    }));
}

void TNListReplyCache::waitUntilIdle() {
    queue_.waitUntilIdle();
}

// Lets pending writes finish before the reset goes on; the files stay.
void TNListReplyCache::resetForTesting() {
    queue_.waitUntilIdle();
}
