#include "platform/net/ImageCache.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/foundation/Paths.h"
#include "platform/foundation/UnboundStep.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

constexpr double kDay = 24 * 60 * 60;

ImagePtr cachedPicture(int width, int height) {
    return Image::withPixels(PixelBuffer(width, height, Color::rgb255(200, 40, 90)));
}

class ImageCacheTest : public ::testing::SandboxTest {
protected:
    ImageCache& cache() { return ImageCache::shared(); }

    // Stores a picture whose disk file is exactly `bytes` long.
    void storeWithSize(const std::string& key, std::size_t bytes) {
        cache().storeImage(cachedPicture(2, 2), Data(bytes, 0x5a), key);
    }

    bool onDisk(const std::string& key) { return cache().diskImageExists(key); }

    void runToEnd(void (ImageCache::*operation)(ImageCache::Completion)) {
        bool done = false;
        (cache().*operation)(unbound([&] { done = true; }));
        ASSERT_TRUE(loop().runUntil([&] { return done; }));
    }
};

TEST_F(ImageCacheTest, FileIsNamedByTheMd5OfTheKeyInItsOwnFolder) {
    const ImagePtr image = cachedPicture(3, 2);
    cache().storeImage(image, "abc");
    const auto expected =
        Paths::caches() / "com.drapolix.ImageCache" / "900150983cd24fb0d6963f7d28e17f72";
    ASSERT_TRUE(onDisk("abc"));
    EXPECT_TRUE(std::filesystem::is_regular_file(expected));
    EXPECT_EQ(cache().cachePathForKey("abc"), expected);
    // Without the original bytes the picture is kept losslessly.
    cache().clearMemory();
    const ImagePtr reread = cache().imageFromDiskCache("abc");
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->pixels().rgba, image->pixels().rgba);
}

TEST_F(ImageCacheTest, PicturesOnDiskAreTheUsersAlone) {
    namespace fs = std::filesystem;
    const fs::path folder = Paths::caches() / "com.drapolix.ImageCache";
    // As an earlier version left them.
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    storeWithSize("earlier", 10);
    ASSERT_TRUE(onDisk("earlier"));
    fs::permissions(cache().cachePathForKey("earlier"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::others_read);

    storeWithSize("new", 10);
    ASSERT_TRUE(onDisk("new"));
    const auto mode = [](const fs::path& path) {
        return static_cast<unsigned>(fs::status(path).permissions());
    };
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(cache().cachePathForKey("new")), 0600u);
    runToEnd(&ImageCache::cleanDisk);
    EXPECT_EQ(mode(cache().cachePathForKey("earlier")), 0600u);
    runToEnd(&ImageCache::clearDisk);
    EXPECT_EQ(mode(folder), 0700u);
}

// What a link leads to is not the cache's: a cache folder linked to a shared folder, or a file
// linked to one outside, keeps its mode through every store and cleaning.
TEST_F(ImageCacheTest, NoModeIsChangedThroughALink) {
    namespace fs = std::filesystem;
    const fs::path shared = sandbox() / "shared";
    const fs::path outside = sandbox() / "outside.png";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms(01777), fs::perm_options::replace);
    std::ofstream(outside) << "x";
    fs::permissions(outside, fs::perms(0644), fs::perm_options::replace);
    fs::create_directory_symlink(shared, Paths::caches() / "com.drapolix.ImageCache");
    const auto mode = [](const fs::path& path) {
        return static_cast<unsigned>(fs::status(path).permissions());
    };

    storeWithSize("stored", 10);
    ASSERT_TRUE(onDisk("stored"));
    EXPECT_EQ(mode(shared), 01777u);
    fs::create_symlink(outside, cache().cachePathForKey("linked"));
    runToEnd(&ImageCache::cleanDisk);
    ASSERT_TRUE(fs::is_symlink(cache().cachePathForKey("linked")));
    EXPECT_EQ(mode(shared), 01777u);
    EXPECT_EQ(mode(outside), 0644u);
    EXPECT_EQ(mode(cache().cachePathForKey("stored")), 0600u);
}

