/*
 * Scrolls content by moving the origin of the view's own bounds, so the offset and the visible
 * area are one value. A pan goes through followPan to beginDrag, dragBy and release, and a release
 * with coast set moves on by run loop steps until the resting offset. Offset changes pass through
 * applyContentOffset, which tells observers first and then the delegate. Delayed end notices and
 * coasting steps share pendingEnd_, and beginDrag cancels what is pending before a finger takes
 * over.
 */
#include "platform/uikit/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/UnboundStep.h"
#include "platform/uikit/PanGestureRecognizer.h"

namespace sys {

namespace {

// Seconds between coasting steps. This sets how often the offset moves, not how long the coast
// lasts, which coastStep reads off the clock.
constexpr double kCoastStep = 1.0 / 60;

// Lets the scroll view's pan begin only along an axis it can scroll.
class PanGate : public GestureRecognizerDelegate {
public:
    explicit PanGate(std::function<bool(Point)> allows) : allows_(std::move(allows)) {}
    // A recognizer that is not a pan fails the cast and is refused.
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override {
        auto* pan = dynamic_cast<PanGestureRecognizer*>(&recognizer);
        return pan && allows_(pan->translationInView(nullptr));
    }

private:
    std::function<bool(Point)> allows_;
};

}  // namespace

ScrollView::ScrollView() {
    setClipsToBounds(true);
}

ScrollView::ScrollView(Rect frame) : View(frame) {
    setClipsToBounds(true);
}

// The pan is made on the first move into a window and kept for later moves. It can't be made in
// the constructor, where weak_from_this() is still empty. The callbacks hold the view weakly,
// because the view owns the pan and a strong pointer would keep both alive.
void ScrollView::didMoveToWindow() {
    if (pan_ || !window()) return;
    std::weak_ptr<View> weak = weak_from_this();
    pan_ = std::make_shared<PanGestureRecognizer>();
    pan_->addAction([weak](GestureRecognizer& recognizer) {
        if (auto self = std::static_pointer_cast<ScrollView>(weak.lock()))
            self->followPan(static_cast<PanGestureRecognizer&>(recognizer));
    });
    panDelegate_ = std::make_shared<PanGate>([weak](Point translation) {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        return self && self->canScrollAlong(translation);
    });
    pan_->setDelegate(panDelegate_);
    addGestureRecognizer(pan_);
}

// The longer component of the movement picks the axis, and a tie counts as vertical: (3, -8) and
// (5, 5) both ask canScrollVertically().
bool ScrollView::canScrollAlong(Point translation) const {
    if (!scrollEnabled_) return false;
    return std::abs(translation.y) >= std::abs(translation.x) ? canScrollVertically()
                                                              : canScrollHorizontally();
}

void ScrollView::followPan(PanGestureRecognizer& pan) {
    // Measured in the superview, because scrolling moves this view's own coordinates under the
    // finger.
    const View* frameOfReference = superview().get();
    const Point t = pan.translationInView(frameOfReference);
    switch (pan.state()) {
        case GestureRecognizer::State::Began:
            // The finger's first few points only told a drag from a tap.
            panApplied_ = t;
            beginDrag();
            break;
        case GestureRecognizer::State::Changed:
            // The translation is a running total, so only the part not yet applied is passed on:
            // after 10 at Began, a total of 25 drags by 15.
            dragBy(t.x - panApplied_.x, t.y - panApplied_.y);
            panApplied_ = t;
            break;
        case GestureRecognizer::State::Ended: {
            const Point v = pan.velocityInView(frameOfReference);
            // The offset moves against the finger, hence the negated velocity.
            release({-v.x, -v.y}, true);
            break;
        }
        case GestureRecognizer::State::Cancelled:
            // A cancelled pan still has to release, or dragging_ would stay set and overscrolled
            // content would not return.
            release({}, true);
            break;
        default:
            break;
    }
}

ScrollView::~ScrollView() {
    if (pendingEnd_ != 0) RunLoop::main().cancel(pendingEnd_);
}

void ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) {
    delegate_ = std::move(delegate);
    delegateDidChange();
}

