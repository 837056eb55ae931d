/*
 * Keeps a tree of views and works out their geometry, layout, hit testing and animation timing.
 * Bounds, centre and transform are stored and the frame is computed from them; a change of size
 * runs through autoresizing and asks for a layout pass on the main run loop. A superview owns its
 * subviews, which point back with a raw pointer, and moveToSuperview fixes the order of callbacks,
 * relinking and rescheduling when a view changes place. Each layer's clock runs from its
 * superview's, so a new superview or new timing posts the starts and ends of the animations below
 * it again.
 */
#include "platform/uikit/View.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/LayerAnimation.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

namespace sys {

namespace {

Rect boundingBox(const Point (&corners)[4]) {
    double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// All four corners are mapped because a rotation can make any of them the outermost. The result is
// the upright box around them: a 10 by 20 rectangle after a quarter turn gives 20 by 10.
template <typename Fn>
Rect mapRect(const Rect& r, Fn&& map) {
    const Point corners[4] = {map(Point{r.minX(), r.minY()}), map(Point{r.maxX(), r.minY()}),
                              map(Point{r.minX(), r.maxY()}), map(Point{r.maxX(), r.maxY()})};
    return boundingBox(corners);
}

// Stream formatting drops trailing zeros, so 100 prints as "100" and 0.5 as "0.5".
std::string formatNumber(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Null for a root that is not a Window, and for a null root, as when the root view is not yet held
// by a shared_ptr.
std::shared_ptr<Window> windowOf(const std::shared_ptr<View>& root) {
    return std::dynamic_pointer_cast<Window>(root);
}

}  // namespace

Point Touch::locationInView(const View* inView) const {
    return inView ? inView->convertPointFrom(windowLocation, nullptr) : windowLocation;
}

View::View() = default;

// Inside the constructor this reaches View's own setFrame, not an override. No layout pass is
// posted either, as no shared_ptr owns the view yet; needsLayout_ just stays true.
View::View(Rect frame) {
    setFrame(frame);
}

View::~View() {
    // Subviews held elsewhere can outlive this view, so their raw back pointers must be cleared
    // here.
    for (const ViewPtr& sub : subviews_) sub->superview_ = nullptr;
    for (const RunningAnimation& running : animations_) {
        // kStartPending marks a start with no task behind it, so there is nothing to cancel.
        if (running.startTask != kStartPending) RunLoop::main().cancel(running.startTask);
        RunLoop::main().cancel(running.stopTask);
    }
}

std::shared_ptr<View> View::superview() const {
    return superview_ ? superview_->weak_from_this().lock() : nullptr;
}

// ---- Geometry

Point View::anchorOffset() const {
    return {bounds_.size.width * layer_.anchorPoint.x, bounds_.size.height * layer_.anchorPoint.y};
}

// The box is laid around the anchor point, transformed about it and then moved to the centre. With
// the default anchor, a 100 by 50 view centred at (60, 45) starts as (-50, -25, 100, 50) and ends
// with its origin at (10, 20). The bounds origin plays no part.
Rect View::frame() const {
    const Point anchor = anchorOffset();
    const Rect local{-anchor.x, -anchor.y, bounds_.size.width, bounds_.size.height};
    const Rect moved = transform_.isIdentity() ? local : transform_.apply(local);
    return moved.offsetBy(center_.x, center_.y);
}

// Setters call this before they write the field, so that a recording animation can still read the
// old value from the view.
void View::willChangeAnimatableProperty() {
    if (Animation::isRecording()) Animation::viewWillChange(*this);
}

void View::setAlpha(double alpha) {
    willChangeAnimatableProperty();
    alpha_ = alpha;
}

void View::setBackgroundColor(std::optional<Color> color) {
    willChangeAnimatableProperty();
    backgroundColor_ = color;
}

void View::setFrame(Rect frame) {
    willChangeAnimatableProperty();
    if (!transform_.isIdentity()) {
        // With a transform only the position follows the frame; the bounds keep their size.
        const Rect current = this->frame();
        // The bounding box moves one for one with the centre, so the distance between the two
        // middles is the right shift for whatever anchor and transform are set.
        center_.x += frame.midX() - current.midX();
        center_.y += frame.midY() - current.midY();
        return;
    }
    const Size oldSize = bounds_.size;
    // The new size has to be in place before anchorOffset(), which is a fraction of it. Frame (10,
    // 20, 100, 50) with the default anchor gives the offset (50, 25) and the centre (60, 45).
    bounds_.size = frame.size;
    const Point anchor = anchorOffset();
    center_ = {frame.origin.x + anchor.x, frame.origin.y + anchor.y};
    if (oldSize != frame.size) boundsSizeChanged(oldSize);
}

void View::setBounds(Rect bounds) {
    willChangeAnimatableProperty();
    const Size oldSize = bounds_.size;
    bounds_ = bounds;
    // The centre is untouched, so the view grows or shrinks around its anchor. A change of the
    // origin alone shifts the subviews' coordinates without resizing them or asking for layout.
    if (oldSize != bounds.size) boundsSizeChanged(oldSize);
}

void View::setCenter(Point center) {
    willChangeAnimatableProperty();
    center_ = center;
}

void View::setTransform(AffineTransform t) {
    willChangeAnimatableProperty();
    transform_ = t;
}

void View::boundsSizeChanged(Size oldSize) {
    if (autoresizesSubviews_) {
        // Works on a copy, because setFrame is virtual and an override may edit the list during
        // the loop.
        for (const ViewPtr& sub : std::vector<ViewPtr>(subviews_))
            sub->applyAutoresizing(oldSize, bounds_.size);
    }
    setNeedsLayout();
}

// Example: the superview widens from 100 to 200 around a subview at 20 with width 60, whose width
// and right margin are flexible. Those parts measure 60 and 20, so the width takes 100 * 60 / 80 =
// 75 and becomes 135, while the left edge stays at 20 and the right margin ends at 45.
void View::applyAutoresizing(Size oldSuperSize, Size newSuperSize) {
    if (autoresizingMask_ == AutoresizingNone) return;
    // The change of the superview's size along one axis is shared among the flexible parts
    // (leading margin, size, trailing margin) in proportion to their current lengths.
    auto resizeAxis = [](double& origin, double& length, double oldSuper, double newSuper,
                         bool flexLead, bool flexSize, bool flexTrail) {
        const double delta = newSuper - oldSuper;
        if (delta == 0 || !(flexLead || flexSize || flexTrail)) return;
        // A part that reaches beyond the superview has a negative length and counts as zero, which
        // keeps the shares from turning negative.
        const double lead = std::max(0.0, origin);
        const double size = std::max(0.0, length);
        const double trail = std::max(0.0, oldSuper - origin - length);
        const double total =
            (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
        const int flexCount = int(flexLead) + int(flexSize) + int(flexTrail);
        auto share = [&](bool flexible, double part) {
            if (!flexible) return 0.0;
            // When the flexible parts all have zero length there is no proportion to follow, so
            // they split the change equally; this also avoids dividing by zero.
            return total > 0 ? delta * part / total : delta / flexCount;
        };
        // The trailing margin's share is not stored: it is whatever remains once origin and length
        // are set.
        origin += share(flexLead, lead);
        length += share(flexSize, size);
    };
    Rect f = frame();
    const unsigned m = autoresizingMask_;
    resizeAxis(f.origin.x, f.size.width, oldSuperSize.width, newSuperSize.width,
               m & AutoresizingFlexibleLeftMargin, m & AutoresizingFlexibleWidth,
               m & AutoresizingFlexibleRightMargin);
    resizeAxis(f.origin.y, f.size.height, oldSuperSize.height, newSuperSize.height,
               m & AutoresizingFlexibleTopMargin, m & AutoresizingFlexibleHeight,
               m & AutoresizingFlexibleBottomMargin);
    // A shrinking superview can take more than the view has: a width of 50 that alone absorbs a
    // change of -80 would come out at -30.
    f.size.width = std::max(0.0, f.size.width);
    f.size.height = std::max(0.0, f.size.height);
    setFrame(f);
}

// ---- Hierarchy

std::size_t View::indexOfSubview(const View* view) const {
    for (std::size_t i = 0; i < subviews_.size(); ++i)
        if (subviews_[i].get() == view) return i;
    // The list's size stands for "not found"; callers must test for it before they use the index.
    return subviews_.size();
}

void View::addSubview(ViewPtr view) {
    if (!view) return;
    std::size_t end = subviews_.size();
    // The target index counts positions after the view has left the list. For one of three
    // subviews, the end is then index 2.
    if (view->superview_ == this) --end;
    attachSubview(std::move(view), end);
}

void View::insertSubview(ViewPtr view, std::size_t index) {
    if (!view) return;
    attachSubview(std::move(view), index);
}

void View::insertSubviewAbove(ViewPtr view, const View* sibling) {
    if (!view) return;
    const std::size_t at = indexOfSubview(sibling);
    // Without a known sibling the view goes to the front; insertSubviewBelow sends it to the back
    // instead.
    if (at == subviews_.size()) return addSubview(std::move(view));
    // Removing the view first may shift the sibling down by one.
    const bool movesDown = view->superview_ == this && indexOfSubview(view.get()) < at;
    // With subviews A, B, C, placing A above B finds B at 1. Taking A out moves B to 0, so index 1
    // is already the place just above it.
    attachSubview(std::move(view), movesDown ? at : at + 1);
}

void View::insertSubviewBelow(ViewPtr view, const View* sibling) {
    if (!view) return;
    const std::size_t at = indexOfSubview(sibling);
    if (at == subviews_.size()) return insertSubview(std::move(view), 0);
    const bool movesDown = view->superview_ == this && indexOfSubview(view.get()) < at;
    // With subviews A, B, C, placing A below C finds C at 2, which drops to 1 once A is out,
    // giving B, A, C.
    attachSubview(std::move(view), movesDown ? at - 1 : at);
}

void View::attachSubview(ViewPtr view, std::size_t index) {
    // Adding a view to itself or to one of its own descendants would close a loop, and the walks
    // up the superview chain would never end.
    if (view.get() == this || isDescendantOf(view.get())) return;
    if (view->superview_ == this) {
        // Only a reorder: no move callbacks.
        subviews_.erase(subviews_.begin() + indexOfSubview(view.get()));
        // The limit is taken after the erase, so an index past the shortened list means the end.
        subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), std::move(view));
        return;
    }
    // The shared pointer is moved into the list during the relink, so later steps use this raw
    // pointer.
    View* const sub = view.get();
    // A view made without Object::make finishes its construction before it takes part.
    sub->completeInit();
    sub->moveToSuperview(this, [&] {
        // superview_ still names the old parent here, as moveToSuperview changes it only after the
        // relink. The `view` argument keeps the subview alive while the old list lets go of it.
        if (View* old = sub->superview_) {
            old->willRemoveSubview(*sub);
            old->subviews_.erase(old->subviews_.begin() + old->indexOfSubview(sub));
            old->setNeedsLayout();
        }
        subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), std::move(view));
    });
    didAddSubview(*sub);
    setNeedsLayout();
}

