/*
 * Checks on the real file system that stored replies are readable by their owner alone, even where
 * Caches is a link to a folder open to others. It stores twice, once with no cache folder and once
 * with a folder whose mode was loosened.
 */
#include "ui/TNListReplyCache.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/Paths.h"
#include "testing/FileModes.h"
#include "testing/SandboxTest.h"

namespace {

namespace fs = std::filesystem;

using TNListReplyCacheTest = testing::SandboxTest;

const sys::Value kReply = sys::Value::dictionary({{"errCode", 200}, {"data", "his list"}});

// Caches linked to a folder others may read: his lists stay his, whatever the umask, also in a
// cache folder an earlier run left open.
TEST_F(TNListReplyCacheTest, StoredRepliesAreTheOwnersAloneInASharedCachesFolder) {
    const fs::path shared = sandbox() / "shared";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms(0755));
    // The link's parent must exist before the link can be made.
    fs::create_directories(sys::Paths::library());
    fs::create_directory_symlink(shared, sys::Paths::library() / "Caches");
    // Under this umask a plainly created folder would get 0755 and a file 0644, so 0700 and 0600
    // must come from the store.
    const testing::UmaskScope usual(022);
    auto& cache = TNListReplyCache::sharedInstance();

    const fs::path first = TNListReplyCache::pathForName("FeedScreen");
    cache.store(first, kReply);
    // The write is queued, so the modes can be read only after it has run.
    cache.waitUntilIdle();
    const fs::path folder = shared / TNListReplyCache::kDirectoryName;
    EXPECT_EQ(testing::modeOf(folder), 0700u);
    EXPECT_EQ(testing::modeOf(folder / first.filename()), 0600u);
    EXPECT_EQ(TNListReplyCache::load(first), kReply);

    fs::permissions(folder, fs::perms(0755));
    // Another screen name gives another file, so this store also creates one inside the reopened
    // folder.
    const fs::path second = TNListReplyCache::pathForName("RankScreen");
    cache.store(second, kReply);
    cache.waitUntilIdle();
    EXPECT_EQ(testing::modeOf(folder), 0700u) << "closed at the next store";
    EXPECT_EQ(testing::modeOf(folder / second.filename()), 0600u);
    EXPECT_EQ(testing::modeOf(shared), 0755u) << "the shared folder is not the app's";
}

}  // namespace
