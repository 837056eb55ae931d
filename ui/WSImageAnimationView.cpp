/*
 * Starts one download per address, collects the pictures in the order they arrive and lets a timer
 * fade from one to the next. The downloads begin in afterInit and not in the constructor, because
 * weak_from_this is empty until a shared_ptr owns the view. Callbacks hold the view weakly and do
 * nothing once it is gone.
 */
#include "ui/WSImageAnimationView.h"

#include "account/SessionSteps.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/ImageView.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/UIView_Timer.h"

namespace {

// The size suffix of the cycled pictures ("-w640").
constexpr std::int64_t kWidth640 = 6;

}  // namespace

WSImageAnimationView::WSImageAnimationView(sys::Rect frame, std::vector<std::string> imageUrlArray)
    : sys::View(frame), urls_(std::move(imageUrlArray)) {
    imageView_ = std::make_shared<sys::ImageView>(frame);
    imageView_->setContentMode(sys::ContentMode::ScaleAspectFit);
    addSubview(imageView_);
}

WSImageAnimationView::~WSImageAnimationView() {
    stopAnimation();
    // Downloads still running would have no view left to deliver to.
    for (const auto& download : downloads_) download->cancel();
}

void WSImageAnimationView::afterInit() {
    sys::View::afterInit();
    startDownloads();
}

void WSImageAnimationView::startDownloads() {
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    for (const std::string& url : urls_) {
        downloads_.push_back(sys::ImageDownloader::shared().downloadImage(
            imageUrlAdjustWithType(url, kWidth640), sys::ImageDownloadOptions::RetryFailed,
            inSession([weakSelf](sys::ImagePtr image, const std::optional<sys::Error>& error,
                                 sys::ImageCacheType, bool finished, const std::string&) {
                const auto self = std::static_pointer_cast<WSImageAnimationView>(weakSelf.lock());
                // Failed and unfinished deliveries are dropped, so images_ can stay shorter than
                // urls_.
                if (self && !error && finished && image) self->downloaded(std::move(image));
            })));
    }
}

void WSImageAnimationView::downloaded(sys::ImagePtr image) {
    images_.push_back(image);
    // The first arrival shows without moving position_, so the first full tick fades back to that
    // same picture.
    if (shownFirst_) return;
    imageView_->setImage(std::move(image));
    shownFirst_ = true;
}

void WSImageAnimationView::startAnimation() {
    // Counts addresses, not arrivals: the cycle may start before a picture is there, and ticks
    // then pass without effect.
    if (urls_.size() < 2 || (timer_ && timer_->isValid())) return;
    timer_ = scheduleRepeatingTimer(*this, kCycleSeconds, &WSImageAnimationView::tick);
}

void WSImageAnimationView::stopAnimation() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void WSImageAnimationView::tick() {
    // True while nothing has arrived; otherwise position_ was wrapped after the last fade, and
    // images_ only grows.
    if (position_ >= images_.size()) {
        position_ = 0;
        return;
    }
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    // The picture is swapped when the fade out has ended, so the change itself is not seen. Both
    // fades take one second together, well within the 4 seconds between ticks.
    sys::Animation::animate(
        kFadeSeconds, [this] { imageView_->setAlpha(0); }, inSession([weakSelf](bool) {
            const auto self = std::static_pointer_cast<WSImageAnimationView>(weakSelf.lock());
            if (!self) return;
            if (self->position_ < self->images_.size()) {
                self->imageView_->setImage(self->images_[self->position_]);
                ++self->position_;
            }
            sys::Animation::animate(kFadeSeconds, [&self] { self->imageView_->setAlpha(1); });
            // Wrapping here keeps position_ valid for the next tick: with two pictures it runs 0,
            // 1, 0.
            if (self->position_ >= self->images_.size()) self->position_ = 0;
        }));
}