void ScrollView::addObserver(std::weak_ptr<ScrollViewObserver> observer) {
    observers_.push_back(std::move(observer));
}

void ScrollView::removeObserver(const ScrollViewObserver* observer) {
    std::erase_if(observers_, [observer](const std::weak_ptr<ScrollViewObserver>& o) {
        auto live = o.lock();
        // Expired observers are dropped along with the one asked for.
        return !live || live.get() == observer;
    });
}

// Callers loop over this copy, so an observer may add or remove observers while being told, and
// each stays alive until the loop ends.
std::vector<std::shared_ptr<ScrollViewObserver>> ScrollView::liveObservers() {
    std::vector<std::shared_ptr<ScrollViewObserver>> out;
    for (const auto& o : observers_) {
        if (auto live = o.lock()) out.push_back(std::move(live));
    }
    return out;
}

void ScrollView::setContentSize(Size size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    for (const auto& o : liveObservers()) o->scrollViewContentSizeDidChange(*this);
}

void ScrollView::setContentOffset(Point offset) {
    applyContentOffset(offset);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    if (!animated) {
        applyContentOffset(offset);
        return;
    }
    // No movement means no end notice either.
    if (offset == contentOffset()) return;
    cancelPendingEnd();
    // The offset jumps to its final value at once; only the end notice waits for the animation's
    // duration.
    applyContentOffset(offset);
    postEnd(kAnimationDuration, [](ScrollView& self) {
        if (auto d = self.delegate()) d->scrollViewDidEndScrollingAnimation(self);
    });
}

void ScrollView::setContentInset(EdgeInsets inset) {
    contentInset_ = inset;
    // During a drag the content may be overscrolled, and clamping would pull it from under the
    // finger. The release computes a target within the new insets.
    if (!dragging_) applyContentOffset(clampedContentOffset(contentOffset()));
}

bool ScrollView::scrollToTop() {
    const Point top{contentOffset().x, minimumContentOffset().y};
    if (contentOffset() == top) return false;
    if (auto d = delegate(); d && !d->scrollViewShouldScrollToTop(*this)) return false;
    cancelPendingEnd();
    applyContentOffset(top);
    postEnd(kAnimationDuration, [](ScrollView& self) {
        if (auto d = self.delegate()) d->scrollViewDidScrollToTop(self);
    });
    return true;
}

Point ScrollView::minimumContentOffset() const {
    return {-contentInset_.left, -contentInset_.top};
}

// With content 1000 high, a view of 568 and insets of 20 at the top and 10 at the bottom, y runs
// from -20 to 442. Content only 300 high would give -258, so the maximum is raised to -20;
// std::clamp needs a range that is not reversed.
Point ScrollView::maximumContentOffset() const {
    const Point min = minimumContentOffset();
    const Size view = bounds().size;
    return {std::max(min.x, contentSize_.width + contentInset_.right - view.width),
            std::max(min.y, contentSize_.height + contentInset_.bottom - view.height)};
}

