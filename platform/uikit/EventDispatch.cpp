/*
 * Keeps the state of a single touch and routes each phase of it first to gesture recognisers and
 * then to the hit view. touchDown() fixes the hit view and the recognisers for the whole touch,
 * deliver() carries every phase, and end() lets go of the tree. The last tap's time, place and
 * count outlive the touch, so that the next touchDown() can tell a repeated tap. The gesture
 * helpers, tap() to pan(), go through the same public calls as other touches.
 */
#include "platform/uikit/EventDispatch.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Control.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/MenuController.h"

namespace sys {

namespace {

// Both limits are inclusive and run from the last lift to the next touch down, not from one touch
// down to the next.
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 10;

ViewPtr rootOf(const ViewPtr& view) {
    ViewPtr root = view;
    while (auto up = root->superview()) root = std::move(up);
    return root;
}

Point centerInWindow(const View& view) {
    const Rect b = view.bounds();
    return view.convertPoint({b.midX(), b.midY()}, nullptr);
}

// Either delegate's consent is enough; with no delegate on either side, the two exclude each
// other.
bool simultaneous(GestureRecognizer& a, GestureRecognizer& b) {
    auto da = a.delegate();
    auto db = b.delegate();
    return (da && da->gestureRecognizerShouldRecognizeSimultaneously(a, b)) ||
           (db && db->gestureRecognizerShouldRecognizeSimultaneously(b, a));
}

}  // namespace

EventDispatch& EventDispatch::sharedInstance() {
    static EventDispatch dispatch;
    return dispatch;
}

EventDispatch::EventDispatch() {
    TestReset::add([] { sharedInstance().resetForTesting(); });
}

void EventDispatch::resetForTesting() {
    active_ = false;
    root_.reset();
    hitView_.reset();
    recognizers_.clear();
    touch_ = {};
    viewBegan_ = viewCancelled_ = false;
    lastTapTime_ = -1;
    lastTapCount_ = 0;
}

std::vector<std::shared_ptr<GestureRecognizer>> EventDispatch::collectRecognizers(
    const Touch& touch) const {
    std::vector<std::shared_ptr<GestureRecognizer>> out;
    // Controls passed on the way up from the hit view. A control is added only after its own
    // recognisers were gathered, so it can overrule those of its ancestors but not its own.
    std::vector<const Control*> controlsBelow;
    for (ViewPtr v = hitView_; v; v = v->superview()) {
        for (const auto& r : v->gestureRecognizers()) {
            if (!r->isEnabled()) continue;
            const bool overruled =
                std::any_of(controlsBelow.begin(), controlsBelow.end(),
                            [&](const Control* c) { return c->takesPrecedenceOver(*r); });
            if (overruled) continue;
            auto d = r->delegate();
            if (d && !d->gestureRecognizerShouldReceiveTouch(*r, touch)) continue;
            out.push_back(r);
        }
        if (auto control = std::dynamic_pointer_cast<Control>(v))
            controlsBelow.push_back(control.get());
    }
    return out;
}

bool EventDispatch::ignoring() {
    return Application::shared().isIgnoringInteractionEvents();
}

ViewPtr EventDispatch::touchDown(const ViewPtr& root, Point windowPoint) {
    if (ignoring()) return nullptr;
    MenuController::sharedMenuController().setMenuVisible(false);
    if (active_) touchCancel();
    if (!root) return nullptr;
    ViewPtr hit = root->hitTest(root->convertPointFrom(windowPoint, nullptr));
    if (!hit) return nullptr;
    const double now = RunLoop::main().now();
    // Lifted at 1.0 s and put down again at 1.3 s, 6 points across and 8 down: 0.3 s and a
    // distance of 10 are both within the limits, so a tap count of 1 becomes 2. Otherwise the
    // count starts again at 1.
    const bool repeat = lastTapTime_ >= 0 && now - lastTapTime_ <= kMultiTapInterval &&
                        std::hypot(windowPoint.x - lastTapPoint_.x,
                                   windowPoint.y - lastTapPoint_.y) <= kMultiTapDistance;
    active_ = true;
    root_ = root;
    hitView_ = hit;
    touch_ = Touch{windowPoint, repeat ? lastTapCount_ + 1 : 1, hit, now};
    viewBegan_ = viewCancelled_ = false;
    recognizers_ = collectRecognizers(touch_);
    // deliver() skips finished recognisers, so one that ended in an earlier touch must start
    // afresh. Unfinished ones keep their state, such as one still waiting for a second tap.
    for (const auto& r : recognizers_)
        if (r->isFinished()) r->reset();
    deliver(Phase::Began, windowPoint);
    return hit;
}

void EventDispatch::touchMove(Point windowPoint) {
    if (active_ && !ignoring()) deliver(Phase::Moved, windowPoint);
}

void EventDispatch::touchUp(Point windowPoint) {
    if (!active_ || ignoring()) return;
    deliver(Phase::Ended, windowPoint);
    // Only a delivered lift is remembered; a cancelled touch leaves the tap before it as the
    // reference.
    lastTapTime_ = RunLoop::main().now();
    lastTapPoint_ = windowPoint;
    lastTapCount_ = touch_.tapCount;
    end();
}

void EventDispatch::touchUp() {
    touchUp(touch_.windowLocation);
}

void EventDispatch::touchCancel() {
    if (!active_) return;
    // Not held back while the application ignores events, so a touch already down can be closed at
    // any time.
    deliver(Phase::Cancelled, touch_.windowLocation);
    end();
}

void EventDispatch::cancelTouchIn(const View& root) {
    if (active_ && root_ && (root_.get() == &root || root_->isDescendantOf(&root))) touchCancel();
}

void EventDispatch::end() {
    active_ = false;
    root_.reset();
    hitView_.reset();
    recognizers_.clear();
}

// The first recogniser to take the gesture wins: every other one that may not recognise
// alongside it fails (or is cancelled if it had begun).
void EventDispatch::resolveRecognizers() {
    // One winner is settled per pass, looking from the hit view upwards; recognisers it may share
    // the gesture with are left as they are.
    for (const auto& winner : recognizers_) {
        if (!winner->hasRecognized()) continue;
        for (const auto& other : recognizers_) {
            if (other == winner || other->isFinished() || simultaneous(*winner, *other)) continue;
            other->setState(other->hasRecognized() ? GestureRecognizer::State::Cancelled
                                                   : GestureRecognizer::State::Failed);
        }
        break;
    }
}

// Recognisers and views take touches through methods of the same names.
template <typename Target>
void EventDispatch::send(Target& target, Phase phase, const std::vector<Touch>& touches) {
    switch (phase) {
        case Phase::Began:
            target.touchesBegan(touches);
            break;
        case Phase::Moved:
            target.touchesMoved(touches);
            break;
        case Phase::Ended:
            target.touchesEnded(touches);
            break;
        case Phase::Cancelled:
            target.touchesCancelled(touches);
            break;
    }
}

void EventDispatch::deliver(Phase phase, Point windowPoint) {
    touch_.windowLocation = windowPoint;
    touch_.timestamp = RunLoop::main().now();
    const std::vector<Touch> touches{touch_};
    // Keep everything alive through callbacks that may tear the tree down.
    const ViewPtr hit = hitView_;
    const auto recognizers = recognizers_;

    resolveRecognizers();  // a long press may have begun on the clock since the last event
    for (const auto& r : recognizers) {
        if (!r->isFinished()) send(*r, phase, touches);
    }
    resolveRecognizers();

    const bool taken = std::any_of(recognizers.begin(), recognizers.end(), [](const auto& r) {
        return r->hasRecognized() && r->cancelsTouchesInView();
    });
    if (viewCancelled_) return;
    // A recogniser that takes the gesture on the lift turns the view's touchesEnded into
    // touchesCancelled. If it was taken at touch down, the view has seen nothing and gets no
    // cancel. Either way the view hears no more of this touch.
    if (taken) {
        if (viewBegan_) hit->touchesCancelled(touches);
        viewCancelled_ = true;
        return;
    }
    if (phase == Phase::Began) viewBegan_ = true;
    send(*hit, phase, touches);
}

ViewPtr EventDispatch::tap(const ViewPtr& view) {
    if (!view) return nullptr;
    const Point p = centerInWindow(*view);
    ViewPtr hit = touchDown(rootOf(view), p);
    touchUp(p);
    return hit;
}

void EventDispatch::swipe(const ViewPtr& view, SwipeDirection direction, double distance) {
    if (!view) return;
    const Point start = centerInWindow(*view);
    // Directions are flags tested one by one. With both Right and Down set, a distance of 100
    // gives steps of {25, 25}, so the stroke runs 100 points along each axis.
    Point step{};
    if (direction & SwipeDirectionRight) step.x = distance / 4;
    if (direction & SwipeDirectionLeft) step.x = -distance / 4;
    if (direction & SwipeDirectionDown) step.y = distance / 4;
    if (direction & SwipeDirectionUp) step.y = -distance / 4;
    if (!touchDown(rootOf(view), start)) return;
    Point p = start;
    for (int i = 0; i < 4; ++i) {
        p = {p.x + step.x, p.y + step.y};
        touchMove(p);
    }
    touchUp(p);
}

void EventDispatch::longPress(const ViewPtr& view, ManualClock& clock, double seconds) {
    if (!view) return;
    const Point p = centerInWindow(*view);
    if (!touchDown(rootOf(view), p)) return;
    // Time passes with the finger down, so a recogniser may begin here with no event delivered;
    // deliver() catches up with it on the lift.
    clock.advance(seconds);
    touchUp(p);
}

void EventDispatch::pan(const ViewPtr& view, Point translation, ManualClock& clock, int steps,
                        double stepSeconds) {
    if (!view || steps <= 0) return;
    const Point start = centerInWindow(*view);
    if (!touchDown(rootOf(view), start)) return;
    Point p = start;
    for (int i = 1; i <= steps; ++i) {
        clock.advance(stepSeconds);
        // Worked out from the start each time, so rounding does not build up: 80 points in 4 steps
        // gives 20, 40, 60 and 80. The clock moves first, so each move has a later timestamp to
        // measure velocity by.
        p = {start.x + translation.x * i / steps, start.y + translation.y * i / steps};
        touchMove(p);
    }
    touchUp(p);
}

}  // namespace sys
