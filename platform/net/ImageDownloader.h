#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/BoundStep.h"
#include "platform/foundation/Error.h"
#include "platform/net/ImageCache.h"
#include "platform/uikit/Image.h"

namespace sys {

enum class ImageDownloadOptions : unsigned {
    None = 0,
    // Without it, a URL whose download failed for good (a refused status, an undecodable
    // picture, a reply past the image size limit, a malformed URL) fails at once instead of
    // being requested again.
    RetryFailed = 1u << 0,
    // The downloaded picture is kept in memory only, not written to the disk store.
    CacheMemoryOnly = 1u << 1,
};

constexpr ImageDownloadOptions operator|(ImageDownloadOptions a, ImageDownloadOptions b) {
    return static_cast<ImageDownloadOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

constexpr bool hasOption(ImageDownloadOptions options, ImageDownloadOptions option) {
    return (static_cast<unsigned>(options) & static_cast<unsigned>(option)) != 0;
}

// Loads remote pictures: from the shared ImageCache when it holds them, otherwise over HTTP
// (libcurl, off the main thread), decoded on a background queue and stored in the cache.
// Simultaneous requests of one URL share one transfer.
//
// Main thread only. Memory hits and refusals (an empty URL, a URL that failed before)
// complete before downloadImage returns; everything else completes later on the main run loop.
// A cancelled operation never completes. The completion is a `BoundStep`: the app's is bound to
// the session the download began under (account/SessionSteps.h), so a picture that comes after
// that session reaches nobody.
class ImageDownloader {
public:
    // The error code of a URL refused because it failed before. Other failures carry
    // HttpErrorCode's codes (kCannotDecode for data that is not a picture).
    static constexpr std::int64_t kErrorFailedBefore = -1100;

    using Completion =
        BoundStep<void(ImagePtr image, const std::optional<Error>& error, ImageCacheType cacheType,
                       bool finished, const std::string& url)>;

    // One caller's request.
    class Operation {
    public:
        explicit Operation(std::string url) : url_(std::move(url)) {}
        const std::string& url() const { return url_; }
        void cancel();
        bool isCancelled() const { return cancelled_; }
        bool isFinished() const { return finished_; }

    private:
        friend class ImageDownloader;
        std::string url_;
        bool cancelled_ = false;
        bool finished_ = false;
        // Called once by cancel(): takes the request out of its transfer.
        std::function<void()> onCancel_;
    };

    static ImageDownloader& shared();

    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

    std::shared_ptr<Operation> downloadImage(const std::string& url, ImageDownloadOptions options,
                                             Completion completion);
    // Loads the pictures into the cache, replacing (and cancelling) an earlier prefetch.
    void prefetchURLs(const std::vector<std::string>& urls);

    // Tests: drops transfers, failed URLs and prefetches; nothing of the old state completes.
    void resetForTesting();

private:
    struct State;

    ImageDownloader();
    ~ImageDownloader();

    std::shared_ptr<State> state_;
};

}  // namespace sys
