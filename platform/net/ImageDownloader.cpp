#include "platform/net/ImageDownloader.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/foundation/File.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/net/HttpClient.h"

namespace sys {

namespace {

constexpr std::string_view kFileScheme = "file://";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Failures that asking again would not mend.
bool isLasting(const Error& error) {
    return error.code == HttpErrorCode::kBadStatus || error.code == HttpErrorCode::kBadUrl ||
           error.code == HttpErrorCode::kCannotDecode ||
           error.code == HttpErrorCode::kReplyTooLarge;
}

const Error kUndecodable{"the downloaded data is not an image", HttpErrorCode::kCannotDecode};

}  // namespace

struct ImageDownloader::State : std::enable_shared_from_this<State> {
    struct Waiter {
        std::shared_ptr<Operation> operation;
        ImageDownloadOptions options;
        Completion completion;
    };
    // One transfer of a URL and the requests waiting for it.
    struct Fetch {
        std::uint64_t id = 0;
        std::shared_ptr<HttpOperation> transfer;
        std::vector<Waiter> waiters;
    };

    HttpClient client{{}, HttpLimits::images()};
    DispatchQueue decodeQueue{DispatchQueue::Kind::Concurrent, 2};
    std::unordered_map<std::string, Fetch> fetches;
    std::unordered_set<std::string> failedUrls;
    std::vector<std::shared_ptr<Operation>> prefetches;
    std::uint64_t nextFetchId = 1;

    static void finish(Operation& operation, const Completion& completion, ImagePtr image,
                       const std::optional<Error>& error, ImageCacheType cacheType) {
        if (operation.cancelled_ || operation.finished_) return;
        operation.finished_ = true;
        operation.onCancel_ = nullptr;
        if (completion) completion(std::move(image), error, cacheType, true, operation.url());
    }

    void join(const std::shared_ptr<Operation>& operation, ImageDownloadOptions options,
              Completion completion) {
        const std::string& url = operation->url();
        Fetch& fetch = fetches[url];
        const bool starting = fetch.id == 0;
        if (starting) fetch.id = nextFetchId++;
        fetch.waiters.push_back({operation, options, std::move(completion)});
        operation->onCancel_ = [weak = weak_from_this(), url, id = fetch.id,
                                raw = operation.get()] {
            if (auto state = weak.lock()) state->leave(url, id, raw);
        };
        if (starting) start(url, fetch);
    }

    void leave(const std::string& url, std::uint64_t id, const Operation* operation) {
        auto it = fetches.find(url);
        if (it == fetches.end() || it->second.id != id) return;
        auto& waiters = it->second.waiters;
        std::erase_if(waiters, [&](const Waiter& w) { return w.operation.get() == operation; });
        if (!waiters.empty()) return;
        std::shared_ptr<HttpOperation> transfer = std::move(it->second.transfer);
        fetches.erase(it);
        if (transfer) transfer->cancel();
    }

    void start(const std::string& url, Fetch& fetch) {
        std::weak_ptr<State> weak = weak_from_this();
        const std::uint64_t id = fetch.id;
        if (url.starts_with(kFileScheme)) {
            const std::string path =
                percentDecoded(std::string_view(url).substr(kFileScheme.size()));
            decodeQueue.async(unbound([weak, url, id, path] {
                Data bytes = readFile(path).value_or(Data{});
                decoded(weak, url, id, std::move(bytes));
            }));
            return;
        }
        fetch.transfer = client.getData(
            url, Value(),
            [weak, url, id](const std::shared_ptr<HttpOperation>& transfer, const Value&) {
                auto state = weak.lock();
                if (!state) return;
                Data bytes = transfer->takeResponseData();
                state->decodeQueue.async(
                    unbound([weak, url, id, bytes = std::move(bytes)]() mutable {
                        decoded(weak, url, id, std::move(bytes));
                    }));
            },
            [weak, url, id](const std::shared_ptr<HttpOperation>&, const Error& error) {
                if (auto state = weak.lock()) state->ended(url, id, nullptr, {}, error);
            });
    }

