/*
 * Builds the two helper views of a panel, both hidden until someone shows them. The spinner is
 * added on top of the subviews present, the dimming view beneath them.
 */
#include "ui/BaseView.h"

#include "ui/LoadingView.h"

BaseView::BaseView(sys::Rect frame) : sys::View(frame) {
    createRefreshIndicator();
}

void BaseView::createRefreshIndicator() {
    const sys::Rect area = frame();
    // Only the size is taken from the frame: a subview is placed in this view's own coordinates,
    // so a frame at (10, 20) still gives a spinner at (0, 0).
    refreshIndicator_ = std::make_shared<LoadingView>(sys::Rect{0, 0, area.width(), area.height()});
    refreshIndicator_->setHidden(true);
    addSubview(refreshIndicator_);
}

void BaseView::createTranslucentView() {
    translucentView_ = std::make_shared<sys::View>(bounds());
    translucentView_->setAutoresizingMask(
        sys::AutoresizingFlexibleLeftMargin | sys::AutoresizingFlexibleRightMargin |
        sys::AutoresizingFlexibleTopMargin | sys::AutoresizingFlexibleBottomMargin |
        sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);
    translucentView_->setBackgroundColor(sys::Color::black());
    translucentView_->setAlpha(0.5);
    translucentView_->setHidden(true);
    insertSubview(translucentView_, 0);
}
