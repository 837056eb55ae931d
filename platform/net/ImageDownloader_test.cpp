#include "platform/net/ImageDownloader.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/File.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/net/HttpOperation.h"
#include "testing/FakeService.h"
#include "testing/PlantedFiles.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

using testing::FakeReply;

ImagePtr picture(int width, int height) {
    return Image::withPixels(PixelBuffer(width, height, Color::rgb255(20, 140, 60)));
}

std::string text(const Data& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// What one download reported.
struct Outcome {
    int calls = 0;
    ImagePtr image;
    std::optional<Error> error;
    ImageCacheType cacheType = ImageCacheType::None;
    bool finished = false;
    std::string url;

    ImageDownloader::Completion completion() {
        return unbound([this](ImagePtr i, const std::optional<Error>& e, ImageCacheType t, bool f,
                              const std::string& u) {
            ++calls;
            image = std::move(i);
            error = e;
            cacheType = t;
            finished = f;
            url = u;
        });
    }
};

class ImageDownloaderTest : public ::testing::SandboxTest {
protected:
    ImageDownloader& downloader() { return ImageDownloader::shared(); }
    std::string url(const std::string& path) const { return service.baseUrl() + path; }

    void servePng(const std::string& path, int width, int height) {
        service.reply("GET", path, text(picture(width, height)->pngData()), 200, "image/png");
    }

    std::shared_ptr<ImageDownloader::Operation> download(
        const std::string& path, Outcome& outcome,
        ImageDownloadOptions options = ImageDownloadOptions::None) {
        return downloader().downloadImage(url(path), options, outcome.completion());
    }

    void waitFor(const Outcome& outcome) {
        ASSERT_TRUE(loop().runUntil([&] { return outcome.calls > 0; }));
    }

    ::testing::FakeService service;
};

// A picture's bytes with the frame header changed to claim another size (the scan data stays
// that of the small picture, as in a hostile file).
Data claimingSize(Data jpeg, int width, int height) {
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(height);
            jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    }
    return jpeg;
}

TEST_F(ImageDownloaderTest, PicturesAreDecodedNoLargerThanAScreenNeeds) {
    const Data claims8000 = claimingSize(picture(16, 16)->jpegData(0.5), 8000, 8000);
    ASSERT_LT(claims8000.size(), 1000u);
    service.reply("GET", "/claims.jpg", text(claims8000), 200, "image/jpeg");
    Outcome outcome;
    download("/claims.jpg", outcome);
    waitFor(outcome);
    ASSERT_TRUE(outcome.image);
    EXPECT_EQ(outcome.image->pixels().width, 2000);  // a quarter: the first scale that fits
    EXPECT_EQ(outcome.image->pixels().height, 2000);
}

TEST_F(ImageDownloaderTest, DownloadsDecodesAndCachesPngAndJpeg) {
    service.reply("GET", "/a.png", text(picture(6, 4)->pngData()), 200, "image/png");
    service.reply("GET", "/b.jpg", text(picture(8, 5)->jpegData(0.9)), 200, "image/jpeg");
    struct Case {
        std::string path;
        Size size;
    };
    for (const Case& c : {Case{"/a.png", {6, 4}}, Case{"/b.jpg", {8, 5}}}) {
        SCOPED_TRACE(c.path);
        Outcome first;
        download(c.path, first);
        waitFor(first);
        ASSERT_TRUE(first.image);
        EXPECT_EQ(first.image->size(), c.size);
        EXPECT_FALSE(first.error);
        EXPECT_EQ(first.cacheType, ImageCacheType::None);
        EXPECT_TRUE(first.finished);
        EXPECT_EQ(first.url, url(c.path));

        const std::size_t requests = service.requestCount();
        Outcome second;
        auto operation = download(c.path, second);
        EXPECT_EQ(second.calls, 1);  // a memory hit answers before the call returns
        EXPECT_TRUE(operation->isFinished());
        EXPECT_EQ(second.cacheType, ImageCacheType::Memory);
        EXPECT_EQ(second.image, first.image);
        EXPECT_EQ(service.requestCount(), requests);
    }
    EXPECT_EQ(service.requestCount(), 2u);
}

TEST_F(ImageDownloaderTest, DiskHitAfterMemoryIsCleared) {
    servePng("/a.png", 5, 5);
    Outcome first;
    download("/a.png", first);
    waitFor(first);
    ImageCache::shared().clearMemory();

    Outcome second;
    download("/a.png", second);
    EXPECT_EQ(second.calls, 0);
    waitFor(second);
    EXPECT_EQ(second.cacheType, ImageCacheType::Disk);
    ASSERT_TRUE(second.image);
    EXPECT_EQ(second.image->size(), (Size{5, 5}));
    EXPECT_EQ(service.requestCount(), 1u);
}