Point ScrollView::clampedContentOffset(Point offset) const {
    const Point min = minimumContentOffset();
    const Point max = maximumContentOffset();
    return {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
}

void ScrollView::scrollRectToVisible(Rect rect, bool animated) {
    // The least move along one axis that brings [lo, hi] into [visibleLo, visibleHi], keeping
    // the start in view when the rect is longer than the view.
    auto shift = [](double lo, double hi, double visibleLo, double visibleHi) {
        if (lo < visibleLo) return lo - visibleLo;
        // With [100, 300] visible, [350, 400] moves by 100 to show its end, while [350, 650] moves
        // by 250, not 350, so that its start stays in view.
        if (hi > visibleHi) return std::min(hi - visibleHi, lo - visibleLo);
        return 0.0;
    };
    const Rect visible = bounds().insetBy(contentInset_);
    const Point offset = contentOffset();
    const Point target{offset.x + shift(rect.minX(), rect.maxX(), visible.minX(), visible.maxX()),
                       offset.y + shift(rect.minY(), rect.maxY(), visible.minY(), visible.maxY())};
    setContentOffset(clampedContentOffset(target), animated);
}

// Also ends deceleration, since the dropped step was the one that would have cleared the flag. The
// dropped end notice is not sent.
void ScrollView::cancelPendingEnd() {
    if (pendingEnd_ != 0) RunLoop::main().cancel(pendingEnd_);
    pendingEnd_ = 0;
    decelerating_ = false;
}

void ScrollView::postEnd(double seconds, std::function<void(ScrollView&)> fn) {
    std::weak_ptr<View> weak = weak_from_this();
    pendingEnd_ =
        RunLoop::main().postAfter(seconds, unbound([weak, fn = std::move(fn)] {
                                      auto self = std::static_pointer_cast<ScrollView>(weak.lock());
                                      if (!self) return;
                                      // Cleared before the call, because fn may post the next step
                                      // and store its id here, as coastStep does.
                                      self->pendingEnd_ = 0;
                                      fn(*self);
                                  }));
}

void ScrollView::applyContentOffset(Point offset) {
    // An unchanged offset sends no notices, which also stops an observer that sets the same offset
    // again from recursing.
    if (offset == contentOffset()) return;
    setBounds(Rect{offset, bounds().size});
    notifyDidScroll();
    contentOffsetDidChange();
}

void ScrollView::notifyDidScroll() {
    for (const auto& o : liveObservers()) o->scrollViewDidScroll(*this);
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::notifyDidEndDragging(bool decelerate) {
    for (const auto& o : liveObservers()) o->scrollViewDidEndDragging(*this, decelerate);
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
}

// Content that exactly fills the view does not scroll unless it always bounces.
bool ScrollView::canScrollVertically() const {
    return alwaysBounceVertical_ ||
           contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height();
}

bool ScrollView::canScrollHorizontally() const {
    return alwaysBounceHorizontal_ ||
           contentSize_.width + contentInset_.left + contentInset_.right > bounds().width();
}

void ScrollView::beginDrag() {
    // dragBy calls this on every move, so a drag already under way is left alone and the delegate
    // hears of its start once.
    if (!scrollEnabled_ || dragging_) return;
    cancelPendingEnd();
    dragging_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragBy(double dx, double dy) {
    beginDrag();
    if (!dragging_) return;
    Point offset = contentOffset();
    if (canScrollHorizontally()) offset.x -= dx;
    if (canScrollVertically()) offset.y -= dy;
    // With bouncing on, the offset may leave its range until the release brings it back.
    if (!bounces_) offset = clampedContentOffset(offset);
    applyContentOffset(offset);
}

// Any velocity turns to the neighbouring page, however slow. At offset 736 with pages of 320 the
// position is 2.3: forward gives page 3, backward page 2, and standing still rounds to 2. From
// exactly page 2 the results are 3, 1 and 2. Clamping keeps the result within the content.
Point ScrollView::pagedOffset(Point velocity) const {
    auto page = [](double offset, double pageSize, double v) {
        if (pageSize <= 0) return offset;
        const double position = offset / pageSize;
        double index = std::round(position);
        if (v > 0) index = std::floor(position) + 1;
        if (v < 0) index = std::ceil(position) - 1;
        return index * pageSize;
    };
    const Point offset = contentOffset();
    return clampedContentOffset({page(offset.x, bounds().width(), velocity.x),
                                 page(offset.y, bounds().height(), velocity.y)});
}

Point ScrollView::restingOffsetAfterDrag(Point velocity) const {
    if (pagingEnabled_) return pagedOffset(velocity);
    const Point offset = contentOffset();
    return clampedContentOffset(
        {offset.x + velocity.x * kDecelerationCarry, offset.y + velocity.y * kDecelerationCarry});
}

void ScrollView::endDrag(Point velocity) {
    release(velocity, false);
}

// Ends the drag and picks the resting place, which the delegate may replace through target. With
// coast the offset travels there in steps; without it, the offset jumps and the end notice follows
// after the deceleration's duration.
void ScrollView::release(Point velocity, bool coast) {
    if (!dragging_) return;
    const Point projected = restingOffsetAfterDrag(velocity);
    Point target = projected;
    if (auto d = delegate()) d->scrollViewWillEndDragging(*this, velocity, target);
    const bool delegateChose = target != projected;
    // Cleared before the notices, so that insets changed by a listener take effect at once in
    // setContentInset.
    dragging_ = false;
    const bool decelerate = target != contentOffset();
    notifyDidEndDragging(decelerate);
    if (!decelerate) return;
    // Those told of the release may have changed the insets (a refresh control holding itself
    // in view), which moves where an overscrolled content comes to rest.
    target = delegateChose ? clampedContentOffset(target) : restingOffsetAfterDrag(velocity);
    decelerating_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    if (coast) {
        coastStep(contentOffset(), target, RunLoop::main().now());
        return;
    }
    applyContentOffset(target);
    postEnd(kDecelerationDuration, [](ScrollView& self) {
        self.decelerating_ = false;
        if (auto d = self.delegate()) d->scrollViewDidEndDecelerating(self);
    });
}

// One step of coasting from `from` to `to`, begun at `start`: eases out (fast, then slower).
void ScrollView::coastStep(Point from, Point to, double start) {
    // Insets changed while coasting (a refresh header closing) move the resting place with them.
    to = clampedContentOffset(to);
    // Progress comes from elapsed time, so late steps do not lengthen the coast. Halfway through,
    // eased is 1 - 0.125 = 0.875, most of the distance.
    const double t = std::clamp((RunLoop::main().now() - start) / kDecelerationDuration, 0.0, 1.0);
    const double eased = 1 - std::pow(1 - t, 3);
    applyContentOffset(
        t >= 1 ? to : Point{from.x + (to.x - from.x) * eased, from.y + (to.y - from.y) * eased});
    if (t >= 1) {
        decelerating_ = false;
        if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
        return;
    }
    postEnd(kCoastStep, [from, to, start](ScrollView& self) { self.coastStep(from, to, start); });
}

// Plays a whole drag, so the delegate sees the same notices as from a finger. Going from 100 to
// 250 drags by -150, and dragBy subtracts that. An axis that can't scroll stays put, and the
// release may still settle on a page or back in range.
void ScrollView::scrollTo(Point offset) {
    beginDrag();
    const Point now = contentOffset();
    dragBy(now.x - offset.x, now.y - offset.y);
    endDrag({});
}

ViewPtr ScrollView::viewForZooming() {
    auto d = delegate();
    return d ? d->viewForZoomingInScrollView(*this) : nullptr;
}

void ScrollView::setZoomScale(double scale, bool animated) {
    auto view = viewForZooming();
    if (!view) return;
    // The upper limit is raised to the lower one if it is smaller, which keeps the range valid for
    // std::clamp.
    zoomScale_ =
        std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
    view->setTransform(AffineTransform::scale(zoomScale_, zoomScale_));
    // The zoomed view's frame starts at the content's origin and is the content.
    const Rect frame = view->frame();
    const Point center = view->center();
    // A frame at (-50, -50) with its centre at (50, 50) gets the centre (100, 100), which puts its
    // corner at the origin.
    view->setCenter({center.x - frame.x(), center.y - frame.y()});
    setContentSize(view->frame().size);
    if (auto d = delegate()) d->scrollViewDidZoom(*this);
    if (!animated) return;
    // Held weakly, so a zoomed view that is gone by then gets no end notice.
    std::weak_ptr<View> zoomed = view;
    postEnd(kAnimationDuration, [zoomed](ScrollView& self) {
        auto d = self.delegate();
        auto view = zoomed.lock();
        if (d && view) d->scrollViewDidEndZooming(self, view.get(), self.zoomScale_);
    });
}

void ScrollView::pinchTo(double scale) {
    auto view = viewForZooming();
    if (!view) return;
    setZoomScale(scale);
    // Reports the clamped scale, which may differ from the one asked for.
    if (auto d = delegate()) d->scrollViewDidEndZooming(*this, view.get(), zoomScale_);
}

void ScrollView::setFrame(Rect frame) {
    // A new frame keeps the bounds origin, which is the content offset.
    const Size oldSize = bounds().size;
    View::setFrame(frame);
    // Only a change of size calls the hook; moving the view does not.
    if (bounds().size != oldSize) boundsSizeDidChange();
}

}  // namespace sys
