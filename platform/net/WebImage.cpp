#include "platform/net/WebImage.h"

#include <map>
#include <unordered_map>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/net/HttpClient.h"
#include "platform/uikit/ActivityIndicatorView.h"

namespace sys {

namespace {

const std::string kImageViewLoad = "image";
const std::string kHttpImageViewLoad = "http-image";

std::string buttonLoadKey(const char* kind, ControlState state) {
    return std::string(kind) + "/" + std::to_string(static_cast<unsigned>(state));
}

// The running loads of each view, keyed by the view's address and holding the view weakly: an
// entry whose view is gone (or whose address now belongs to another view) is stale, and its
// loads are cancelled when it is met.
class WebImageLoads {
public:
    using Cancel = std::function<void()>;

    static WebImageLoads& sharedInstance() {
        static WebImageLoads* loads = [] {
            static WebImageLoads instance;
            TestReset::add([] { WebImageLoads::sharedInstance().resetForTesting(); });
            return &instance;
        }();
        return *loads;
    }

    void cancel(const View& view, const std::string& key) {
        auto it = entries_.find(&view);
        if (it == entries_.end()) return;
        if (!isCurrent(it)) {
            dropStale(it);
            return;
        }
        auto& operations = it->second.operations;
        if (auto op = operations.find(key); op != operations.end()) {
            const Cancel cancelLoad = std::move(op->second);
            operations.erase(op);
            cancelLoad();
        }
    }

    // Remembers how to cancel the view's running load of the kind `key`.
    void keep(const std::shared_ptr<View>& view, const std::string& key, Cancel cancelLoad) {
        entryFor(view).operations[key] = std::move(cancelLoad);
    }

    void setShowsIndicator(const std::shared_ptr<View>& view, bool show) {
        Entry& entry = entryFor(view);
        entry.showsIndicator = show;
        if (!show) stopIndicator(entry);
    }

    void startIndicator(const std::shared_ptr<View>& view) {
        auto it = entries_.find(view.get());
        if (it == entries_.end() || !isCurrent(it) || !it->second.showsIndicator) return;
        Entry& entry = it->second;
        auto indicator = entry.indicator.lock();
        if (!indicator) {
            indicator = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
            view->addSubview(indicator);
            entry.indicator = indicator;
        }
        const Rect bounds = view->bounds();
        indicator->setCenter({bounds.x() + bounds.width() / 2, bounds.y() + bounds.height() / 2});
        indicator->startAnimating();
    }

    void stopIndicator(const View& view) {
        auto it = entries_.find(&view);
        if (it != entries_.end() && isCurrent(it)) stopIndicator(it->second);
    }

    void resetForTesting() {
        std::unordered_map<const View*, Entry> old = std::move(entries_);
        entries_.clear();
        for (auto& [view, entry] : old) {
            for (auto& [key, cancelLoad] : entry.operations) cancelLoad();
        }
    }

private:
    struct Entry {
        std::weak_ptr<View> view;
        std::map<std::string, Cancel> operations;
        bool showsIndicator = false;
        std::weak_ptr<ActivityIndicatorView> indicator;
    };
    using Entries = std::unordered_map<const View*, Entry>;

    static bool isCurrent(Entries::iterator it) {
        return it->second.view.lock().get() == it->first;
    }

    Entries::iterator dropStale(Entries::iterator it) {
        std::map<std::string, Cancel> operations = std::move(it->second.operations);
        auto next = entries_.erase(it);
        for (auto& [key, cancelLoad] : operations) cancelLoad();
        return next;
    }

    Entry& entryFor(const std::shared_ptr<View>& view) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            it = isCurrent(it) ? std::next(it) : dropStale(it);
        }
        Entry& entry = entries_[view.get()];
        entry.view = view;
        return entry;
    }

    static void stopIndicator(Entry& entry) {
        if (auto indicator = entry.indicator.lock()) {
            indicator->stopAnimating();
            indicator->removeFromSuperview();
        }
        entry.indicator.reset();
    }

    Entries entries_;
};

// Shows the placeholder, then starts the load and remembers it under `key` of the view.
template <typename ViewType>
void load(const std::shared_ptr<ViewType>& view, const std::string& key, const std::string& url,
          ImagePtr placeholder, ImageDownloadOptions options, WebImageCompletion completion,
          std::function<void(ViewType&, ImagePtr)> show) {
    if (!view) return;
    WebImageLoads& loads = WebImageLoads::sharedInstance();
    loads.cancel(*view, key);
    show(*view, std::move(placeholder));
    loads.startIndicator(view);
    std::weak_ptr<ViewType> weak = view;
    auto operation = ImageDownloader::shared().downloadImage(
        url, options,
        [weak, show, completion = std::move(completion)](
            ImagePtr image, const std::optional<Error>& error, ImageCacheType cacheType,
            bool finished, const std::string& loadedUrl) {
            auto target = weak.lock();
            if (!target) return;
            WebImageLoads::sharedInstance().stopIndicator(*target);
            if (image) {
                show(*target, image);
                target->setNeedsLayout();
            }
            if (completion && finished) completion(image, error, cacheType, loadedUrl);
        });
    if (!operation->isFinished()) loads.keep(view, key, [operation] { operation->cancel(); });
}

