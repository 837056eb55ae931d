/*
 * Moves between idle, armed and refreshing as its owner forwards scroll events. Dragging updates
 * armed_, letting go far enough enlarges the top inset and tells the delegate, and endRefreshing
 * undoes it. While refreshing_ is set, further drags start nothing.
 */
#include "platform/uikit/PullDownRefreshControl.h"

namespace sys {

PullDownRefreshControl::PullDownRefreshControl() : View(Rect{0, -kHeight, 320, kHeight}) {
    setAutoresizingMask(AutoresizingFlexibleWidth);
    setBackgroundColor(Color::clear());
}

std::shared_ptr<ScrollView> PullDownRefreshControl::scrollView() const {
    return std::dynamic_pointer_cast<ScrollView>(superview());
}

void PullDownRefreshControl::didMoveToSuperview() {
    if (auto scroll = scrollView()) setFrame({0, -kHeight, scroll->bounds().width(), kHeight});
}

double PullDownRefreshControl::pullDistance(const ScrollView& scrollView) const {
    // With upInset_ 20 the content rests at offset -20, so an offset of -64 is a pull of 44.
    return -(scrollView.contentOffset().y + upInset_);
}

void PullDownRefreshControl::scrollViewDidScroll() {
    auto scroll = scrollView();
    if (!scroll || refreshing_ || !scroll->isDragging()) return;
    const double pull = pullDistance(*scroll);
    if (pull > 0) setHidden(false);
    armed_ = pull >= triggerDistance();
}

void PullDownRefreshControl::scrollViewDidEndDragging() {
    auto scroll = scrollView();
    armed_ = false;
    if (!scroll || refreshing_ || pullDistance(*scroll) < triggerDistance()) return;
    // Set before the delegate is told, because the delegate may call endRefreshing at once, and
    // that returns early unless the flag is set.
    refreshing_ = true;
    EdgeInsets inset = scroll->contentInset();
    inset.top = upInset_ + kHeight;
    scroll->setContentInset(inset);
    if (auto d = delegate()) d->pullDownRefreshControlDidStartRefreshing(*this);
}

void PullDownRefreshControl::endRefreshing() {
    if (!refreshing_) return;
    refreshing_ = false;
    if (vanishes_) setHidden(true);
    auto scroll = scrollView();
    if (!scroll) return;
    // The content springs back with the inset unless a finger holds it.
    EdgeInsets inset = scroll->contentInset();
    inset.top = upInset_;
    scroll->setContentInset(inset);
}

}  // namespace sys
