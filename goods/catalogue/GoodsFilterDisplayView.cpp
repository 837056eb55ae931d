/*
 * Slides a filter panel in and out and decides when its options need loading. Setters pass their
 * values on to the panel, while the category to show next is also kept in one process-wide string.
 * When the holder is shown, it compares that string with the category it last took, and on a
 * difference empties the panel and requests the options. The dimmed view is hidden before each
 * slide and appears only after a completed opening.
 */
#include "goods/catalogue/GoodsFilterDisplayView.h"

#include "account/SessionSteps.h"
#include "goods/catalogue/GoodsFilterView.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/TestReset.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Touch.h"
#include "ui/RectFunctions.h"

std::string& GoodsFilterDisplayView::pendingTid() {
    static sys::NoDestructor<std::string> pending;
    // Registered on first use, so that a category left by one test does not reach the next.
    [[maybe_unused]] static const bool registered =
        (sys::TestReset::add([] { pending->clear(); }), true);
    return *pending;
}

GoodsFilterDisplayView::GoodsFilterDisplayView(sys::Rect frame) : BaseView(frame) {}

// The forwarding methods use filterView_ without a check, so none of them may be called before
// this has run.
void GoodsFilterDisplayView::afterInit() {
    BaseView::afterInit();
    setBackgroundColor(sys::Color::clear());
    createTranslucentView();
    alphaView_ = translucentView();
    filterView_ = sys::View::make<GoodsFilterView>(
        sys::Rect{kStripWidth, 0, bounds().width() - kStripWidth, bounds().height()});
    addSubview(filterView_);
}

void GoodsFilterDisplayView::setDelegate(std::weak_ptr<GoodsFilterViewDelegate> delegate) {
    filterView_->setDelegate(std::move(delegate));
}

void GoodsFilterDisplayView::setTmpTid(const std::string& tid) {
    pendingTid() = tid;
    filterView_->setTid(tid);
}

void GoodsFilterDisplayView::setCustomerID(std::string id) {
    customerID_ = id;
    filterView_->setCustomerID(std::move(id));
}

void GoodsFilterDisplayView::requestData() {
    filterView_->requestData();
}

void GoodsFilterDisplayView::viewShow(bool show, bool animated) {
    shown_ = show;
    // An unset tid_ differs from every string, even an empty one, so the first showing always
    // loads.
    if (show && tid_ != pendingTid()) {
        filterView_->setModel(nullptr);
        tid_ = pendingTid();
        filterView_->requestData();
    }
    alphaView_->setHidden(true);
    // The panel rests one holder height to the right while hidden.
    const double distance = frame().height();
    // The move is relative: a holder 568 high at x 0 goes to 568 when hidden and back to 0 when
    // shown.
    const sys::Rect target =
        show ? RectMovedLeft(frame(), distance) : RectMovedRight(frame(), distance);
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    sys::Animation::animate(
        animated ? 0.3 : 0, [this, target] { setFrame(target); }, inSession([weakSelf, show](bool) {
            const auto self = std::static_pointer_cast<GoodsFilterDisplayView>(weakSelf.lock());
            // A hide may have been requested while the panel was still sliding in; checking shown_
            // keeps the dimming off in that case.
            if (self && show && self->shown_) self->alphaView_->setHidden(false);
        }));
}

void GoodsFilterDisplayView::touchesEnded(const std::vector<sys::Touch>& touches) {
    if (touches.empty()) return;
    const sys::Point point = touches.front().locationInView(this);
    // In a holder 320 wide the panel covers x from 70 to 320, so a touch at x 30 closes it.
    if (!filterView_->frame().contains(point)) viewShow(false, true);
}
