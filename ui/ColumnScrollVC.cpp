/*
 * Keeps a row of titles and a horizontally paged scroll view in step. Loading builds both, places
 * each child's view at its index times the page width and selects the first title. A selection on
 * the row runs its block, which scrolls to the page, moves the scroll-to-top role and calls the
 * subclass hook. A finished swipe takes the same path, by selecting its page on the row.
 */
#include "ui/ColumnScrollVC.h"

#include <cmath>

#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Screen.h"
#include "ui/TNBaseTableViewController.h"
#include "ui/TitleSegmentView.h"

void ColumnScrollVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setupView();
}

void ColumnScrollVC::viewWillAppear(bool animated) {
    TNBaseViewController::viewWillAppear(animated);
    const sys::Size content = scrollView_->contentSize();
    scrollView_->setContentSize({content.width, scrollView_->frame().height()});
}

void ColumnScrollVC::setupView() {
    titleView_ = sys::View::make<TitleSegmentView>(titleArray());
    // Weak, because this controller owns the title row and the row keeps the block; a strong
    // pointer would keep both alive for good.
    const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
    titleView_->setBlock([weakSelf](std::int64_t index) {
        if (auto self = std::static_pointer_cast<ColumnScrollVC>(weakSelf.lock())) {
            self->titleViewClicked(index);
        }
    });
    navigationItem()->setTitleView(titleView_);

    scrollView_ = sys::View::make<sys::ScrollView>(view()->bounds());
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setBounces(false);
    scrollView_->setPagingEnabled(true);
    scrollView_->setDelegate(sys::sharedFrom(this));
    // UIKit answers a status-bar tap only when a single scroll view on screen accepts it, so the
    // container leaves that to the lists.
    scrollView_->setScrollsToTop(false);
    scrollView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                     sys::AutoresizingFlexibleHeight);
    view()->addSubview(scrollView_);
    // Comes last, since it needs both the scroll view and the title row.
    setupdisplayVC();
}

void ColumnScrollVC::setupdisplayVC() {
    const double width = view()->bounds().width();
    const double height = scrollView_->frame().height();
    // Kept, so that later indexes refer to the very screens laid out here.
    vcArray_ = vcArray();
    scrollView_->setContentSize({width * static_cast<double>(vcArray_.size()), height});
    for (std::size_t i = 0; i < vcArray_.size(); ++i) {
        const auto& child = vcArray_[i];
        const sys::ViewPtr page = child->view();
        // With two children and a width of 320, the pages start at x 0 and 320 in content 640
        // wide.
        page->setFrame({width * static_cast<double>(i), 0, width, height});
        page->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);
        scrollView_->addSubview(page);
        addChildViewController(child);
        child->didMoveToParentViewController(this);
    }
    // Comes after the loop because the selection leads back to vcArray_ and the content size.
    titleView_->selectIndex(0, false);
}

void ColumnScrollVC::titleViewClicked(std::int64_t index) {
    showVCAtIndex(index);
    setScrollToTopAtIndex(index);
    titleViewSelectedIndex(index);
}

void ColumnScrollVC::showVCAtIndex(std::int64_t index) {
    const double x = sys::Screen::main().bounds().width() * static_cast<double>(index);
    // With two pages of 320, index 1 gives 320 and scrolls, while index 2 gives 640 and does
    // nothing.
    if (x < scrollView_->contentSize().width) scrollView_->setContentOffset({x, 0}, true);
}

void ColumnScrollVC::setScrollToTopAtIndex(std::int64_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= vcArray_.size()) return;
    for (std::size_t i = 0; i < vcArray_.size(); ++i) {
        // Children that are not table screens are passed over, as are lists without a table.
        if (auto list = std::dynamic_pointer_cast<TNBaseTableViewController>(vcArray_[i])) {
            if (const auto& table = list->tableView()) {
                table->setScrollsToTop(i == static_cast<std::size_t>(index));
            }
        }
    }
}

void ColumnScrollVC::fitPagesAboveTabBar(double barHeight) {
    // Changing the frame and forcing layout can call this again from viewDidLayoutSubviews; the
    // flag ends that loop. Before the view has loaded there is no scroll view to fit.
    if (fittingPages_ || !scrollView_) return;
    // A 568-point screen with a 49-point tab bar leaves 568 - 44 - 49 - 10 = 465.
    const double height = sys::Screen::main().bounds().height() - 44 - barHeight - 10;
    fittingPages_ = true;
    sys::Rect frame = view()->frame();
    frame.size.height = height;
    view()->setFrame(frame);
    // The scroll view follows the new frame through its resizing mask, but its content size has to
    // be set by hand.
    scrollView_->setContentSize({scrollView_->contentSize().width, height});
    view()->layoutIfNeeded();
    fittingPages_ = false;
}

void ColumnScrollVC::scrollViewDidEndDecelerating(sys::ScrollView& scrollView) {
    (void)scrollView;
    selectShownPage();
}

void ColumnScrollVC::scrollViewDidEndDragging(sys::ScrollView& scrollView, bool willDecelerate) {
    (void)scrollView;
    // If the scroll is still slowing down, scrollViewDidEndDecelerating selects the page later;
    // doing it here too would select twice.
    if (!willDecelerate) selectShownPage();
}

void ColumnScrollVC::selectShownPage() {
    const double width = scrollView_->frame().width();
    if (width <= 0) return;
    // Rounds down: at width 320, offset 319 is still page 0 and offset 320 is page 1.
    const auto page = static_cast<std::int64_t>(std::trunc(scrollView_->contentOffset().x / width));
    titleView_->selectIndex(page, true);
}