void View::moveToSuperview(View* newSuperview, const std::function<void()>& relink) {
    const std::shared_ptr<Window> oldWindow = window();
    // A view taken out of the tree becomes its own root, so its new window is null unless it is a
    // Window itself. Both windows are looked up before the links change.
    const std::shared_ptr<Window> newWindow =
        newSuperview ? newSuperview->window() : windowOf(weak_from_this().lock());
    const bool windowChanges = oldWindow != newWindow;
    willMoveToSuperview(newSuperview);
    // The whole subtree changes window with this view, so each view in it is told. A move within
    // one window skips these callbacks.
    if (windowChanges) visit([&](const ViewPtr& v) { v->willMoveToWindow(newWindow.get()); });
    relink();
    // Must be set before the rescheduling below, since globalTime climbs through superview_.
    superview_ = newSuperview;
    // Its layer's time runs from the new superview's: the starts and ends of its animations,
    // and of its subviews', fall due by that clock now.
    rescheduleAnimations();
    didMoveToSuperview();
    if (windowChanges) visit([](const ViewPtr& v) { v->didMoveToWindow(); });
}

// The last subview is the frontmost. Reordering only edits the list: no callbacks run and no
// layout is requested.
void View::bringSubviewToFront(const View* view) {
    const std::size_t at = indexOfSubview(view);
    if (at == subviews_.size()) return;
    ViewPtr keep = subviews_[at];
    subviews_.erase(subviews_.begin() + at);
    subviews_.push_back(std::move(keep));
}

