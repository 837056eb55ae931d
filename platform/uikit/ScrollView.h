#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/View.h"

namespace sys {

class GestureRecognizerDelegate;
class PanGestureRecognizer;
class ScrollView;

// What a scroll view tells its delegate. Every operation is optional.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    // After every change of the content offset, by the user or by code.
    virtual void scrollViewDidScroll(ScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) { (void)scrollView; }
    // The finger lifts; `targetContentOffset` is where the content will come to rest and may be
    // changed. Velocity is in points per second, in the direction the offset moves.
    virtual void scrollViewWillEndDragging(ScrollView& scrollView, Point velocity,
                                           Point& targetContentOffset) {
        (void)scrollView, (void)velocity, (void)targetContentOffset;
    }
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
        (void)scrollView, (void)willDecelerate;
    }
    virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) { (void)scrollView; }
    // An animated setContentOffset (or scroll to a row or item) has come to rest.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) { (void)scrollView; }
    // A tap on the status bar is about to scroll the view to its top; false keeps it still.
    virtual bool scrollViewShouldScrollToTop(ScrollView& scrollView) {
        (void)scrollView;
        return true;
    }
    // The scroll to the top that a status-bar tap started has come to rest.
    virtual void scrollViewDidScrollToTop(ScrollView& scrollView) { (void)scrollView; }

    // The subview that zooming scales; none disables zooming.
    virtual ViewPtr viewForZoomingInScrollView(ScrollView& scrollView) {
        (void)scrollView;
        return nullptr;
    }
    virtual void scrollViewDidZoom(ScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewDidEndZooming(ScrollView& scrollView, View* view, double scale) {
        (void)scrollView, (void)view, (void)scale;
    }
};

// Controls that live on a scroll view and follow its motion without being its delegate (the
// load-more footer). Held weakly by the scroll view.
class ScrollViewObserver {
public:
    virtual ~ScrollViewObserver() = default;
    virtual void scrollViewDidScroll(ScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
        (void)scrollView, (void)willDecelerate;
    }
    virtual void scrollViewContentSizeDidChange(ScrollView& scrollView) { (void)scrollView; }
};

// A view whose bounds origin is the content offset: subviews are laid out in content
// coordinates and move on screen as the offset changes. It clips to its bounds.
//
// Headless motion: a change of offset takes effect at once. An animated scroll calls
// scrollViewDidEndScrollingAnimation kAnimationDuration later on the run loop's clock; after a
// drag the content comes to rest at once at its target and scrollViewDidEndDecelerating follows
// kDecelerationDuration later. Tests drive a finger with beginDrag / dragBy / endDrag.
//
// Touches: once in a window, the view's pan recogniser drags the content with a finger that
// moves along an axis it can scroll (touches on the content are cancelled then). Letting go
// coasts to the same resting offset as endDrag, but step by step on the run loop over
// kDecelerationDuration (a scroll event each step, easing out), so a person sees it slow down;
// a new touch stops it where it is.
class ScrollView : public View {
public:
    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kDecelerationDuration = 0.5;
    // How far a released drag carries per point/second of velocity.
    static constexpr double kDecelerationCarry = 0.5;

    ScrollView();
    explicit ScrollView(Rect frame);
    ~ScrollView() override;