// Caches linked to a shared folder: whatever somebody else left under a picture's file name is
// not shown; the picture is downloaded and its own file written in its place.
TEST_F(ImageDownloaderTest, OnlyAFileOfTheUsersOwnIsAPictureOnDisk) {
    namespace fs = std::filesystem;
    const fs::path shared = sandbox() / "shared";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms(01777), fs::perm_options::replace);
    fs::create_directory_symlink(shared, Paths::library() / "Caches");
    const Data theirs = Image::withPixels(PixelBuffer(7, 3, Color::rgb255(200, 0, 0)))->pngData();
    for (const auto& [kind, name] : ::testing::plantedCases()) {
        SCOPED_TRACE(name);
        const std::string path = std::string("/planted-") + std::to_string(int(kind)) + ".png";
        const fs::path file = ImageCache::shared().cachePathForKey(url(path));
        const fs::path theirFile = shared / ("theirs-" + std::to_string(int(kind)));
        if (!::testing::plant(kind, file, theirFile, theirs)) {
            std::cout << "not made here (needs root): " << name << "\n";
            continue;
        }
        servePng(path, 5, 5);
        Outcome outcome;
        download(path, outcome);
        waitFor(outcome);
        ASSERT_TRUE(outcome.image);
        EXPECT_EQ(outcome.image->size(), (Size{5, 5}));
        EXPECT_EQ(service.requests("GET", path).size(), 1u);

        ASSERT_TRUE(ImageCache::shared().diskImageExists(url(path)));
        EXPECT_TRUE(::testing::isOwnPrivateFile(file));
        ImageCache::shared().clearMemory();
        const ImagePtr reread = ImageCache::shared().imageFromDiskCache(url(path));
        ASSERT_TRUE(reread);
        EXPECT_EQ(reread->size(), (Size{5, 5}));
        if (kind == ::testing::Planted::LinkToTheirFile) {
            EXPECT_EQ(readFile(theirFile), theirs) << "their file is left as it was";
        }
    }
}

TEST_F(ImageDownloaderTest, MemoryOnlyOptionWritesNoFile) {
    servePng("/a.png", 2, 2);
    Outcome outcome;
    download("/a.png", outcome, ImageDownloadOptions::CacheMemoryOnly);
    waitFor(outcome);
    EXPECT_TRUE(ImageCache::shared().imageFromMemoryCache(url("/a.png")));
    EXPECT_EQ(ImageCache::shared().getDiskCount(), 0u);
}