void View::sendSubviewToBack(const View* view) {
    const std::size_t at = indexOfSubview(view);
    if (at == subviews_.size()) return;
    ViewPtr keep = subviews_[at];
    subviews_.erase(subviews_.begin() + at);
    subviews_.insert(subviews_.begin(), std::move(keep));
}

void View::removeFromSuperview() {
    View* parent = superview_;
    if (!parent) return;
    // Keep this view alive through its own callbacks.
    const ViewPtr self = parent->subviews_[parent->indexOfSubview(this)];
    // An input leaving the tree stops editing.
    endEditing(true);
    moveToSuperview(nullptr, [&] {
        parent->willRemoveSubview(*this);
        // The index is looked up again at this point, because the callbacks that ran before may
        // have changed the parent's list.
        parent->subviews_.erase(parent->subviews_.begin() + parent->indexOfSubview(this));
    });
    parent->setNeedsLayout();
}

bool View::isDescendantOf(const View* view) const {
    if (!view) return false;
    // The walk starts at the view itself, so a view counts as its own descendant; endEditing
    // relies on that.
    for (const View* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

std::shared_ptr<Window> View::window() const {
    const View* root = this;
    while (root->superview_) root = root->superview_;
    return windowOf(std::const_pointer_cast<View>(root->weak_from_this().lock()));
}

// ---- Tags and finding

ViewPtr View::viewWithTag(std::int64_t tag) {
    ViewPtr found;
    visit([&](const ViewPtr& v) {
        // visit cannot stop early, so the check on `found` is what keeps the first match. Tags
        // start at 0, so a search for 0 returns this view unless it was given another tag.
        if (!found && v->tag() == tag) found = v;
    });
    return found;
}

void View::visit(const std::function<void(const ViewPtr&)>& fn) {
    // A view outside any shared_ptr (never the case in the app) visits only its subviews.
    if (const ViewPtr self = weak_from_this().lock()) fn(self);
    // Goes through a copy that also keeps the subviews alive, so `fn` may add or remove views
    // during the walk.
    for (const ViewPtr& sub : std::vector<ViewPtr>(subviews_)) sub->visit(fn);
}

ViewPtr View::findByIdentifier(std::string_view identifier) {
    ViewPtr found;
    visit([&](const ViewPtr& v) {
        if (!found && v->accessibilityIdentifier() == identifier) found = v;
    });
    return found;
}

ViewPtr View::findByText(std::string_view text) {
    ViewPtr found;
    visit([&](const ViewPtr& v) {
        if (!found && v->displayText() == text) found = v;
    });
    return found;
}

bool View::isVisibleInHierarchy() const {
    // One hidden or fully transparent ancestor is enough to hide the view. The limit here is 0,
    // while hitTest already gives up below 0.01.
    for (const View* v = this; v; v = v->superview_)
        if (v->hidden_ || v->alpha_ <= 0) return false;
    return true;
}

std::string View::dumpTree(int indent) const {
    std::string line(static_cast<std::size_t>(indent) * 2, ' ');
    const Rect f = frame();
    line += className() + " (" + formatNumber(f.x()) + "," + formatNumber(f.y()) + "," +
            formatNumber(f.width()) + "," + formatNumber(f.height()) + ")";
    // Optional parts are left out when unset, so a plain view's line ends after its frame.
    if (tag_ != 0) line += " tag=" + std::to_string(tag_);
    if (!accessibilityIdentifier_.empty()) line += " id=" + accessibilityIdentifier_;
    if (const std::string text = displayText(); !text.empty()) line += " \"" + text + "\"";
    if (hidden_) line += " hidden";
    if (const std::string extra = describeExtra(); !extra.empty()) line += " " + extra;
    line += "\n";
    for (const ViewPtr& sub : subviews_) line += sub->dumpTree(indent + 1);
    return line;
}

// ---- Layout

void View::setNeedsLayout() {
    needsLayout_ = true;
    scheduleLayoutPass();
}

// Like the platform, a pending layout happens on the next turn of the main run loop unless
// someone asks for it earlier with layoutIfNeeded().
void View::scheduleLayoutPass() {
    if (layoutPassScheduled_) return;
    std::weak_ptr<View> weak = weak_from_this();
    // No weak pointer exists while the view is being constructed, so nothing is posted.
    // needsLayout_ remains set, and a later layoutIfNeeded() on this view or an ancestor picks it
    // up.
    if (weak.expired()) return;
    layoutPassScheduled_ = true;
    RunLoop::main().post(unbound([weak] {
        auto view = weak.lock();
        if (!view) return;
        // Cleared before the layout runs, so that a setNeedsLayout() made during it can post
        // another pass. The check that follows skips the work if layoutIfNeeded() was called in
        // the meantime.
        view->layoutPassScheduled_ = false;
        if (view->needsLayout_) view->layoutIfNeeded();
    }));
}

void View::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared first, so that a request made inside layoutSubviews() survives for the next pass
        // instead of being wiped.
        needsLayout_ = false;
        layoutSubviews();
    }
    // Descends even when this view needed nothing, since a subview may. Parents come first because
    // their layout may resize the subviews.
    for (const ViewPtr& sub : std::vector<ViewPtr>(subviews_)) sub->layoutIfNeeded();
}

