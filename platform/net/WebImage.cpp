/*
 * Loads remote pictures into views by two routes: the shared image downloader, for image views and
 * buttons, and an HTTP client with an optional cache in front, for image views alone. Either way
 * the load is followed in the PictureLoad of the picture it will fill, which is how a newer load
 * or picture there cancels it. Answers hold the view weakly and mark the load arrived before
 * showing its picture. Two process-wide objects keep the spinners and the HTTP client with its
 * cache; neither takes a lock, so calls must stay on the main thread.
 */
#include "platform/net/WebImage.h"

#include <functional>
#include <unordered_map>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/net/HttpClient.h"
#include "platform/uikit/ActivityIndicatorView.h"

namespace sys {

namespace {

// The spinners of the views that show one while they load, keyed by the view's address and
// holding the view weakly: an entry whose view is gone (or whose address now belongs to another
// view) is stale and dropped when met.
class LoadIndicators {
public:
    static LoadIndicators& sharedInstance() {
        // The initialiser runs once, so the test reset is registered once however often the
        // instance is asked for.
        static LoadIndicators* indicators = [] {
            static LoadIndicators instance;
            TestReset::add([] { LoadIndicators::sharedInstance().entries_.clear(); });
            return &instance;
        }();
        return *indicators;
    }

    // Turning the spinner off also removes one that is turning now; turning it on takes effect at
    // the next start().
    void setShows(const std::shared_ptr<View>& view, bool show) {
        Entry& entry = entryFor(view);
        entry.shows = show;
        if (!show) stop(entry);
    }

    void start(const std::shared_ptr<View>& view) {
        auto it = entries_.find(view.get());
        // Without a current entry that asked for a spinner this does nothing. Only image views are
        // ever given one, so a button's load passes through here without effect.
        if (it == entries_.end() || !isCurrent(it) || !it->second.shows) return;
        Entry& entry = it->second;
        auto indicator = entry.indicator.lock();
        // A spinner still in the view is used again, so two starts in a row don't stack two of
        // them.
        if (!indicator) {
            indicator = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
            view->addSubview(indicator);
            entry.indicator = indicator;
        }
        // Worked out at each start, in the view's own coordinates: bounds at (10, 0) of size 100
        // by 60 put the centre at (60, 30).
        const Rect bounds = view->bounds();
        indicator->setCenter({bounds.x() + bounds.width() / 2, bounds.y() + bounds.height() / 2});
        indicator->startAnimating();
    }

    void stop(const View& view) {
        auto it = entries_.find(&view);
        if (it != entries_.end() && isCurrent(it)) stop(it->second);
    }

private:
    struct Entry {
        std::weak_ptr<View> view;
        bool shows = false;
        // Weak, because the view it was added to keeps the spinner alive.
        std::weak_ptr<ActivityIndicatorView> indicator;
    };
    using Entries = std::unordered_map<const View*, Entry>;

    // An expired view locks to null, which never equals the key, so a new view at a reused address
    // doesn't pass for the old one.
    static bool isCurrent(Entries::iterator it) {
        return it->second.view.lock().get() == it->first;
    }

    Entry& entryFor(const std::shared_ptr<View>& view) {
        // Stale entries go before the lookup; otherwise a new view at a dead view's address would
        // inherit its `shows` and its spinner.
        std::erase_if(entries_, [](const auto& entry) {
            return entry.second.view.lock().get() != entry.first;
        });
        Entry& entry = entries_[view.get()];
        entry.view = view;
        return entry;
    }

    static void stop(Entry& entry) {
        if (auto indicator = entry.indicator.lock()) {
            indicator->stopAnimating();
            indicator->removeFromSuperview();
        }
        entry.indicator.reset();
    }

