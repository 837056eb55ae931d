/*
 * Follows one finger's taps while the state is Possible. A touch start stops the timeout and
 * stores the position, a move fails the gesture once it strays too far, and an end fails it,
 * recognizes it or starts a timeout for the next tap. reset() drops both the count and the
 * timeout, so the next attempt starts from zero.
 */
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/foundation/UnboundStep.h"

#include <cmath>

namespace sys {

namespace {

double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

TapGestureRecognizer::~TapGestureRecognizer() {
    cancelTimeout();
}

void TapGestureRecognizer::cancelTimeout() {
    if (timeout_ != 0) RunLoop::main().cancel(timeout_);
    timeout_ = 0;
}

void TapGestureRecognizer::reset() {
    GestureRecognizer::reset();
    cancelTimeout();
    taps_ = 0;
}

void TapGestureRecognizer::onTouchesBegan(const std::vector<Touch>& touches) {
    if (state() != State::Possible || touches.empty()) return;
    cancelTimeout();
    tapStart_ = touches.front().windowLocation;
}

void TapGestureRecognizer::onTouchesMoved(const std::vector<Touch>& touches) {
    if (state() != State::Possible || touches.empty()) return;
    if (distance(touches.front().windowLocation, tapStart_) > kAllowableMovement)
        setState(State::Failed);
}

void TapGestureRecognizer::onTouchesEnded(const std::vector<Touch>& touches) {
    if (state() != State::Possible || touches.empty()) return;
    if (static_cast<int>(numberOfTouches()) < touchesRequired_) {
        setState(State::Failed);
        return;
    }
    if (++taps_ >= tapsRequired_) {
        beginIfAllowed(State::Recognized);
        return;
    }
    // The task holds a weak pointer, so a waiting timeout does not keep the recognizer alive. It
    // zeroes timeout_ first, since the id of a task that has run must not be cancelled later.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timeout_ = RunLoop::main().postAfter(
        kMaximumTapInterval, unbound([weak] {
            auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock());
            if (!self) return;
            self->timeout_ = 0;
            if (self->state() == State::Possible) self->setState(State::Failed);
        }));
}

}  // namespace sys
