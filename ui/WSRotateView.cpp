/*
 * Lays out the entries as pages of a scroll view and makes them seem endless by jumping from the
 * copied end pages to the real ones. Dragging and timed turning both finish in scrollEnded, which
 * works out the page from the offset and sets it on the page control. That control holds the
 * current page: taps read it, and an observer passes its changes to the scroll block. Replacing
 * the entries discards the views and builds them anew.
 */
#include "ui/WSRotateView.h"

#include <cmath>

#include "platform/net/WebImage.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/PageControl.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "ui/GlobalConfig.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/UIView_Timer.h"

namespace {

// The size suffix of the banner's web pictures ("-h450").
constexpr std::int64_t kHeight450 = 1;

// The pages of the entries: with two or more, a copy of the last one first and a copy of the
// first one last.
std::vector<std::string> pagesOf(const std::vector<std::string>& entries) {
    // A lone entry gets no copies, as there is nothing to wrap to, and an empty list stays empty.
    if (entries.size() < 2) return entries;
    std::vector<std::string> pages;
    pages.reserve(entries.size() + 2);
    pages.push_back(entries.back());
    pages.insert(pages.end(), entries.begin(), entries.end());
    pages.push_back(entries.front());
    return pages;
}

}  // namespace

WSRotateView::WSRotateView(sys::Rect frame, sys::EdgeInsets imageEdgeInsets,
                           std::vector<std::string> imageUrlArray, std::string placeHolderImageName,
                           Block block)
    : sys::View(frame),
      insets_(imageEdgeInsets),
      entries_(std::move(imageUrlArray)),
      placeHolderImage_(std::move(placeHolderImageName)),
      block_(std::move(block)) {
    setBackgroundColor(sys::Color::clear());
}

// The scroll view is shared and can outlive the banner if someone else holds it, so its delegate
// is cleared along with the timer.
WSRotateView::~WSRotateView() {
    stopAutoRotate();
    if (scrollView_) scrollView_->setDelegate({});
}

// Building has to wait until a shared_ptr owns the banner, since build() takes shared and weak
// pointers to it.
void WSRotateView::afterInit() {
    sys::View::afterInit();
    build();
}

void WSRotateView::setDataArray(std::vector<std::string> entries) {
    // Walks a copy of the list, because removing a subview changes the list being walked.
    for (const auto& subview : std::vector<sys::ViewPtr>(subviews()))
        subview->removeFromSuperview();
    if (scrollView_) scrollView_->setDelegate({});
    scrollView_.reset();
    pageControl_.reset();
    entries_ = std::move(entries);
    build();
}

std::size_t WSRotateView::entryCount() const {
    return entries_.size();
}

void WSRotateView::build() {
    dataArray_ = pagesOf(entries_);
    // Without entries no views are made, so scrollView_ and pageControl_ stay null and the other
    // methods must check for that.
    if (dataArray_.empty()) return;
    const double width = frame().width();
    const double height = frame().height();
    const std::size_t pages = dataArray_.size();
    const std::size_t count = entryCount();

    scrollView_ = sys::View::make<sys::ScrollView>(bounds());
    scrollView_->setContentSize({static_cast<double>(pages) * width, height});
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setBackgroundColor(sys::Color::clear());
    scrollView_->setDelegate(sys::sharedFrom(this));
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    auto tap = std::make_shared<sys::TapGestureRecognizer>();
    tap->addTarget(weakSelf, [weakSelf](sys::GestureRecognizer& recognizer) {
        const auto self = std::static_pointer_cast<WSRotateView>(weakSelf.lock());
        if (!self || recognizer.state() != sys::GestureRecognizerState::Ended) return;
        // Reports the index among the given entries, not the built pages, so the copies never show
        // up in the number.
        if (self->block_) self->block_(self->currentPage());
    });
    scrollView_->addGestureRecognizer(tap);
    addSubview(scrollView_);
    // Page 0 of the scroll view is the copy of the last entry, so the first real entry sits one
    // width in. The scroll is animated, and its end reaches scrollEnded, which sets page 0 and so
    // tells the scroll block.
    scrollView_->setContentOffset({pages > 1 ? width : 0, 0}, true);

    pageControl_ =
        std::make_shared<sys::PageControl>(sys::Rect{(width - 100) / 2, height - 20, 100, 20});
    pageControl_->setNumberOfPages(count >= 2 ? static_cast<std::int64_t>(count) : 1);
    pageControl_->setCurrentPage(0);
    pageControl_->setHidesForSinglePage(true);
    pageControl_->setHidden(!showPageControl_);
    addSubview(pageControl_);

    const sys::ImagePtr placeholder =
        placeHolderImage_.empty() ? nullptr : sys::Image::named(placeHolderImage_);
    for (std::size_t i = 0; i < pages; ++i) {
        auto picture = std::make_shared<sys::ImageView>(
            sys::Rect{insets_.left + width * static_cast<double>(i), insets_.top,
                      width - insets_.left - insets_.right, height - insets_.top - insets_.bottom});
        // Must come before setImage, which passes the picture's current image on to the web load.
        picture->setImage(placeholder);
        picture->setContentMode(sys::ContentMode::ScaleAspectFill);
        // Half the height rounds the ends fully: a picture 150 high gets a radius of 75.
        picture->layer().cornerRadius = picture->frame().height() / 2;
        picture->setClipsToBounds(true);
        scrollView_->addSubview(picture);
        setImage(picture, static_cast<std::int64_t>(i));
    }

    // Observed only after the page was set to 0 above, so building doesn't itself call the scroll
    // block.
    pageControl_->currentPageProperty().addObserver(
        pageControl_, [weakSelf](const std::int64_t&, const std::int64_t& page) {
            const auto self = std::static_pointer_cast<WSRotateView>(weakSelf.lock());
            if (self && self->scrollBlock_) self->scrollBlock_(page);
        });
}