    Entries entries_;
};

// Shows the placeholder (which, set like any picture, ends the load on its way into that
// picture), then starts the load and follows it in the view's PictureLoad `slotOf` gives.
template <typename ViewType>
void load(const std::shared_ptr<ViewType>& view, const std::string& url, ImagePtr placeholder,
          ImageDownloadOptions options, WebImageCompletion completion,
          std::function<PictureLoad&(ViewType&)> slotOf,
          std::function<void(ViewType&, ImagePtr)> show) {
    if (!view) return;
    show(*view, std::move(placeholder));
    // Started after the placeholder is shown: that ends the earlier load, whose cancel step below
    // stops the view's spinner and would take away this one.
    LoadIndicators::sharedInstance().start(view);
    std::weak_ptr<ViewType> weak = view;
    // The view's own picture comes whoever is signed in; the completion is bound by its maker.
    auto operation = ImageDownloader::shared().downloadImage(
        url, options,
        unbound([weak, slotOf, show, completion = std::move(completion)](
                    ImagePtr image, const std::optional<Error>& error, ImageCacheType cacheType,
                    bool finished, const std::string& loadedUrl) {
            auto target = weak.lock();
            if (!target) return;
            // Must come before show(): setting a picture ends the load the slot still follows,
            // which here would be this one.
            slotOf(*target).arrived();
            LoadIndicators::sharedInstance().stop(*target);
            // Without an image the placeholder stays, and the completion still gets the error.
            if (image) {
                show(*target, image);
                target->setNeedsLayout();
            }
            // An answer that isn't the finished one may show its picture, but the completion waits
            // for the last.
            if (completion && finished) completion(image, error, cacheType, loadedUrl);
        }));
    // The answer may already have come during the call above; then there is nothing left to cancel
    // or follow.
    if (operation->isFinished()) return;
    // A cancelled load brings no answer to stop its spinner, so the cancel step does. It holds the
    // view weakly because the view owns the slot that keeps this step, and a strong pointer would
    // keep the view alive through itself.
    slotOf(*view).follow([operation, weak] {
        operation->cancel();
        if (const auto target = weak.lock()) LoadIndicators::sharedInstance().stop(*target);
    });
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
        // Made at first use, and again at the first use after a test reset.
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
    // The view type is spelled out because it can't be deduced from lambdas passed as
    // std::function. The `PictureLoad&` return type is needed too: without it the lambda would
    // return a copy, not the view's own slot.
    load<ImageView>(
        imageView, url, std::move(placeholder), options, std::move(completion),
        [](ImageView& view) -> PictureLoad& { return view.imageLoad(); },
        [](ImageView& view, ImagePtr image) { view.setImage(std::move(image)); });
}

void setImageWithURLRequest(const std::shared_ptr<ImageView>& imageView, const URLRequest& request,
                            ImagePtr placeholder, HttpImageSuccess success,
                            HttpImageFailure failure) {
    if (!imageView) return;
    // Ended explicitly, since a cached picture handed to `success` sets nothing in the view and
    // the older load would otherwise still arrive over it.
    imageView->imageLoad().end();
    // Taken once and captured below, so the download goes to the cache that was consulted here,
    // even if another has been set meanwhile.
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
            const auto view = weak.lock();
            // Before both `success` and setImage, as either may set a picture in the view and so
            // end the load still followed there.
            if (view) view->imageLoad().arrived();
            ImagePtr image = Image::decode(reply.asData());
            if (!image) {
                if (failure) failure(Error{"not a picture", HttpErrorCode::kCannotDecode});
                return;
            }
            // Cached before the view is checked, so a picture whose view has gone still serves the
            // next request.
            if (cache) cache->cacheImage(image, request);
            if (!view) return;
            if (success) {
                success(std::move(image));
            } else {
                view->setImage(std::move(image));
            }
        },
        [weak, failure](const std::shared_ptr<HttpOperation>&, const Error& error) {
            // Checked before the view's load is touched: a cancelled load has usually been
            // replaced, and arrived() would then be told to the newer one.
            if (error.code == HttpErrorCode::kCancelled) return;
            if (const auto view = weak.lock()) view->imageLoad().arrived();
            if (failure) failure(error);
        });
    imageView->imageLoad().follow([operation] { operation->cancel(); });
}

// Image views have one slot for both routes, so this also ends a load begun by setImageWithURL.
void cancelImageRequestOperation(ImageView& imageView) {
    imageView.imageLoad().end();
}

void setSharedHttpImageCache(std::shared_ptr<HttpImageCache> cache) {
    HttpImageLoader::sharedInstance().setCache(std::move(cache));
}

std::shared_ptr<HttpImageCache> sharedHttpImageCache() {
    return HttpImageLoader::sharedInstance().cache();
}

void cancelCurrentImageLoad(ImageView& imageView) {
    imageView.imageLoad().end();
}

void setShowActivityIndicatorView(const std::shared_ptr<ImageView>& imageView, bool show) {
    if (imageView) LoadIndicators::sharedInstance().setShows(imageView, show);
}

void setImageWithURL(const std::shared_ptr<Button>& button, const std::string& url,
                     ControlState state, ImagePtr placeholder, ImageDownloadOptions options,
                     WebImageCompletion completion) {
    // `state` is captured by value because these run again when the picture arrives. Each state
    // has its own slot, so loads for two states of one button don't cancel each other.
    load<Button>(
        button, url, std::move(placeholder), options, std::move(completion),
        [state](Button& target) -> PictureLoad& { return target.imageLoad(state); },
        [state](Button& target, ImagePtr image) { target.setImage(std::move(image), state); });
}

void setBackgroundImageWithURL(const std::shared_ptr<Button>& button, const std::string& url,
                               ControlState state, ImagePtr placeholder,
                               ImageDownloadOptions options, WebImageCompletion completion) {
    // Uses the background's slot, apart from the image's, so both can load at once for the same
    // state.
    load<Button>(
        button, url, std::move(placeholder), options, std::move(completion),
        [state](Button& target) -> PictureLoad& { return target.backgroundImageLoad(state); },
        [state](Button& target, ImagePtr image) {
            target.setBackgroundImage(std::move(image), state);
        });
}

void cancelImageLoadForState(Button& button, ControlState state) {
    button.imageLoad(state).end();
}

void cancelBackgroundImageLoadForState(Button& button, ControlState state) {
    button.backgroundImageLoad(state).end();
}

}  // namespace sys
