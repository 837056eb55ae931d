/*
 * Turns a press that stays in place into a gesture by means of a timer on the main run loop. The
 * first touch records its place and starts the timer; when it fires it tries to begin the gesture,
 * while moving too far or lifting beforehand fails it. The paths that end the wait clear timer_,
 * where 0 means none is pending.
 */
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/foundation/UnboundStep.h"

#include <cmath>

namespace sys {

LongPressGestureRecognizer::~LongPressGestureRecognizer() {
    cancelTimer();
}

void LongPressGestureRecognizer::cancelTimer() {
    if (timer_ != 0) RunLoop::main().cancel(timer_);
    timer_ = 0;
}

void LongPressGestureRecognizer::reset() {
    GestureRecognizer::reset();
    cancelTimer();
}

void LongPressGestureRecognizer::onTouchesBegan(const std::vector<Touch>& touches) {
    if (state() != State::Possible || touches.empty()) return;
    start_ = touches.front().windowLocation;
    cancelTimer();
    // The task holds only a weak reference, so it does not keep a recognizer alive through the
    // wait.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = RunLoop::main().postAfter(
        minimumDuration_, unbound([weak] {
            auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
            if (!self) return;
            // This task has run, so its id must not be cancelled later.
            self->timer_ = 0;
            if (self->state() == State::Possible && self->numberOfTouches() > 0)
                self->beginIfAllowed(State::Began);
        }));
}

void LongPressGestureRecognizer::onTouchesMoved(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    if (state() == State::Possible) {
        const Point p = touches.front().windowLocation;
        // Distance is measured from the first touch. At the default of 10, a shift of 6 and 8
        // gives exactly 10 and is still allowed.
        if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement_) {
            cancelTimer();
            setState(State::Failed);
        }
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void LongPressGestureRecognizer::onTouchesEnded(const std::vector<Touch>& touches) {
    (void)touches;
    cancelTimer();
    if (state() == State::Possible)
        setState(State::Failed);
    else if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
}

void LongPressGestureRecognizer::onTouchesCancelled(const std::vector<Touch>& touches) {
    cancelTimer();
    GestureRecognizer::onTouchesCancelled(touches);
}

}  // namespace sys