void WSRotateView::setShowPageControl(bool show) {
    showPageControl_ = show;
    // Before the views exist only the flag is kept, and build() applies it.
    if (pageControl_) pageControl_->setHidden(!show);
}

std::int64_t WSRotateView::currentPage() const {
    return pageControl_ ? pageControl_->currentPage() : 0;
}

bool WSRotateView::isValidateUrl(const sys::Value& value) {
    // One rule with the rest of the app: an https picture loads like an http one.
    return GlobalConfig::isValidateUrl(value);
}

// The index counts built pages, copies included: for A, B, C index 0 is the copy of C and index 1
// is A.
void WSRotateView::setImage(const std::shared_ptr<sys::ImageView>& imageView, std::int64_t index) {
    if (!imageView || index < 0 || static_cast<std::size_t>(index) >= dataArray_.size()) return;
    const std::string& entry = dataArray_[static_cast<std::size_t>(index)];
    if (isValidateUrl(entry)) {
        sys::setImageWithURLRequest(imageView, {imageUrlAdjustWithType(entry, kHeight450)},
                                    imageView->image());
    } else {
        imageView->setImage(sys::Image::named(entry));
    }
}

void WSRotateView::startAutoRotate() {
    if (entryCount() < 2) return;
    // Ends a running timer first, since two at once would turn the pages twice as often.
    stopAutoRotate();
    timer_ = scheduleRepeatingTimer(*this, kTurnSeconds, &WSRotateView::turn);
}

void WSRotateView::stopAutoRotate() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void WSRotateView::turn() {
    if (!scrollView_) return;
    const sys::Point offset = scrollView_->contentOffset();
    // Steps on without checking for the end: from the last entry it moves to the copy of the
    // first, and scrollEnded then jumps back once the animation is over.
    scrollView_->setContentOffset({offset.x + scrollView_->frame().width(), offset.y}, true);
}

void WSRotateView::scrollViewDidEndDecelerating(sys::ScrollView& scrollView) {
    (void)scrollView;
    scrollEnded();
}

void WSRotateView::scrollViewDidEndScrollingAnimation(sys::ScrollView& scrollView) {
    (void)scrollView;
    scrollEnded();
}

// Takes three entries and a width of 300 as follows: offset 0 is the copy of the last, so page 2
// is set and the offset becomes 900; offset 1200 is the copy of the first, so page 0 and offset
// 300; offset 600 is simply page 600 / 300 - 1 = 1. The jumps are not animated, so the switch
// between identical pictures doesn't show.
void WSRotateView::scrollEnded() {
    const std::size_t count = entryCount();
    if (count < 2 || !scrollView_) return;
    const double x = scrollView_->contentOffset().x;
    const double w = scrollView_->frame().width();
    // Guards the division below against a view with no width.
    if (w <= 0) return;
    const auto n = static_cast<double>(count);
    if (x < w) {
        pageControl_->setCurrentPage(static_cast<std::int64_t>(count) - 1);
        scrollView_->setContentOffset({n * w, 0}, false);
    } else if (x >= (n + 1) * w) {
        pageControl_->setCurrentPage(0);
        scrollView_->setContentOffset({w, 0}, false);
    } else {
        pageControl_->setCurrentPage(static_cast<std::int64_t>(std::trunc(x / w - 1)));
    }
}
