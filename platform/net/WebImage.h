#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/BoundStep.h"
#include "platform/foundation/Error.h"
#include "platform/net/HttpImageCache.h"
#include "platform/net/ImageCache.h"
#include "platform/net/ImageDownloader.h"
#include "platform/net/URLRequest.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"

namespace sys {

// Remote pictures in image views and buttons, through ImageDownloader::shared().
//
// A load shows the placeholder at once (none clears the picture), then the picture from the
// cache or the network. The load is followed in the picture's PictureLoad: a new load of the
// same view (for a button: the same state and kind of image), or any picture set there
// meanwhile (setImage), cancels it, and neither its picture nor its completion then arrives.
// The completion runs on the main thread, only while the view exists, after the picture is
// shown. It is a `BoundStep`, like every answer that comes later: the app binds it to the
// session the load began under (account/SessionSteps.h), so once that session has ended it
// does nothing; the picture still comes into the view, which the window lets go of when the
// session ends. Main thread only.
using WebImageCompletion = BoundStep<void(ImagePtr image, const std::optional<Error>& error,
                                          ImageCacheType cacheType, const std::string& url)>;

void setImageWithURL(const std::shared_ptr<ImageView>& imageView, const std::string& url,
                     ImagePtr placeholder = nullptr,
                     ImageDownloadOptions options = ImageDownloadOptions::None,
                     WebImageCompletion completion = nullptr);
// Ends the load on its way into the view's image, of either kind.
void cancelCurrentImageLoad(ImageView& imageView);
// While on, a spinner turns in the middle of the image view during each load.
void setShowActivityIndicatorView(const std::shared_ptr<ImageView>& imageView, bool show);

void setImageWithURL(const std::shared_ptr<Button>& button, const std::string& url,
                     ControlState state, ImagePtr placeholder = nullptr,
                     ImageDownloadOptions options = ImageDownloadOptions::None,
                     WebImageCompletion completion = nullptr);
void setBackgroundImageWithURL(const std::shared_ptr<Button>& button, const std::string& url,
                               ControlState state, ImagePtr placeholder = nullptr,
                               ImageDownloadOptions options = ImageDownloadOptions::None,
                               WebImageCompletion completion = nullptr);
void cancelImageLoadForState(Button& button, ControlState state);
void cancelBackgroundImageLoadForState(Button& button, ControlState state);

// Remote pictures in image views through the HTTP client rather than the image downloader, with
// the shared HttpImageCache in front: a cached picture shows at once and nothing is requested;
// otherwise the placeholder shows (none clears the picture) until the download arrives, which
// is handed to the cache. With a success block the caller shows the picture itself. It is the
// view's load like one of setImageWithURL: a new load of the view or a picture set meanwhile
// cancels it, and its picture and blocks then never arrive. The blocks are bound steps, as
// above. Main thread.
using HttpImageSuccess = BoundStep<void(ImagePtr image)>;
using HttpImageFailure = BoundStep<void(const Error& error)>;
void setImageWithURLRequest(const std::shared_ptr<ImageView>& imageView, const URLRequest& request,
                            ImagePtr placeholder = nullptr, HttpImageSuccess success = nullptr,
                            HttpImageFailure failure = nullptr);
void cancelImageRequestOperation(ImageView& imageView);
// The cache those loads consult; none (the start) caches nothing.
void setSharedHttpImageCache(std::shared_ptr<HttpImageCache> cache);
std::shared_ptr<HttpImageCache> sharedHttpImageCache();

}  // namespace sys
