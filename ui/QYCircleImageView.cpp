/*
 * Draws a picture clipped to a circle, with a ring around it, and lets a remote picture take the
 * place of a placeholder. The setters store a value and ask for a redraw, and drawRect works from
 * what is stored. Local, placeholder and downloaded pictures all go through setImage, which first
 * ends the load under way, so the picture set last stays.
 */
#include "ui/QYCircleImageView.h"

#include <algorithm>
#include <cmath>

#include "account/SessionSteps.h"
#include "platform/uikit/BitmapContext.h"
#include "platform/uikit/Path.h"

QYCircleImageView::QYCircleImageView() = default;

QYCircleImageView::QYCircleImageView(double radius)
    : sys::View(sys::Rect{0, 0, 2 * radius, 2 * radius}) {
    setContentMode(sys::ContentMode::ScaleAspectFill);
    setBackgroundColor(sys::Color::clear());
}

QYCircleImageView::QYCircleImageView(sys::Rect frame) {
    const double side = std::min(frame.width(), frame.height());
    // The side has to be worked out first, so the frame is set here and not through the base
    // constructor.
    setFrame({frame.x(), frame.y(), side, side});
    setBackgroundColor(sys::Color::clear());
}

QYCircleImageView::~QYCircleImageView() = default;

void QYCircleImageView::setImage(sys::ImagePtr image) {
    load_.end();
    image_ = std::move(image);
    setNeedsDisplay();
}

void QYCircleImageView::setBorderWidth(double width) {
    borderWidth_ = width;
    setNeedsDisplay();
}

void QYCircleImageView::setBorderColor(std::optional<sys::Color> color) {
    borderColor_ = color;
    setNeedsDisplay();
}

void QYCircleImageView::setDisableClip(bool disable) {
    disableClip_ = disable;
    setNeedsDisplay();
}

void QYCircleImageView::setImageWithUrl(const std::string& url, sys::ImagePtr placeHolder) {
    // Must come before the check for an empty URL: setImage also ends the earlier load, which has
    // to happen even when no new one follows.
    setImage(std::move(placeHolder));
    if (url.empty()) return;
    // The download may outlive the view, so its callbacks hold it weakly and do nothing once it is
    // gone.
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    const auto self = [weakSelf] {
        return std::static_pointer_cast<QYCircleImageView>(weakSelf.lock());
    };
    // A picture that comes once the session it was asked under has ended shows nothing: the
    // load only ends.
    const auto download = sys::ImageDownloader::shared().downloadImage(
        url, sys::ImageDownloadOptions::RetryFailed,
        inSession(
            [self](sys::ImagePtr image, const std::optional<sys::Error>& error, sys::ImageCacheType,
                   bool finished, const std::string&) {
                const auto view = self();
                if (!view) return;
                // Marked as arrived before setImage runs, because setImage ends whatever load is
                // still open.
                view->load_.arrived();
                // A failed or unfinished result leaves the placeholder in place.
                if (!error && finished && image) view->setImage(std::move(image));
            },
            [self](auto&&...) {
                if (const auto view = self()) view->load_.arrived();
            }));
    // The download may already be finished on return, and then there is nothing left to cancel.
    if (!download->isFinished()) load_.follow([download] { download->cancel(); });
}

sys::Rect QYCircleImageView::pictureRect(sys::Size picture, sys::Size bounds) {
    const double w = bounds.width;
    const double h = bounds.height;
    // An empty picture would lead to a division by zero below, so it gets the whole bounds.
    if (picture.width <= 0 || picture.height <= 0) return {0, 0, w, h};
    // Only the picture's own sides decide the branch, which fills the bounds when these are
    // square. A 3 x 2 picture in 50 x 50 becomes 75 wide, at floor(-12.5) = -13.
    if (picture.width > picture.height) {
        const double d = h * picture.width / picture.height;
        return {std::floor((w - d) / 2), 0, d, h};
    }
    const double d = w * picture.height / picture.width;
    return {0, std::floor((h - d) / 2), w, d};
}

void QYCircleImageView::drawRect(sys::BitmapContext& context, sys::Rect dirtyRect) const {
    (void)dirtyRect;
    const sys::Rect area{0, 0, bounds().width(), bounds().height()};
    const double h = area.height();

    context.saveState();
    if (!disableClip_)
        context.clipToRoundedRect(area.insetBy(borderWidth_, borderWidth_), h / 2 - borderWidth_);
    if (image_) context.drawImage(*image_, pictureRect(image_->size(), area.size));
    // Lifts the clip before the ring is drawn, as the ring lies outside it.
    context.restoreState();

    if (disableClip_ || borderWidth_ <= 0 || !borderColor_ ||
        *borderColor_ == sys::Color::clear()) {
        return;
    }
    // A stroke spreads half its width to each side of its path. With side 50 and border 4 the path
    // has radius 23, so the ring covers 21 to 25 and meets the picture's circle of radius 21.
    const sys::Path ring = sys::Path::roundedRect(area.insetBy(borderWidth_ / 2, borderWidth_ / 2),
                                                  h / 2 - borderWidth_ / 2);
    context.strokePath(ring, *borderColor_, borderWidth_);
}