TEST_F(ImageCacheTest, QueryAnswersFromMemoryFirstThenFromDiskAndPromotes) {
    const ImagePtr image = cachedPicture(4, 3);
    cache().storeImage(image, image->pngData(), "http://host/a.png");

    std::optional<ImageCacheType> type;
    cache().queryDiskCache("http://host/a.png", unbound([&](ImagePtr found, ImageCacheType t) {
                               EXPECT_EQ(found, image);
                               type = t;
                           }));
    EXPECT_EQ(type, ImageCacheType::Memory);  // before the call returned

    cache().clearMemory();
    EXPECT_FALSE(cache().imageFromMemoryCache("http://host/a.png"));
    ImagePtr fromDisk;
    type.reset();
    cache().queryDiskCache("http://host/a.png", unbound([&](ImagePtr found, ImageCacheType t) {
                               fromDisk = found;
                               type = t;
                           }));
    ASSERT_TRUE(loop().runUntil([&] { return type.has_value(); }));
    EXPECT_EQ(type, ImageCacheType::Disk);
    ASSERT_TRUE(fromDisk);
    EXPECT_EQ(fromDisk->size(), image->size());
    EXPECT_EQ(cache().imageFromMemoryCache("http://host/a.png"), fromDisk);

    type.reset();
    cache().queryDiskCache("http://host/missing.png",
                           unbound([&](ImagePtr found, ImageCacheType t) {
                               EXPECT_FALSE(found);
                               type = t;
                           }));
    ASSERT_TRUE(loop().runUntil([&] { return type.has_value(); }));
    EXPECT_EQ(type, ImageCacheType::None);
}

TEST_F(ImageCacheTest, MemoryOnlyStoreAndRemoval) {
    cache().storeImage(cachedPicture(1, 1), "memory", /*toDisk=*/false);
    cache().storeImage(cachedPicture(1, 1), "both");
    EXPECT_TRUE(cache().imageFromMemoryCache("memory"));
    EXPECT_FALSE(onDisk("memory"));
    EXPECT_TRUE(onDisk("both"));

    cache().removeImage("both");
    EXPECT_FALSE(cache().imageFromMemoryCache("both"));
    EXPECT_FALSE(onDisk("both"));
    EXPECT_FALSE(cache().imageFromDiskCache("both"));
}

TEST_F(ImageCacheTest, MemoryCountLimitEvictsTheLeastRecentlyUsed) {
    cache().setMaxMemoryCountLimit(2);
    cache().storeImage(cachedPicture(1, 1), "a", false);
    cache().storeImage(cachedPicture(1, 1), "b", false);
    ASSERT_TRUE(cache().imageFromMemoryCache("a"));  // "b" is now the oldest use
    cache().storeImage(cachedPicture(1, 1), "c", false);
    EXPECT_TRUE(cache().imageFromMemoryCache("a"));
    EXPECT_FALSE(cache().imageFromMemoryCache("b"));
    EXPECT_TRUE(cache().imageFromMemoryCache("c"));

    cache().setMaxMemoryCountLimit(1);  // lowering the limit evicts at once
    EXPECT_FALSE(cache().imageFromMemoryCache("a"));
    EXPECT_TRUE(cache().imageFromMemoryCache("c"));
}

TEST_F(ImageCacheTest, SizeCountAndClearDisk) {
    storeWithSize("a", 1000);
    storeWithSize("b", 2500);
    EXPECT_EQ(cache().getSize(), 3500u);
    EXPECT_EQ(cache().getDiskCount(), 2u);

    runToEnd(&ImageCache::clearDisk);
    EXPECT_EQ(cache().getSize(), 0u);
    EXPECT_EQ(cache().getDiskCount(), 0u);
    EXPECT_TRUE(cache().imageFromMemoryCache("a"));  // memory is not the disk store
    // The store keeps working after a clear.
    storeWithSize("c", 10);
    EXPECT_EQ(cache().getSize(), 10u);
}

TEST_F(ImageCacheTest, CleanDiskRemovesFilesOlderThanTheMaximumAge) {
    EXPECT_EQ(cache().maxCacheAge(), 7 * kDay);
    storeWithSize("old", 100);
    clock().advance(3 * kDay);
    storeWithSize("recent", 100);
    clock().advance(4 * kDay + 1);  // "old" is a week and a second old, "recent" four days

    runToEnd(&ImageCache::cleanDisk);
    EXPECT_FALSE(onDisk("old"));
    EXPECT_TRUE(onDisk("recent"));

    cache().setMaxCacheAge(kDay);
    runToEnd(&ImageCache::cleanDisk);
    EXPECT_EQ(cache().getDiskCount(), 0u);
}

TEST_F(ImageCacheTest, CleanDiskTrimsOldestFilesToTheSizeLimit) {
    storeWithSize("first", 400);
    clock().advance(10);
    storeWithSize("second", 300);
    clock().advance(10);
    storeWithSize("third", 200);

    cache().setMaxCacheSize(0);  // no limit: nothing to trim
    runToEnd(&ImageCache::cleanDisk);
    EXPECT_EQ(cache().getSize(), 900u);

    cache().setMaxCacheSize(500);
    runToEnd(&ImageCache::cleanDisk);
    EXPECT_FALSE(onDisk("first"));
    EXPECT_TRUE(onDisk("second"));
    EXPECT_TRUE(onDisk("third"));
    EXPECT_EQ(cache().getSize(), 500u);
}

}  // namespace
}  // namespace sys
