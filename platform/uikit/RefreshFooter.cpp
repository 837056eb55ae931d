/*
 * Drives a footer through Idle, Pulling, Refreshing and NoMoreData from the events of the scroll
 * view it sits in. A drag switches between Idle and Pulling, the release calls beginRefreshing,
 * and the owner later calls endRefreshing. While refreshing, extra bottom inset makes room for the
 * footer, and insetAdded_ records how much so that the same amount can be taken out again. The
 * scroll view is found through superview(), so the inset work needs the footer to be still
 * attached.
 */
#include "platform/uikit/RefreshFooter.h"

#include <algorithm>

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Label.h"

namespace sys {
namespace {

const char* textFor(RefreshFooter::State state) {
    switch (state) {
        case RefreshFooter::State::Idle:
            return "上拉加载更多";
        case RefreshFooter::State::Pulling:
            return "松开加载更多";
        case RefreshFooter::State::Refreshing:
            return "正在加载数据";
        case RefreshFooter::State::NoMoreData:
            return "没有更多数据了";
    }
    return "";
}

}  // namespace

RefreshFooter::RefreshFooter()
    : View(Rect{0, 0, 320, kHeight}),
      label_(std::make_shared<Label>(Rect{0, 0, 320, kHeight})),
      indicator_(std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray)) {
    setAutoresizingMask(AutoresizingFlexibleWidth);
    setBackgroundColor(Color::clear());
    label_->setAutoresizingMask(AutoresizingFlexibleWidth);
    label_->setFont(Font::boldSystem(13));
    label_->setTextColor(Color::rgb255(110, 110, 110));
    label_->setTextAlignment(TextAlignment::Center);
    label_->setText(textFor(state_));
    addSubview(label_);
    indicator_->setCenter({60, kHeight / 2});
    addSubview(indicator_);
}

std::shared_ptr<RefreshFooter> RefreshFooter::install(ScrollView& scrollView, Callback callback) {
    if (auto existing = installedOn(scrollView)) {
        existing->callback_ = std::move(callback);
        return existing;
    }
    auto footer = std::make_shared<RefreshFooter>();
    footer->callback_ = std::move(callback);
    scrollView.addSubview(footer);
    scrollView.addObserver(footer);
    // Placed once by hand here; later moves come from content size changes.
    footer->place(scrollView);
    return footer;
}

std::shared_ptr<RefreshFooter> RefreshFooter::installedOn(const ScrollView& scrollView) {
    for (const ViewPtr& view : scrollView.subviews()) {
        if (auto footer = std::dynamic_pointer_cast<RefreshFooter>(view)) return footer;
    }
    return nullptr;
}

void RefreshFooter::remove(ScrollView& scrollView) {
    auto footer = installedOn(scrollView);
    if (!footer) return;
    // This has to come before the footer leaves its superview, or its room would stay in the
    // scroll view's inset.
    footer->endRefreshing();
    scrollView.removeObserver(footer.get());
    footer->removeFromSuperview();
}

std::shared_ptr<ScrollView> RefreshFooter::scrollView() const {
    return std::dynamic_pointer_cast<ScrollView>(superview());
}

double RefreshFooter::contentBottom(const ScrollView& scrollView) const {
    const EdgeInsets inset = scrollView.contentInset();
    // The footer's own share is taken out of the bottom inset, so refreshing doesn't shift the
    // result. In a view 400 high without insets, content of 1000 gives 1000 and content of 100
    // gives 400.
    const double visibleHeight =
        scrollView.bounds().height() - inset.top - (inset.bottom - insetAdded_);
    return std::max(scrollView.contentSize().height, visibleHeight);
}

void RefreshFooter::place(ScrollView& scrollView) {
    setFrame({0, contentBottom(scrollView), scrollView.bounds().width(), kHeight});
}

void RefreshFooter::setState(State state) {
    state_ = state;
    label_->setText(textFor(state));
    if (state == State::Refreshing) {
        indicator_->startAnimating();
    } else {
        indicator_->stopAnimating();
    }
}

void RefreshFooter::scrollViewDidScroll(ScrollView& scrollView) {
    if (state_ == State::Refreshing || state_ == State::NoMoreData) return;
    // Coasting or a scroll without a drag can't arm the footer.
    if (!scrollView.isDragging()) return;
    const EdgeInsets inset = scrollView.contentInset();
    // With a height of 400, no inset and content of 1000, an offset of 644 puts the visible bottom
    // at 1044, just the 44 needed.
    const double visibleBottom =
        scrollView.contentOffset().y + scrollView.bounds().height() - inset.bottom;
    const bool pulledIntoView = visibleBottom - contentBottom(scrollView) >= kHeight;
    if (pulledIntoView && state_ == State::Idle) setState(State::Pulling);
    if (!pulledIntoView && state_ == State::Pulling) setState(State::Idle);
}

void RefreshFooter::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    (void)scrollView, (void)willDecelerate;
    if (state_ == State::Pulling) beginRefreshing();
}

void RefreshFooter::scrollViewContentSizeDidChange(ScrollView& scrollView) {
    place(scrollView);
}

void RefreshFooter::beginRefreshing() {
    if (state_ == State::Refreshing || state_ == State::NoMoreData) return;
    // The state changes before the inset does, so a scroll reported meanwhile returns early in
    // scrollViewDidScroll.
    setState(State::Refreshing);
    if (auto scroll = scrollView()) {
        // Room below the content (and below a short content's empty end) for the footer.
        EdgeInsets inset = scroll->contentInset();
        // Content of 100 in a view 400 high gets 400 - 100 + 44 = 344, while content longer than
        // the view gets 44.
        insetAdded_ = contentBottom(*scroll) - scroll->contentSize().height + kHeight;
        inset.bottom += insetAdded_;
        scroll->setContentInset(inset);
    }
    // The callback may end refreshing or remove the footer at once: keep it alive meanwhile.
    const Callback callback = callback_;
    if (callback) callback();
}

void RefreshFooter::endRefreshing() {
    if (state_ != State::Refreshing) return;
    if (auto scroll = scrollView()) {
        // Without the footer's room the content springs back unless a finger holds it.
        EdgeInsets inset = scroll->contentInset();
        // Subtracting the share, instead of putting back a saved inset, keeps changes others made
        // to the inset during the refresh.
        inset.bottom -= insetAdded_;
        scroll->setContentInset(inset);
    }
    insetAdded_ = 0;
    setState(State::Idle);
}

void RefreshFooter::endRefreshingWithNoMoreData() {
    // The room must go first: once the state is NoMoreData, endRefreshing returns without touching
    // the inset.
    endRefreshing();
    setState(State::NoMoreData);
}

void RefreshFooter::resetNoMoreData() {
    if (state_ == State::NoMoreData) setState(State::Idle);
}

}  // namespace sys
