/*
 * Measures how far the first touch in the list has moved from where it began, and recognizes as
 * soon as that is enough, even before the finger lifts. It acts only while the state is Possible,
 * and a lift that does not qualify fails it.
 */
#include "platform/uikit/SwipeGestureRecognizer.h"

#include <cmath>

namespace sys {

void SwipeGestureRecognizer::onTouchesBegan(const std::vector<Touch>& touches) {
    if (state() == State::Possible && !touches.empty()) start_ = touches.front().windowLocation;
}

bool SwipeGestureRecognizer::travelledFarEnough(Point p) const {
    const double dx = p.x - start_.x, dy = p.y - start_.y;
    // Along the direction by the minimum, across it by at most half as much.
    auto along = [](double main, double cross) {
        // A move of 40 along and 15 across qualifies, since 15 <= 20; 40 along and 25 across does
        // not.
        return main >= kMinimumDistance && std::abs(cross) <= main / 2;
    };
    // Negating dx or dy makes leftward or upward travel positive; y grows downwards.
    return ((direction_ & SwipeDirectionRight) && along(dx, dy)) ||
           ((direction_ & SwipeDirectionLeft) && along(-dx, dy)) ||
           ((direction_ & SwipeDirectionDown) && along(dy, dx)) ||
           ((direction_ & SwipeDirectionUp) && along(-dy, dx));
}

void SwipeGestureRecognizer::onTouchesMoved(const std::vector<Touch>& touches) {
    if (state() != State::Possible || touches.empty()) return;
    if (static_cast<int>(numberOfTouches()) < touchesRequired_) return;
    if (travelledFarEnough(touches.front().windowLocation)) beginIfAllowed(State::Recognized);
}

void SwipeGestureRecognizer::onTouchesEnded(const std::vector<Touch>& touches) {
    if (state() != State::Possible || touches.empty()) return;
    // The lift may bring the first position that is far enough, so the distance is tested once
    // more before failing.
    if (static_cast<int>(numberOfTouches()) >= touchesRequired_ &&
        travelledFarEnough(touches.front().windowLocation))
        beginIfAllowed(State::Recognized);
    else
        setState(State::Failed);
}

}  // namespace sys
