/*
 * Shows one picture, fetched from a URL or set directly, with a cover view layered above it. A
 * load runs from setImageUrl through the downloader's callback to downloadFinished, which puts the
 * picture in and hides the cover, or clears it and reports the failure. The running download is
 * tracked by the inner image view, so a new URL, a local picture or the view's destruction ends it
 * there. Touches share one pressed flag, and a press that ends without a move runs the stored
 * action.
 */
#include "ui/WebImageView.h"

#include "account/SessionSteps.h"
#include "platform/uikit/ImageView.h"
#include "ui/GlobalConfig.h"

WebImageView::WebImageView() {
    initlize();
}

WebImageView::WebImageView(sys::Rect frame) : sys::View(frame) {
    initlize();
    processEvent_ = true;
}

WebImageView::~WebImageView() {
    cancelCurrentImageLoad();
}

void WebImageView::initlize() {
    setClipsToBounds(true);
    setBackgroundColor(sys::Color::clear());
    imageView_ = std::make_shared<sys::ImageView>(frame());
    imageView_->setContentMode(sys::ContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    addSubview(imageView_);
    coverImageView_ = std::make_shared<sys::ImageView>(frame());
    coverImageView_->setContentMode(sys::ContentMode::Center);
    coverImageView_->setClipsToBounds(true);
    addSubview(coverImageView_);
}

void WebImageView::layoutSubviews() {
    sys::View::layoutSubviews();
    // The children sit in this view's own coordinates: with a frame of {10, 10, 100, 80} both get
    // {0, 0, 100, 80}.
    const sys::Rect filled{0, 0, bounds().width(), bounds().height()};
    imageView_->setFrame(filled);
    coverImageView_->setFrame(filled);
}

void WebImageView::setImageUrl(std::optional<std::string> url) {
    imageUrl_ = std::move(url);
    // Ended before the new start is reported, so the old URL's outcome cannot follow it.
    cancelCurrentImageLoad();
    if (const auto d = delegate()) d->onImageLoadStart(*this);
    coverImageView_->setHidden(false);
    if (!imageUrl_) return;

    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    const auto self = [weakSelf] {
        return std::static_pointer_cast<WebImageView>(weakSelf.lock());
    };
    // A picture that comes once the session it was asked under has ended shows nothing and
    // tells the delegate nothing: the load only ends.
    const auto download = sys::ImageDownloader::shared().downloadImage(
        *imageUrl_, sys::ImageDownloadOptions::None,
        inSession(
            [self](sys::ImagePtr image, const std::optional<sys::Error>& error, sys::ImageCacheType,
                   bool, const std::string&) {
                if (const auto view = self()) view->downloadFinished(std::move(image), error);
            },
            [self](auto&&...) {
                if (const auto view = self()) view->imageView_->imageLoad().arrived();
            }));
    // Followed by the picture's own view: whatever picture is set there meanwhile (a local one,
    // a placeholder) ends the download.
    if (!download->isFinished()) {
        // Reached while the transfer is still running; one that finished inside the call has
        // nothing left to cancel.
        imageView_->imageLoad().follow([download] { download->cancel(); });
    }
}

void WebImageView::downloadFinished(sys::ImagePtr image, const std::optional<sys::Error>& error) {
    // Told before setImage below, which would otherwise end a load that is still being followed.
    imageView_->imageLoad().arrived();
    if (error) {
        imageView_->setImage(nullptr);
        if (const auto d = delegate()) d->onImageLoadFailed(*this);
    } else if (image) {
        imageView_->setImage(image);
        coverImageView_->setHidden(true);
        if (const auto d = delegate()) d->onImageLoadSuccess(*this, image);
    }
}

// The placeholder goes in first because setting a picture ends the followed download; the other
// order would cancel the new load.
void WebImageView::setImageUrl(const sys::Value& url, const std::string& placeHolder) {
    if (!placeHolder.empty()) imageView_->setImage(sys::Image::named(placeHolder));
    if (GlobalConfig::isValidateUrl(url)) setImageUrl(url.asString());
}

// Reports the same pair as a download, but at once: start, then success, or failed for null. The
// cover goes in both cases.
void WebImageView::setImage(sys::ImagePtr image) {
    imageView_->setImage(image);
    coverImageView_->setHidden(true);
    const auto d = delegate();
    if (!d) return;
    d->onImageLoadStart(*this);
    if (image) {
        d->onImageLoadSuccess(*this, image);
    } else {
        d->onImageLoadFailed(*this);
    }
}

void WebImageView::setCoverImage(sys::ImagePtr image) {
    coverImageView_->setImage(std::move(image));
}

void WebImageView::addTarget(std::weak_ptr<const void> target, Action action) {
    target_ = std::move(target);
    action_ = std::move(action);
    processEvent_ = true;
}

void WebImageView::cancelCurrentImageLoad() {
    imageView_->imageLoad().end();
}

bool WebImageView::handlesTaps() const {
    return processEvent_ && !target_.expired() && action_;
}

void WebImageView::touchesBegan(const std::vector<sys::Touch>& touches) {
    if (!handlesTaps()) {
        sys::View::touchesBegan(touches);
        return;
    }
    isPressed_ = true;
}

// One move of whatever length drops the press, so touchesEnded then passes the touch to the base
// class.
void WebImageView::touchesMoved(const std::vector<sys::Touch>& touches) {
    isPressed_ = false;
    sys::View::touchesMoved(touches);
}

void WebImageView::touchesEnded(const std::vector<sys::Touch>& touches) {
    if (!handlesTaps() || !isPressed_) {
        sys::View::touchesEnded(touches);
        return;
    }
    isPressed_ = false;
    // Holding the target and copying the action keeps both alive if the action itself calls
    // addTarget or releases the target.
    const auto keepTarget = target_.lock();
    const Action action = action_;
    action(*this);
}
