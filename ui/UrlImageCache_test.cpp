/*
 * Exercises the image cache at two levels: directly, through cacheImage and cachedImageForRequest,
 * and as the shared cache behind image view loads from a fake HTTP service. The service's request
 * log tells a cache hit from a download, and creating a new cache stands for a restart, since
 * memory starts empty while the files stay. Pictures are told apart by their size, which survives
 * JPEG encoding when their exact colours may not.
 */
#include "ui/UrlImageCache.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

#include "platform/foundation/Digest.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ImageView.h"
#include "testing/FakeService.h"
#include "testing/PlantedFiles.h"
#include "testing/SandboxTest.h"

namespace {

using sys::URLRequestCachePolicy;

sys::ImagePtr picture(int width, int height) {
    return sys::Image::withPixels(sys::PixelBuffer(width, height, sys::Color::rgb255(200, 80, 40)));
}

class UrlImageCacheTest : public testing::SandboxTest {
protected:
    std::string url(const std::string& path) const { return service.baseUrl() + path; }
    // Encodes a picture of the given size and makes the service answer GET requests for the path
    // with it, so a load that reaches the network ends with that size.
    void serveJpeg(const std::string& path, int width, int height) {
        const sys::Data bytes = picture(width, height)->jpegData(0.9);
        service.reply("GET", path, std::string(bytes.begin(), bytes.end()), 200, "image/jpeg");
    }
    // Loads the URL into a new image view through the HTTP client and waits for the picture.
    sys::ImagePtr loadThroughTheHttpClient(const std::string& address) {
        // The load consults whichever cache was installed last, so a test installs its own before
        // calling this. The view is new and starts without an image, which makes a non-null image
        // the sign that the load has finished.
        auto view = std::make_shared<sys::ImageView>();
        sys::setImageWithURLRequest(view, {address});
        EXPECT_TRUE(loop().runUntil([&] { return view->image() != nullptr; }));
        return view->image();
    }
    // Builds the path from the same key and folder functions the cache uses, so tests can inspect
    // or plant the file of a URL.
    static std::filesystem::path fileOf(const std::string& address) {
        return UrlImageCache::filePathWithPath(UrlImageCache::keyForUrl(address));
    }

