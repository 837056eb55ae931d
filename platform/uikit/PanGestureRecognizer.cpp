/*
 * Follows the first touch of each event and turns its movement into a pan. A touch down sets the
 * origin, moves update position and velocity and begin the pan once it has gone far enough, and
 * the lift ends it, or fails it if it never began. Positions stay in window coordinates and are
 * converted only when read, so one pan can be read in the coordinates of different views.
 */
#include "platform/uikit/PanGestureRecognizer.h"

#include <cmath>

#include "platform/uikit/View.h"

namespace sys {

namespace {

Point toView(const View* view, Point windowPoint) {
    return view ? view->convertPointFrom(windowPoint, nullptr) : windowPoint;
}

Point toWindow(const View* view, Point p) {
    return view ? view->convertPoint(p, nullptr) : p;
}

}  // namespace

Point PanGestureRecognizer::translationInView(const View* view) const {
    const Point a = toView(view, start_), b = toView(view, current_);
    return {b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    const Point now = toView(view, current_);
    // Moves the origin rather than storing an offset. With the finger at x 130, a translation of 0
    // puts the origin at 130, and a move to 140 then reads as 10.
    start_ = toWindow(view, {now.x - translation.x, now.y - translation.y});
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
    const Point a = toView(view, current_);
    // Converts two points and subtracts them, so the view's position cancels out and only its
    // scale or rotation affects the velocity.
    const Point b = toView(view, {current_.x + velocity_.x, current_.y + velocity_.y});
    return {b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::reset() {
    GestureRecognizer::reset();
    velocity_ = {};
}

void PanGestureRecognizer::onTouchesBegan(const std::vector<Touch>& touches) {
    if (state() != State::Possible || touches.empty()) return;
    start_ = current_ = touches.front().windowLocation;
    lastTime_ = touches.front().timestamp;
    velocity_ = {};
}

void PanGestureRecognizer::onTouchesMoved(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    const Touch& touch = touches.front();
    const Point p = touch.windowLocation;
    // Must run before current_ and lastTime_ are overwritten. A move of 5 points in 0.01 s gives
    // 500 points per second; an event with the same timestamp keeps the previous velocity and
    // avoids a division by zero.
    if (const double dt = touch.timestamp - lastTime_; dt > 0)
        velocity_ = {(p.x - current_.x) / dt, (p.y - current_.y) / dt};
    lastTime_ = touch.timestamp;
    current_ = p;
    if (state() == State::Possible) {
        if (static_cast<int>(numberOfTouches()) < minimumTouches_) return;
        // The straight-line distance counts, so a move of 6 across and 8 down is exactly 10 and is
        // enough.
        if (std::hypot(p.x - start_.x, p.y - start_.y) >= kHysteresis) beginIfAllowed(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::onTouchesEnded(const std::vector<Touch>& touches) {
    if (!touches.empty()) {
        const Touch& touch = touches.front();
        // A finger that came to rest before lifting throws nothing.
        if (touch.timestamp - lastTime_ > kRestBeforeLift) velocity_ = {};
        current_ = touch.windowLocation;
    }
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else if (state() == State::Possible)
        setState(State::Failed);
}

}  // namespace sys