    // The view's one delegate slot. Tables, collection views and text views read their own
    // delegate from it (the same object, when it is of their delegate's class), so a delegate
    // set through this setter or theirs is the same delegate for every callback.
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate);
    void addObserver(std::weak_ptr<ScrollViewObserver> observer);
    void removeObserver(const ScrollViewObserver* observer);

    // Content.
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset);
    void setContentOffset(Point offset, bool animated);
    EdgeInsets contentInset() const { return contentInset_; }
    // Unless a finger holds the content, an offset the new inset leaves outside the content's
    // ends moves back within them (as from a bounce, told with scrollViewDidScroll): a refresh
    // control that gives its inset back lets the content spring back by itself.
    void setContentInset(EdgeInsets inset);
    // Where the scroll indicators run; kept by the view for a renderer.
    EdgeInsets scrollIndicatorInsets() const { return scrollIndicatorInsets_; }
    void setScrollIndicatorInsets(EdgeInsets insets) { scrollIndicatorInsets_ = insets; }
    // The offsets at which the content rests at its start and end (insets included).
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    Point clampedContentOffset(Point offset) const;
    // Scrolls the least needed to show `rect` (content coordinates).
    void scrollRectToVisible(Rect rect, bool animated);

    // Behaviour.
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool on) { pagingEnabled_ = on; }
    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    // Whether a drag moves the content along an axis on which it fits in the view.
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsHorizontalIndicator_ = on; }
    bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool on) { showsVerticalIndicator_ = on; }
    // Whether a tap on the status bar may scroll this view to its top. The platform's rule
    // (Application::tapStatusBar): only when exactly one scroll view on screen in the key window
    // has it on does that one scroll.
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }
    // What a status-bar tap does to the scroll view that answers it: unless the content rests
    // at its top already or the delegate refuses, an animated scroll to the top edge (the top
    // inset included), and scrollViewDidScrollToTop when it has come to rest. True when it
    // scrolls.
    bool scrollToTop();

    // State of the finger and the motion.
    bool isTracking() const { return dragging_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    // Zooming scales the delegate's viewForZoomingInScrollView; the content size follows it.
    double zoomScale() const { return zoomScale_; }
    void setZoomScale(double scale, bool animated = false);
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double scale) { minimumZoomScale_ = scale; }
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double scale) { maximumZoomScale_ = scale; }

    // Test driving: a finger on the content. dragBy moves the content with the finger, so the
    // offset changes by (-dx, -dy): dragBy(0, 65) pulls the content 65 points down. Past the
    // ends the content follows the finger one to one while bounces() is on, and stops at the
    // end otherwise. endDrag releases it with a velocity (points per second, offset direction).
    void beginDrag();
    void dragBy(double dx, double dy);
    void endDrag(Point velocity = {});
    // A whole drag that ends at `offset` and lets go without velocity.
    void scrollTo(Point offset);
    // A pinch that ends at `scale` (kept within the zoom limits).
    void pinchTo(double scale);

    // The finger that drags the content; null until the view has been in a window.
    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }

    void setFrame(Rect frame) override;
    void didMoveToWindow() override;

protected:
    // Subclasses lay out their content when it moves or the view resizes.
    virtual void contentOffsetDidChange() {}
    virtual void boundsSizeDidChange() {}
    // After setDelegate, through whichever setter.
    virtual void delegateDidChange() {}
    // The delegate when it is a D (a subclass's own delegate class), else none.
    template <class D>
    std::shared_ptr<D> delegateAs() const {
        return std::dynamic_pointer_cast<D>(delegate_.lock());
    }

private:
    void applyContentOffset(Point offset);
    // Lets the content go with `velocity`; `coast` moves it to its rest step by step.
    void release(Point velocity, bool coast);
    void coastStep(Point from, Point to, double start);
    void followPan(PanGestureRecognizer& pan);
    bool canScrollAlong(Point translation) const;
    void notifyDidScroll();
    void notifyDidEndDragging(bool decelerate);
    Point restingOffsetAfterDrag(Point velocity) const;
    Point pagedOffset(Point velocity) const;
    bool canScrollVertically() const;
    bool canScrollHorizontally() const;
    void cancelPendingEnd();
    // Runs `fn` on this scroll view `seconds` later on the run loop, unless it is gone.
    void postEnd(double seconds, std::function<void(ScrollView&)> fn);
    ViewPtr viewForZooming();
    std::vector<std::shared_ptr<ScrollViewObserver>> liveObservers();

    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::vector<std::weak_ptr<ScrollViewObserver>> observers_;
    Size contentSize_{0, 0};
    EdgeInsets contentInset_;
    EdgeInsets scrollIndicatorInsets_;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool scrollEnabled_ = true;
    bool showsHorizontalIndicator_ = true;
    bool showsVerticalIndicator_ = true;
    bool scrollsToTop_ = true;
    bool dragging_ = false;
    bool decelerating_ = false;
    double zoomScale_ = 1;
    double minimumZoomScale_ = 1;
    double maximumZoomScale_ = 1;
    // The pending end of an animation or deceleration (or its next coasting step).
    RunLoop::TaskId pendingEnd_ = 0;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<GestureRecognizerDelegate> panDelegate_;
    Point panApplied_;
};

}  // namespace sys
