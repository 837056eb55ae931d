#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

// The last reply of each list screen, kept so that a screen can show it when the network
// fails. Files live in Caches/"TNListCache", one per screen name and signed-in user, each named
// by the lower-hex MD5 of the user id and the screen's name: no text of a reply ever becomes a
// path, and one account never reads another's lists. Logging out removes them all.
//
// Writes run in order on the cache's own queue, so a removal queued after a write also removes
// what that write stored.
class TNListReplyCache {
public:
    static constexpr const char* kDirectoryName = "TNListCache";

    static TNListReplyCache& sharedInstance();
    TNListReplyCache(const TNListReplyCache&) = delete;
    TNListReplyCache& operator=(const TNListReplyCache&) = delete;

    // The file of the screen name for the user signed in now.
    static std::filesystem::path pathForName(std::string_view cacheFileName);

    // Writes the reply as a property list, atomically. A reply that cannot be one (a JSON null
    // anywhere) is not written, and the earlier file stays.
    void store(std::filesystem::path path, sys::Value reply);
    // The stored reply when the file holds a dictionary; read at once.
    static std::optional<sys::Value> load(const std::filesystem::path& path);
    // Removes every stored reply, of every user, once the writes queued before have run.
    void removeAll();

    // Blocks until the queued writes and removals have run.
    void waitUntilIdle();
    void resetForTesting();

private:
    TNListReplyCache();

    sys::DispatchQueue queue_;
};