void View::sizeToFit() {
    const Size fitting = sizeThatFits(bounds_.size);
    const Rect f = frame();
    // Keeps the frame's origin, so the centre shifts with the new size. A transformed view keeps
    // its bounds size, as setFrame only moves it.
    setFrame({f.origin, fitting});
}

// ---- Coordinates

Point View::toSuperview(Point p) const {
    // Taking off the bounds origin is what makes scrolling work. For a 100 by 50 view centred at
    // (60, 45) with bounds origin (0, 30), the point (0, 30) becomes (-50, -25) and lands on (10,
    // 20), the frame's corner.
    const Point anchor = anchorOffset();
    const Point local{p.x - bounds_.origin.x - anchor.x, p.y - bounds_.origin.y - anchor.y};
    const Point moved = transform_.apply(local);
    return {moved.x + center_.x, moved.y + center_.y};
}

Point View::fromSuperview(Point p) const {
    // Undoes toSuperview in reverse order. A transform with no inverse, such as a scale to zero,
    // is treated as the identity.
    const Point local =
        transform_.inverted().value_or(AffineTransform{}).apply({p.x - center_.x, p.y - center_.y});
    const Point anchor = anchorOffset();
    return {local.x + bounds_.origin.x + anchor.x, local.y + bounds_.origin.y + anchor.y};
}