    // Decode queue: hands the picture back to the main thread.
    static void decoded(const std::weak_ptr<State>& weak, const std::string& url, std::uint64_t id,
                        Data bytes) {
        ImagePtr image =
            bytes.empty() ? nullptr : Image::decode(bytes, 1, Image::maxDownloadedPixels);
        RunLoop::main().post(
            unbound([weak, url, id, image = std::move(image), bytes = std::move(bytes)]() mutable {
                auto state = weak.lock();
                if (!state) return;
                std::optional<Error> error;
                if (!image) error = kUndecodable;
                state->ended(url, id, std::move(image), std::move(bytes), error);
            }));
    }

    void ended(const std::string& url, std::uint64_t id, ImagePtr image, Data bytes,
               const std::optional<Error>& error) {
        auto it = fetches.find(url);
        if (it == fetches.end() || it->second.id != id) return;
        const std::vector<Waiter> waiters = std::move(it->second.waiters);
        fetches.erase(it);
        if (image) {
            failedUrls.erase(url);
            const bool toDisk = std::any_of(waiters.begin(), waiters.end(), [](const Waiter& w) {
                return !hasOption(w.options, ImageDownloadOptions::CacheMemoryOnly);
            });
            ImageCache::shared().storeImage(image, std::move(bytes), url, toDisk);
        } else if (error && isLasting(*error)) {
            failedUrls.insert(url);
        }
        for (const Waiter& waiter : waiters) {
            finish(*waiter.operation, waiter.completion, image, image ? std::nullopt : error,
                   ImageCacheType::None);
        }
    }
};

void ImageDownloader::Operation::cancel() {
    if (cancelled_ || finished_) return;
    cancelled_ = true;
    if (auto onCancel = std::move(onCancel_)) onCancel();
}

ImageDownloader& ImageDownloader::shared() {
    static ImageDownloader* downloader = [] {
        static ImageDownloader instance;
        TestReset::add([] { ImageDownloader::shared().resetForTesting(); });
        return &instance;
    }();
    return *downloader;
}

ImageDownloader::ImageDownloader() : state_(std::make_shared<State>()) {}

ImageDownloader::~ImageDownloader() = default;

std::shared_ptr<ImageDownloader::Operation> ImageDownloader::downloadImage(
    const std::string& url, ImageDownloadOptions options, Completion completion) {
    auto operation = std::make_shared<Operation>(url);
    if (url.empty()) {
        State::finish(*operation, completion, nullptr,
                      Error{"no image URL", HttpErrorCode::kBadUrl}, ImageCacheType::None);
        return operation;
    }
    if (!hasOption(options, ImageDownloadOptions::RetryFailed) &&
        state_->failedUrls.contains(url)) {
        State::finish(*operation, completion, nullptr,
                      Error{"the image failed to load before", kErrorFailedBefore},
                      ImageCacheType::None);
        return operation;
    }
    ImageCache::shared().queryDiskCache(
        url,
        unbound([weak = std::weak_ptr<State>(state_), operation, options,
                 completion = std::move(completion)](ImagePtr image, ImageCacheType cacheType) {
            auto state = weak.lock();
            if (!state || operation->isCancelled()) return;
            if (image) {
                State::finish(*operation, completion, std::move(image), std::nullopt, cacheType);
            } else {
                state->join(operation, options, completion);
            }
        }));
    return operation;
}

void ImageDownloader::prefetchURLs(const std::vector<std::string>& urls) {
    std::vector<std::shared_ptr<Operation>> earlier = std::move(state_->prefetches);
    state_->prefetches.clear();
    for (const auto& operation : earlier) operation->cancel();
    for (const std::string& url : urls) {
        auto operation = downloadImage(url, ImageDownloadOptions::None, nullptr);
        if (!operation->isFinished()) state_->prefetches.push_back(std::move(operation));
    }
}

void ImageDownloader::resetForTesting() {
    state_ = std::make_shared<State>();
}

}  // namespace sys