// The HTTP client and the cache of the image views that load through the HTTP client.
class HttpImageLoader {
public:
    static HttpImageLoader& sharedInstance() {
        static HttpImageLoader* loader = [] {
            static HttpImageLoader instance;
            TestReset::add([] { HttpImageLoader::sharedInstance().resetForTesting(); });
            return &instance;
        }();
        return *loader;
    }

    HttpClient& client() {
        if (!client_) client_ = std::make_unique<HttpClient>();
        return *client_;
    }
    std::shared_ptr<HttpImageCache> cache() const { return cache_; }
    void setCache(std::shared_ptr<HttpImageCache> cache) { cache_ = std::move(cache); }

    void resetForTesting() {
        client_.reset();
        cache_.reset();
    }

private:
    std::unique_ptr<HttpClient> client_;
    std::shared_ptr<HttpImageCache> cache_;
};

}  // namespace

void setImageWithURL(const std::shared_ptr<ImageView>& imageView, const std::string& url,
                     ImagePtr placeholder, ImageDownloadOptions options,
                     WebImageCompletion completion) {
    load<ImageView>(imageView, kImageViewLoad, url, std::move(placeholder), options,
                    std::move(completion),
                    [](ImageView& view, ImagePtr image) { view.setImage(std::move(image)); });
}

void setImageWithURLRequest(const std::shared_ptr<ImageView>& imageView, const URLRequest& request,
                            ImagePtr placeholder, HttpImageSuccess success,
                            HttpImageFailure failure) {
    if (!imageView) return;
    WebImageLoads& loads = WebImageLoads::sharedInstance();
    loads.cancel(*imageView, kHttpImageViewLoad);
    const std::shared_ptr<HttpImageCache> cache = sharedHttpImageCache();
    if (ImagePtr cached = cache ? cache->cachedImageForRequest(request) : nullptr) {
        if (success) {
            success(std::move(cached));
        } else {
            imageView->setImage(std::move(cached));
        }
        return;
    }
    imageView->setImage(std::move(placeholder));

    const std::weak_ptr<ImageView> weak = imageView;
    auto operation = HttpImageLoader::sharedInstance().client().getData(
        request.url, Value{},
        [weak, request, cache, success, failure](const std::shared_ptr<HttpOperation>&,
                                                 const Value& reply) {
            ImagePtr image = Image::decode(reply.asData());
            if (!image) {
                if (failure) failure(Error{"not a picture", HttpErrorCode::kCannotDecode});
                return;
            }
            if (cache) cache->cacheImage(image, request);
            const auto view = weak.lock();
            if (!view) return;
            if (success) {
                success(std::move(image));
            } else {
                view->setImage(std::move(image));
            }
        },
        [failure](const std::shared_ptr<HttpOperation>&, const Error& error) {
            if (failure && error.code != HttpErrorCode::kCancelled) failure(error);
        });
    loads.keep(imageView, kHttpImageViewLoad, [operation] { operation->cancel(); });
}

void cancelImageRequestOperation(const ImageView& imageView) {
    WebImageLoads::sharedInstance().cancel(imageView, kHttpImageViewLoad);
}

void setSharedHttpImageCache(std::shared_ptr<HttpImageCache> cache) {
    HttpImageLoader::sharedInstance().setCache(std::move(cache));
}

std::shared_ptr<HttpImageCache> sharedHttpImageCache() {
    return HttpImageLoader::sharedInstance().cache();
}

void cancelCurrentImageLoad(const ImageView& imageView) {
    WebImageLoads::sharedInstance().cancel(imageView, kImageViewLoad);
    WebImageLoads::sharedInstance().stopIndicator(imageView);
}

void setShowActivityIndicatorView(const std::shared_ptr<ImageView>& imageView, bool show) {
    if (imageView) WebImageLoads::sharedInstance().setShowsIndicator(imageView, show);
}

void setImageWithURL(const std::shared_ptr<Button>& button, const std::string& url,
                     ControlState state, ImagePtr placeholder, ImageDownloadOptions options,
                     WebImageCompletion completion) {
    load<Button>(button, buttonLoadKey("image", state), url, std::move(placeholder), options,
                 std::move(completion), [state](Button& target, ImagePtr image) {
                     target.setImage(std::move(image), state);
                 });
}

void setBackgroundImageWithURL(const std::shared_ptr<Button>& button, const std::string& url,
                               ControlState state, ImagePtr placeholder,
                               ImageDownloadOptions options, WebImageCompletion completion) {
    load<Button>(button, buttonLoadKey("background", state), url, std::move(placeholder), options,
                 std::move(completion), [state](Button& target, ImagePtr image) {
                     target.setBackgroundImage(std::move(image), state);
                 });
}

void cancelImageLoadForState(const Button& button, ControlState state) {
    WebImageLoads::sharedInstance().cancel(button, buttonLoadKey("image", state));
}

void cancelBackgroundImageLoadForState(const Button& button, ControlState state) {
    WebImageLoads::sharedInstance().cancel(button, buttonLoadKey("background", state));
}

}  // namespace sys