// Window coordinates are those of the root of the hierarchy (the window itself when there is
// one).
Point View::convertPoint(Point p, const View* to) const {
    // Climbs until it meets `to`, or else to the root and then down from there. The root's own
    // centre and transform are not applied. The result has meaning only if both views share a
    // root.
    for (const View* v = this; v->superview_; v = v->superview_) {
        if (v == to) return p;
        p = v->toSuperview(p);
    }
    return to ? to->convertPointFrom(p, nullptr) : p;
}

Point View::convertPointFrom(Point p, const View* from) const {
    if (from) p = from->convertPoint(p, nullptr);
    // The chain is collected from this view upwards but must be applied from the root down, hence
    // the reverse walk.
    std::vector<const View*> chain;
    for (const View* v = this; v->superview_; v = v->superview_) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->fromSuperview(p);
    return p;
}

Rect View::convertRect(Rect r, const View* to) const {
    return mapRect(r, [&](Point p) { return convertPoint(p, to); });
}

Rect View::convertRectFrom(Rect r, const View* from) const {
    return mapRect(r, [&](Point p) { return convertPointFrom(p, from); });
}

// ---- Touches

bool View::pointInside(Point p) const {
    return bounds_.contains(p);
}

ViewPtr View::hitTest(Point p) {
    // A point outside the bounds ends the search here, so the parts of subviews that stick out
    // receive no touches unless pointInside is overridden.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01 || !pointInside(p)) return nullptr;
    // Later subviews lie on top, so they are asked first. One that declines returns null and lets
    // the sibling beneath it answer.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const ViewPtr sub = *it;
        if (ViewPtr hit = sub->hitTest(sub->fromSuperview(p))) return hit;
    }
    // Needs the view to be owned by a shared_ptr; otherwise this throws std::bad_weak_ptr.
    return shared_from_this();
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) return;
    // A recognizer serves one view at a time, so it leaves its former view first. Adding it twice
    // to the same view changes nothing.
    if (auto old = recognizer->view(); old && old.get() != this)
        old->removeGestureRecognizer(recognizer.get());
    if (std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer) !=
        gestureRecognizers_.end())
        return;
    recognizer->setView(weak_from_this());
    gestureRecognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                           [&](const auto& r) { return r.get() == recognizer; });
    if (it == gestureRecognizers_.end()) return;
    (*it)->setView({});
    gestureRecognizers_.erase(it);
}

