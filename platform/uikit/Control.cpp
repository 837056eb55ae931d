/*
 * Turns raw touches into control events and runs the actions registered for them. Each touch
 * method updates the tracking, inside and highlighted flags, calls the subclass's tracking hooks
 * and then goes through sendActions, which matches events by their bits. A disabled control hands
 * touches to View instead. Actions are free to change the target list or release the control, and
 * sendActions is written to survive both.
 */
#include "platform/uikit/Control.h"

#include <algorithm>

#include "platform/uikit/PanGestureRecognizer.h"
#include "platform/uikit/TapGestureRecognizer.h"

namespace sys {

namespace {

// How far outside its bounds a dragged finger still counts as inside.
constexpr double kTrackingSlop = 70;

}  // namespace

// An empty action is ignored. The owner is held weakly, so registering doesn't keep it alive.
void Control::addTarget(std::weak_ptr<const void> owner, ControlEvent events, Action action) {
    if (action) targets_.push_back({true, std::move(owner), events, std::move(action)});
}

void Control::addAction(ControlEvent events, Action action) {
    // The false flag marks an entry without an owner. An empty weak_ptr looks just like an expired
    // one, so without the flag these entries would be dropped as dead.
    if (action) targets_.push_back({false, {}, events, std::move(action)});
}

// Owners are compared by address. Entries from addAction have no owner and stay; entries whose
// owner has died are swept out if their events match.
void Control::removeTarget(const void* owner, ControlEvent events) {
    std::erase_if(targets_, [&](const Target& t) {
        if (!t.bound || !intersects(t.events, events)) return false;
        const auto locked = t.owner.lock();
        return !locked || locked.get() == owner;
    });
}

bool Control::hasActions(ControlEvent event) const {
    return std::any_of(targets_.begin(), targets_.end(), [&](const Target& t) {
        return intersects(t.events, event) && (!t.bound || !t.owner.expired());
    });
}

void Control::sendActions(ControlEvent event) {
    std::erase_if(targets_, [](const Target& t) { return t.bound && t.owner.expired(); });
    // Actions may add or remove targets, or drop the last outside reference to this control.
    const auto keep = weak_from_this().lock();
    // Iterating over a copy keeps the loop valid when an action edits targets_. An action added
    // during the loop first runs at the next event.
    const std::vector<Target> snapshot = targets_;
    for (const Target& t : snapshot) {
        if (!intersects(t.events, event)) continue;
        // The owner stays alive while its action runs.
        const auto owner = t.owner.lock();
        // An owner alive at the sweep above may have been released by an earlier action in this
        // loop.
        if (t.bound && !owner) continue;
        t.action(*this);
    }
}

void Control::setEnabled(bool enabled) {
    // Setting the same value again does nothing, so stateDidChange runs on real changes only.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    stateDidChange();
}

// Flags combine: highlighted and selected give 1 | 4 = 5. valueForState looks up exactly that key
// and then Normal, not the single flags.
ControlState Control::state() const {
    unsigned s = 0;
    if (highlighted_) s |= static_cast<unsigned>(ControlState::Highlighted);
    if (!enabled_) s |= static_cast<unsigned>(ControlState::Disabled);
    if (selected_) s |= static_cast<unsigned>(ControlState::Selected);
    return static_cast<ControlState>(s);
}

bool Control::isNearby(Point location) const {
    // Negative insets grow the rect: with bounds 100 wide, x = 160 still counts as inside and x =
    // 180 doesn't.
    return bounds().insetBy(-kTrackingSlop, -kTrackingSlop).contains(location);
}

void Control::touchesBegan(const std::vector<Touch>& touches) {
    if (!enabled_ || touches.empty()) return View::touchesBegan(touches);
    // Only the first touch is followed; further fingers are ignored.
    const Touch& touch = touches.front();
    const Point location = touch.locationInView(this);
    tracking_ = beginTracking(location);
    touchInside_ = true;
    setHighlighted(true);
    // Both bits go out in one call, so an action registered for both runs once per touch.
    sendActions(touch.tapCount > 1 ? ControlEvent::TouchDown | ControlEvent::TouchDownRepeat
                                   : ControlEvent::TouchDown);
}

void Control::touchesMoved(const std::vector<Touch>& touches) {
    if (!enabled_ || touches.empty()) return View::touchesMoved(touches);
    const Point location = touches.front().locationInView(this);
    const bool inside = isNearby(location);
    // Once a hook returns false, tracking stays off until the next touch begins, though the drag
    // events continue.
    if (tracking_) tracking_ = continueTracking(location);
    setHighlighted(inside);
    // Enter and exit fire only when the edge is crossed, ahead of the regular drag event. The flag
    // is updated afterwards, so their actions still see the old isTouchInside().
    if (inside != touchInside_)
        sendActions(inside ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit);
    touchInside_ = inside;
    sendActions(inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside);
}

void Control::touchesEnded(const std::vector<Touch>& touches) {
    if (!enabled_ || touches.empty()) return View::touchesEnded(touches);
    const Point location = touches.front().locationInView(this);
    const bool inside = isNearby(location);
    if (tracking_) endTracking(location);
    // The flags are reset before the event goes out, so actions find the control already at rest.
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    sendActions(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const std::vector<Touch>& touches) {
    // An empty list is accepted here, since cancelling needs no location.
    if (!enabled_) return View::touchesCancelled(touches);
    if (tracking_) cancelTracking();
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    sendActions(ControlEvent::TouchCancel);
}

std::string Control::describeExtra() const {
    std::string out;
    if (!enabled_) out += "disabled";
    if (selected_) out += out.empty() ? "selected" : " selected";
    return out;
}

// Elsewhere means attached to a view other than this control, so a recogniser placed on the
// control itself never matches.
bool Control::isSingleTapElsewhere(const GestureRecognizer& recognizer) const {
    const auto* tap = dynamic_cast<const TapGestureRecognizer*>(&recognizer);
    return tap && tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1 &&
           tap->view().get() != this;
}

bool Control::isPanElsewhere(const GestureRecognizer& recognizer) const {
    return recognizer.view().get() != this &&
           dynamic_cast<const PanGestureRecognizer*>(&recognizer) != nullptr;
}

}  // namespace sys
