#pragma once

#include <optional>

#include "platform/uikit/Control.h"
#include "platform/uikit/Observable.h"

namespace sys {

// A row of dots, one per page. A tap on the right of the current dot moves to the next page,
// on the left to the previous one, and sends ValueChanged.
class PageControl : public Control {
public:
    static constexpr double kDotSpacing = 16;
    static constexpr double kHeight = 37;

    PageControl() = default;
    explicit PageControl(Rect frame);

    std::int64_t numberOfPages() const { return pages_; }
    void setNumberOfPages(std::int64_t pages);
    // Kept within 0 ..< numberOfPages.
    std::int64_t currentPage() const { return current_.get(); }
    void setCurrentPage(std::int64_t page);
    // The current page as a property others can watch. Its observers hear of every setting
    // (also to the page it is on already, as the platform tells them), a tap's included, and
    // of a change that a smaller number of pages forces. Set it through setCurrentPage.
    Observable<std::int64_t>& currentPageProperty() { return current_; }
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides) { hidesForSinglePage_ = hides; }
    // Whether the dots show: not with a single page (or none) when hidesForSinglePage.
    bool showsDots() const;
    std::optional<Color> pageIndicatorTintColor() const { return dotTint_; }
    void setPageIndicatorTintColor(std::optional<Color> c) { dotTint_ = c; }
    std::optional<Color> currentPageIndicatorTintColor() const { return currentDotTint_; }
    void setCurrentPageIndicatorTintColor(std::optional<Color> c) { currentDotTint_ = c; }

    static Size sizeForNumberOfPages(std::int64_t pages);
    Size sizeThatFits(Size size) const override;
    bool takesPrecedenceOver(const GestureRecognizer& recognizer) const override;

protected:
    void endTracking(Point location) override;
    std::string describeExtra() const override;

private:
    std::int64_t clampedPage(std::int64_t page) const;

    std::int64_t pages_ = 0;
    Observable<std::int64_t> current_{0};
    bool hidesForSinglePage_ = false;
    std::optional<Color> dotTint_;
    std::optional<Color> currentDotTint_;
};

}  // namespace sys