TEST_F(ImageDownloaderTest, LastingFailuresAreNotRetriedWithoutTheOption) {
    struct Case {
        std::string path;
        FakeReply reply;
        std::int64_t code;
        bool lasting;
    };
    const std::vector<Case> cases = {
        {"/missing.png", FakeReply{"gone", 404, "text/plain"}, HttpErrorCode::kBadStatus, true},
        {"/garbage.png", FakeReply{"not a picture", 200, "image/png"}, HttpErrorCode::kCannotDecode,
         true},
        {"/dropped.png", FakeReply::dropped(), HttpErrorCode::kNetwork, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        service.reply("GET", c.path, [reply = c.reply](const auto&) { return reply; });
        Outcome first;
        download(c.path, first);
        waitFor(first);
        EXPECT_FALSE(first.image);
        ASSERT_TRUE(first.error);
        EXPECT_EQ(first.error->code, c.code);
        EXPECT_EQ(service.requests("GET", c.path).size(), 1u);

        Outcome again;
        download(c.path, again);
        if (c.lasting) {
            EXPECT_EQ(again.calls, 1);  // refused at once
            ASSERT_TRUE(again.error);
            EXPECT_EQ(again.error->code, ImageDownloader::kErrorFailedBefore);
            EXPECT_EQ(service.requests("GET", c.path).size(), 1u);
        } else {
            waitFor(again);
            EXPECT_EQ(service.requests("GET", c.path).size(), 2u);
        }

        Outcome retried;
        download(c.path, retried, ImageDownloadOptions::RetryFailed);
        waitFor(retried);
        ASSERT_TRUE(retried.error);
        EXPECT_EQ(retried.error->code, c.code);
    }
}

TEST_F(ImageDownloaderTest, ARetriedUrlThatSucceedsIsForgiven) {
    service.reply("GET", "/flaky.png", "nope", 500, "text/plain");
    Outcome failed;
    download("/flaky.png", failed);
    waitFor(failed);
    ASSERT_TRUE(failed.error);

    servePng("/flaky.png", 3, 3);
    Outcome retried;
    download("/flaky.png", retried, ImageDownloadOptions::RetryFailed);
    waitFor(retried);
    ASSERT_TRUE(retried.image);

    ImageCache::shared().clearMemory();
    ImageCache::shared().clearDisk();
    Outcome plain;
    download("/flaky.png", plain);
    waitFor(plain);
    EXPECT_TRUE(plain.image);
    EXPECT_EQ(service.requests("GET", "/flaky.png").size(), 3u);
}

TEST_F(ImageDownloaderTest, EmptyUrlFailsAtOnceWithoutARequest) {
    Outcome outcome;
    downloader().downloadImage("", ImageDownloadOptions::RetryFailed, outcome.completion());
    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, HttpErrorCode::kBadUrl);
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(ImageDownloaderTest, CancelledDownloadNeverCompletes) {
    servePng("/a.png", 2, 2);
    service.hold("GET", "/a.png");
    Outcome cancelled;
    auto operation = download("/a.png", cancelled);
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", "/a.png") == 1; }));
    operation->cancel();
    EXPECT_TRUE(operation->isCancelled());
    service.release("GET", "/a.png");

    // A later download of the same picture goes out again: the cancelled one stored nothing.
    Outcome later;
    download("/a.png", later);
    waitFor(later);
    EXPECT_TRUE(later.image);
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_EQ(service.requests("GET", "/a.png").size(), 2u);
}

TEST_F(ImageDownloaderTest, CancelWhileReadingTheDiskNeverCompletes) {
    const ImagePtr image = picture(2, 2);
    ImageCache::shared().storeImage(image, url("/a.png"));
    ImageCache::shared().clearMemory();
    Outcome cancelled;
    download("/a.png", cancelled)->cancel();
    Outcome later;
    download("/a.png", later);
    waitFor(later);
    EXPECT_EQ(later.cacheType, ImageCacheType::Disk);
    EXPECT_EQ(cancelled.calls, 0);
}

TEST_F(ImageDownloaderTest, SimultaneousRequestsShareOneTransfer) {
    servePng("/a.png", 4, 4);
    service.hold("GET", "/a.png");
    Outcome one, two, three;
    download("/a.png", one);
    auto second = download("/a.png", two);
    download("/a.png", three);
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", "/a.png") == 1; }));
    second->cancel();  // the others keep the transfer
    service.release("GET", "/a.png");

    ASSERT_TRUE(loop().runUntil([&] { return one.calls > 0 && three.calls > 0; }));
    EXPECT_TRUE(one.image);
    EXPECT_EQ(one.image, three.image);
    EXPECT_EQ(two.calls, 0);
    EXPECT_EQ(service.requests("GET", "/a.png").size(), 1u);
}

TEST_F(ImageDownloaderTest, PrefetchFillsTheCache) {
    servePng("/a.png", 1, 1);
    servePng("/b.png", 2, 2);
    downloader().prefetchURLs({url("/a.png"), url("/b.png")});
    ImageCache& cache = ImageCache::shared();
    ASSERT_TRUE(loop().runUntil([&] {
        return cache.imageFromMemoryCache(url("/a.png")) &&
               cache.imageFromMemoryCache(url("/b.png"));
    }));
    EXPECT_EQ(cache.getDiskCount(), 2u);
}

TEST_F(ImageDownloaderTest, ANewPrefetchCancelsTheEarlierOne) {
    servePng("/a.png", 1, 1);
    servePng("/b.png", 2, 2);
    service.hold("GET", "/a.png");
    downloader().prefetchURLs({url("/a.png")});
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", "/a.png") == 1; }));
    downloader().prefetchURLs({url("/b.png")});
    service.release("GET", "/a.png");

    ASSERT_TRUE(loop().runUntil(
        [&] { return ImageCache::shared().imageFromMemoryCache(url("/b.png")) != nullptr; }));
    EXPECT_EQ(service.requests("GET", "/b.png").size(), 1u);
    EXPECT_FALSE(ImageCache::shared().imageFromMemoryCache(url("/a.png")));
}

TEST_F(ImageDownloaderTest, LoadsFileUrls) {
    const auto path = sandbox() / "local picture.png";
    ASSERT_TRUE(writeFileAtomically(path, picture(7, 3)->pngData()));
    Outcome outcome;
    downloader().downloadImage("file://" + sandbox().string() + "/local%20picture.png",
                               ImageDownloadOptions::None, outcome.completion());
    waitFor(outcome);
    ASSERT_TRUE(outcome.image);
    EXPECT_EQ(outcome.image->size(), (Size{7, 3}));
    EXPECT_EQ(service.requestCount(), 0u);
}

}  // namespace
}  // namespace sys