    testing::FakeService service;
};

TEST_F(UrlImageCacheTest, TheKeyIsTheLowerHexMd5OfTheUrl) {
    const std::string a = "http://img.example.com/a.jpg";
    EXPECT_EQ(UrlImageCache::keyForUrl(a), sys::Digest::md5Hex(a));
    EXPECT_EQ(UrlImageCache::keyForUrl(a).size(), 32u);
    EXPECT_EQ(UrlImageCache::keyForUrl(a).find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(UrlImageCache::keyForUrl(a), UrlImageCache::keyForUrl(a));
    // The URL text is hashed as it stands: even a bare question mark at the end makes another key,
    // and so another file.
    EXPECT_NE(UrlImageCache::keyForUrl(a), UrlImageCache::keyForUrl(a + "?"));
    EXPECT_EQ(fileOf(a).parent_path(), UrlImageCache::cachePath());
}

TEST_F(UrlImageCacheTest, ARestartAnswersFromDiskWithoutARequest) {
    serveJpeg("/p.jpg", 8, 6);
    UrlImageCache::installAsSharedCache();
    loadThroughTheHttpClient(url("/p.jpg"));
    ASSERT_TRUE(std::filesystem::exists(fileOf(url("/p.jpg"))));

    UrlImageCache::installAsSharedCache();  // a new process: memory empty
    const sys::ImagePtr again = loadThroughTheHttpClient(url("/p.jpg"));
    EXPECT_EQ(again->size(), (sys::Size{8, 6}));
    // Still one request after two loads: the second cache had nothing in memory and answered from
    // the file.
    EXPECT_EQ(service.requests("GET", "/p.jpg").size(), 1u);

    // A disk hit is not copied into memory: each lookup reads the file again.
    const auto cache = UrlImageCache::create();
    ASSERT_NE(cache->cachedImageForRequest({url("/p.jpg")}), nullptr);
    // Had the lookup above put the picture in memory, the next one would still find it after this
    // removal.
    sys::removeFile(fileOf(url("/p.jpg")));
    EXPECT_EQ(cache->cachedImageForRequest({url("/p.jpg")}), nullptr);
}

TEST_F(UrlImageCacheTest, RequestsThatIgnoreLocalDataFindNothing) {
    const auto cache = UrlImageCache::create();
    const std::string address = "http://img.example.com/b.jpg";
    // This fills both memory and disk, so a lookup that finds nothing below does so because of its
    // policy alone.
    cache->cacheImage(picture(3, 3), {address});
    struct Case {
        URLRequestCachePolicy policy;
        bool found;
    };
    for (const Case& c :
         {Case{URLRequestCachePolicy::UseProtocolCachePolicy, true},
          Case{URLRequestCachePolicy::ReloadIgnoringLocalCacheData, false},
          Case{URLRequestCachePolicy::ReturnCacheDataElseLoad, true},
          Case{URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData, false}}) {
        EXPECT_EQ(cache->cachedImageForRequest({address, c.policy}) != nullptr, c.found)
            << static_cast<int>(c.policy);
    }
}

TEST_F(UrlImageCacheTest, AStoredFileIsNeverRewritten) {
    const auto cache = UrlImageCache::create();
    const std::string address = "http://img.example.com/c.jpg";
    cache->cacheImage(picture(4, 4), {address});
    const auto first = sys::readFile(fileOf(address));
    // The second call replaces the memory entry but skips the write, because the key already has a
    // file. A cache started afterwards would therefore read the 4 by 4 picture.
    cache->cacheImage(picture(9, 9), {address});
    EXPECT_EQ(sys::readFile(fileOf(address)), first);
    // Memory holds the newer picture.
    EXPECT_EQ(cache->cachedImageForRequest({address})->size(), (sys::Size{9, 9}));
}

TEST_F(UrlImageCacheTest, PicturesOnDiskAreTheUsersAlone) {
    namespace fs = std::filesystem;
    const fs::path folder = UrlImageCache::cachePath();
    // As an earlier version left it.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    const std::string address = "http://img.example.com/d.jpg";
    UrlImageCache::create()->cacheImage(picture(4, 4), {address});
    ASSERT_TRUE(fs::exists(fileOf(address)));
    const auto mode = [](const fs::path& path) {
        return static_cast<unsigned>(fs::status(path).permissions());
    };
    // The folder was opened to 0755 above, so 0700 shows that storing a picture narrowed it again.
    // The file's 0600 is the owner read and write that writeFile asks for.
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(fileOf(address)), 0600u);
}

// A Caches folder that is a link to a shared folder leaves that folder's mode as it is.
TEST_F(UrlImageCacheTest, ALinkedCachesFolderKeepsTheModeOfWhatItLeadsTo) {
    namespace fs = std::filesystem;
    const fs::path shared = sandbox() / "shared";
    fs::create_directories(shared);
    // Everyone may create files here, and the sticky bit keeps users from removing each other's,
    // as in a usual temporary folder. The replace option sets exactly this mode whatever the umask
    // left.
    fs::permissions(shared, fs::perms(01777), fs::perm_options::replace);
    // Creating the link throws if the name is already taken, so it comes before the first use of
    // the cache.
    fs::create_directory_symlink(shared, sys::Paths::library() / "Caches");
    const std::string address = "http://img.example.com/l.jpg";
    UrlImageCache::create()->cacheImage(picture(4, 4), {address});
    // Looks in the shared folder itself rather than through the Caches path, which proves that the
    // write followed the folder link.
    ASSERT_TRUE(fs::exists(shared / UrlImageCache::keyForUrl(address)));
    EXPECT_EQ(static_cast<unsigned>(fs::status(shared).permissions()), 01777u);
}

// In the shared folder, whatever somebody else left under a picture's file name is not shown;
// the picture is fetched and its own file written in its place.
TEST_F(UrlImageCacheTest, OnlyAFileOfTheUsersOwnIsAPictureOnDisk) {
    namespace fs = std::filesystem;
    const fs::path shared = sandbox() / "shared";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms(01777), fs::perm_options::replace);
    fs::create_directory_symlink(shared, sys::Paths::library() / "Caches");
    const sys::Data theirs = picture(7, 3)->jpegData(0.9);
    for (const auto& [kind, name] : testing::plantedCases()) {
        SCOPED_TRACE(name);
        // Each kind has its own URL and so its own key, which keeps the file written for one case
        // from answering the next.
        const std::string path = std::string("/planted-") + std::to_string(int(kind)) + ".jpg";
        const fs::path file = fileOf(url(path));
        const fs::path theirFile = shared / ("theirs-" + std::to_string(int(kind)));
        // Some kinds cannot be set up without root; those are reported and skipped rather than
        // failed.
        if (!testing::plant(kind, file, theirFile, theirs)) {
            std::cout << "not made here (needs root): " << name << "\n";
            continue;
        }
        serveJpeg(path, 5, 5);
        UrlImageCache::installAsSharedCache();
        // The planted picture is 7 by 3 and the served one 5 by 5, so the size shows which was
        // used. The new cache has no memory entry that could answer first.
        EXPECT_EQ(loadThroughTheHttpClient(url(path))->size(), (sys::Size{5, 5}));
        EXPECT_EQ(service.requests("GET", path).size(), 1u);

        EXPECT_TRUE(testing::isOwnPrivateFile(file));
        // Reads the file directly, past any memory entry, to show that the fetched picture really
        // replaced the planted one on disk.
        const auto reread = UrlImageCache::getImageWithUrl(UrlImageCache::keyForUrl(url(path)));
        ASSERT_TRUE(reread);
        EXPECT_EQ(reread->size(), (sys::Size{5, 5}));
        // Here the key's name was a link. Their bytes being unchanged means the write replaced the
        // link instead of going through it.
        if (kind == testing::Planted::LinkToTheirFile) {
            EXPECT_EQ(sys::readFile(theirFile), theirs) << "their file is left as it was";
        }
    }
}

