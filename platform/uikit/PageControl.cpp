/*
 * Keeps the current page within the page count and turns a tap beside the current dot into a step
 * of one page. Page changes pass through clampedPage() into the observed property; only a tap that
 * really moves the page also sends ValueChanged, so a tap to the left on page 0 sends none.
 */
#include "platform/uikit/PageControl.h"

#include <algorithm>

namespace sys {

PageControl::PageControl(Rect frame) : Control(frame) {}

void PageControl::setNumberOfPages(std::int64_t pages) {
    pages_ = std::max<std::int64_t>(0, pages);
    // Observers hear of this only if the page must move: from page 4 of 5, a new count of 3 moves
    // it to page 2.
    current_.set(clampedPage(current_.get()));
}

void PageControl::setCurrentPage(std::int64_t page) {
    current_.set(clampedPage(page), true);
}

std::int64_t PageControl::clampedPage(std::int64_t page) const {
    // With no pages, pages_ - 1 would put the upper bound below the lower one, which std::clamp
    // does not allow.
    return std::clamp<std::int64_t>(page, 0, std::max<std::int64_t>(0, pages_ - 1));
}

bool PageControl::showsDots() const {
    return pages_ > 1 || (!hidesForSinglePage_ && pages_ == 1);
}

Size PageControl::sizeForNumberOfPages(std::int64_t pages) {
    return {static_cast<double>(std::max<std::int64_t>(0, pages)) * kDotSpacing, kHeight};
}

Size PageControl::sizeThatFits(Size size) const {
    (void)size;
    return sizeForNumberOfPages(pages_);
}

void PageControl::endTracking(Point location) {
    if (!bounds().contains(location) || pages_ <= 1) return;
    // The current dot sits at its place in the row of dots centred in the bounds.
    const double rowStart = (bounds().width() - sizeForNumberOfPages(pages_).width) / 2;
    const std::int64_t before = currentPage();
    // Three pages in a width of 320 make a row of 48 starting at 136; page 1 has its dot at 136 +
    // 1.5 * 16 = 160, so a tap at 170 goes to page 2.
    const double currentX = rowStart + (static_cast<double>(before) + 0.5) * kDotSpacing;
    setCurrentPage(location.x > currentX ? before + 1 : before - 1);
    if (currentPage() != before) sendActions(ControlEvent::ValueChanged);
}

bool PageControl::takesPrecedenceOver(const GestureRecognizer& recognizer) const {
    return isSingleTapElsewhere(recognizer);
}

std::string PageControl::describeExtra() const {
    return "page=" + std::to_string(currentPage()) + "/" + std::to_string(pages_);
}

}  // namespace sys