bool View::endEditing(bool force) {
    // A first responder that is not a View gives null here and counts as being outside, so the
    // answer is true.
    auto* current = dynamic_cast<View*>(Responder::currentFirstResponder());
    if (!current || !current->isDescendantOf(this)) return true;
    // The flag is raised around this one call only, so that `force` does not carry over to later
    // resignations.
    setForcingResign(force);
    const bool resigned = current->resignFirstResponder();
    setForcingResign(false);
    return resigned;
}

std::shared_ptr<Responder> View::nextResponder() const {
    if (auto controller = viewController_.lock()) return controller;
    return superview();
}

// ---- Layer animations

void View::addAnimation(std::shared_ptr<LayerAnimation> animation, std::string key) {
    if (!animation) return;
    if (!key.empty()) removeAnimation(key);
    // Ids are shared by all views and not reused. Posted tasks find their animation by id because
    // indexes shift when others are removed.
    static std::uint64_t nextId = 1;
    const std::uint64_t id = nextId++;
    const double begin =
        animation->beginTime() > 0 ? animation->beginTime() : localTime(RunLoop::main().now());
    RunningAnimation running{std::move(key), std::move(animation), begin, false, id, 0, 0};
    // Marks the start as still to come. scheduleAnimation reads 0 as already started, and would
    // then never post it.
    running.startTask = kStartPending;
    scheduleAnimation(running);
    animations_.push_back(std::move(running));
}

void View::scheduleAnimation(RunningAnimation& running) {
    RunLoop& loop = RunLoop::main();
    const std::weak_ptr<View> weak = weak_from_this();
    const std::uint64_t id = running.id;
    if (running.startTask) {
        if (running.startTask != kStartPending) loop.cancel(running.startTask);
        const double start = globalTime(running.beginTime);
        // On a frozen clock the start has no due time, so it stays pending until a later
        // reschedule finds a finite one.
        running.startTask =
            std::isinf(start) ? kStartPending : loop.postAt(start, unbound([weak, id] {
                                                                if (auto view = weak.lock())
                                                                    view->animationDidStart(id);
                                                            }));
    }
    if (running.stopTask) loop.cancel(running.stopTask);
    running.stopTask = 0;
    const double active = running.animation->activeDuration();
    // An animation that has ended must not end twice, and one of infinite duration never ends by
    // itself.
    if (running.stopped || std::isinf(active)) return;
    // For a top layer at speed 2 with no offsets, a begin time of 10 and a duration of 4 end at
    // local time 14, which is 7 on the run loop's clock.
    const double end = globalTime(running.beginTime + active);
    if (std::isinf(end)) return;
    running.stopTask = loop.postAt(end, unbound([weak, id] {
                                       if (auto view = weak.lock()) view->animationDidEnd(id);
                                   }));
}

void View::rescheduleAnimations() {
    for (RunningAnimation& running : animations_) scheduleAnimation(running);
    for (const ViewPtr& sub : subviews_) sub->rescheduleAnimations();
}