TEST_F(UrlImageCacheTest, AFailedWriteIsLoggedAndMemoryStillAnswers) {
    const auto cache = UrlImageCache::create();
    const std::string address = "http://img.example.com/d.jpg";
    // A picture without pixels is the input whose file write fails. cacheImage puts it in memory
    // before it tries the file, so the lookup at the end returns the very same object.
    const sys::ImagePtr empty = sys::Image::withPixels(sys::PixelBuffer{});
    sys::Log::Capture log;
    cache->cacheImage(empty, {address});
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"cache error"}));
    EXPECT_FALSE(std::filesystem::exists(fileOf(address)));
    EXPECT_EQ(cache->cachedImageForRequest({address}), empty);
}

TEST_F(UrlImageCacheTest, AnUnreadableFileIsRemovedAndThePictureFetchedAgain) {
    serveJpeg("/e.jpg", 5, 5);
    UrlImageCache::installAsSharedCache();
    // The file is the user's own, so it passes the ownership check and fails only at decoding. It
    // has to be removed then: cacheImage skips the write when a file exists, and the bad bytes
    // would otherwise stay and force a download after every restart.
    ASSERT_TRUE(sys::writeFileAtomically(fileOf(url("/e.jpg")), std::string_view("not a jpeg")));
    const sys::ImagePtr image = loadThroughTheHttpClient(url("/e.jpg"));
    EXPECT_EQ(image->size(), (sys::Size{5, 5}));
    EXPECT_EQ(service.requests("GET", "/e.jpg").size(), 1u);
    ASSERT_NE(UrlImageCache::getImageWithUrl(UrlImageCache::keyForUrl(url("/e.jpg"))), nullptr);
}

TEST_F(UrlImageCacheTest, AMemoryWarningEmptiesOnlyTheMemory) {
    const auto cache = UrlImageCache::create();
    const std::string onDisk = "http://img.example.com/f.jpg";
    const std::string inMemoryOnly = "http://img.example.com/g.jpg";
    cache->cacheImage(picture(2, 2), {onDisk});
    // This picture leaves no file behind, so once memory is emptied it cannot be found, while the
    // other one is read back from disk.
    cache->cacheImage(sys::Image::withPixels(sys::PixelBuffer{}), {inMemoryOnly});
    // Reaches the cache through the observer that create() registered, which calls
    // removeAllObjects.
    sys::Application::shared().receiveMemoryWarning();
    EXPECT_EQ(cache->cachedImageForRequest({inMemoryOnly}), nullptr);
    EXPECT_NE(cache->cachedImageForRequest({onDisk}), nullptr);
}

}  // namespace