// At speed 0 the local time equals timeOffset, so to hold a layer at its current moment the caller
// also sets timeOffset to the local time read beforehand.
void View::setSpeed(double speed) {
    timing_.speed = speed;
    rescheduleAnimations();
}

void View::setTimeOffset(double offset) {
    timing_.timeOffset = offset;
    rescheduleAnimations();
}

void View::setBeginTime(double time) {
    timing_.beginTime = time;
    rescheduleAnimations();
}

double View::localTime(double globalTime) const {
    const double parent = superview_ ? superview_->localTime(globalTime) : globalTime;
    // With beginTime 2, speed 0.5 and timeOffset 1, a parent time of 10 gives (10 - 2) * 0.5 + 1 =
    // 5; globalTime turns 5 back into 10.
    return (parent - timing_.beginTime) * timing_.speed + timing_.timeOffset;
}

double View::globalTime(double localTime) const {
    // Infinity avoids a division by zero and tells scheduleAnimation that the moment will not come
    // while the clock stands still.
    if (timing_.speed == 0) return std::numeric_limits<double>::infinity();
    const double parent = (localTime - timing_.timeOffset) / timing_.speed + timing_.beginTime;
    return superview_ ? superview_->globalTime(parent) : parent;
}

bool View::isTimeFrozen() const {
    return timing_.speed == 0 || (superview_ && superview_->isTimeFrozen());
}

void View::animationDidStart(std::uint64_t id) {
    for (RunningAnimation& running : animations_) {
        if (running.id != id) continue;
        // Zero records that the start has happened, so rescheduling does not announce it again.
        running.startTask = 0;
        // This copy keeps the animation alive if its delegate removes it from the view. The loop
        // returns right after the call, as the list may have changed.
        const auto animation = running.animation;
        animation->notifyDidStart();
        return;
    }
}

void View::animationDidEnd(std::uint64_t id) {
    for (std::size_t i = 0; i < animations_.size(); ++i) {
        if (animations_[i].id != id) continue;
        const auto animation = animations_[i].animation;
        // This task is the one now running, so it is cleared before detachAnimation could try to
        // cancel it.
        animations_[i].stopTask = 0;
        // The list is updated before the delegate hears of the end, so the delegate may add a new
        // animation under the same key.
        if (animation->isRemovedOnCompletion())
            detachAnimation(i);
        else
            animations_[i].stopped = true;
        animation->notifyDidStop(true);
        return;
    }
}

View::RunningAnimation View::detachAnimation(std::size_t index) {
    RunningAnimation running = std::move(animations_[index]);
    animations_.erase(animations_.begin() + static_cast<std::ptrdiff_t>(index));
    if (running.startTask && running.startTask != kStartPending)
        RunLoop::main().cancel(running.startTask);
    if (running.stopTask) RunLoop::main().cancel(running.stopTask);
    return running;
}

std::shared_ptr<LayerAnimation> View::animationForKey(std::string_view key) const {
    for (const RunningAnimation& running : animations_)
        if (!key.empty() && running.key == key) return running.animation;
    return nullptr;
}

std::vector<std::string> View::animationKeys() const {
    std::vector<std::string> keys;
    for (const RunningAnimation& running : animations_)
        if (!running.key.empty()) keys.push_back(running.key);
    return keys;
}

void View::cancelAnimation(std::size_t index) {
    const RunningAnimation removed = detachAnimation(index);
    // An animation kept after its end has already reported finished=true, so it gets no second
    // report.
    if (removed.stopped) return;
    // Posted rather than called, so no delegate runs in the middle of a removal. An animation
    // removed before its start gets this stop without a start.
    RunLoop::main().post(
        unbound([animation = removed.animation] { animation->notifyDidStop(false); }));
}

void View::removeAnimation(std::string_view key) {
    if (key.empty()) return;
    for (std::size_t i = 0; i < animations_.size(); ++i) {
        if (animations_[i].key != key) continue;
        cancelAnimation(i);
        // One match is enough, since addAnimation keeps non-empty keys unique within a view.
        return;
    }
}

// The loop ends because each pass takes one animation out, and the delegates, which might add
// more, run only later.
void View::removeAllAnimations() {
    while (!animations_.empty()) cancelAnimation(0);
}

}  // namespace sys
