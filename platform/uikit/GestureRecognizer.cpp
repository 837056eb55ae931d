/*
 * Feeds touches to a gesture's hooks and runs its actions as its state changes. The touch calls
 * keep the shared location and touch count up to date around the hooks, which move the state
 * through setState or beginIfAllowed; setState runs the actions before it returns. Call reset
 * before the next gesture, as the touch calls do not lead back to Possible by themselves.
 */
#include "platform/uikit/GestureRecognizer.h"

#include "platform/uikit/View.h"

namespace sys {

GestureRecognizer::GestureRecognizer(Action action) {
    addAction(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(std::weak_ptr<const void> owner, Action action) {
    if (action) targets_.push_back({true, std::move(owner), std::move(action)});
}

void GestureRecognizer::addAction(Action action) {
    if (action) targets_.push_back({false, {}, std::move(action)});
}

// The state is stored first, so the actions read the new one. Setting the same state again runs
// them again, as for repeated Changed.
void GestureRecognizer::setState(State state) {
    state_ = state;
    if (state == State::Possible || state == State::Failed) return;
    // Keep this recogniser alive while its actions run (they may remove it from its view).
    const auto keep = weak_from_this().lock();
    // Loops over a copy, since an action may add targets and so move the vector's storage.
    for (const Target& target : std::vector<Target>(targets_)) {
        // The owner stays alive while its action runs.
        const auto owner = target.owner.lock();
        // A plain action has no owner to lock either; only `bound` tells it from one whose owner
        // is gone.
        if (target.bound && !owner) continue;
        target.action(*this);
    }
}

void GestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled && (state_ == State::Began || state_ == State::Changed))
        setState(State::Cancelled);
}

void GestureRecognizer::setView(std::weak_ptr<View> view) {
    view_ = std::move(view);
}

Point GestureRecognizer::locationInView(const View* view) const {
    return view ? view->convertPointFrom(location_, nullptr) : location_;
}

void GestureRecognizer::track(const std::vector<Touch>& touches) {
    if (!touches.empty()) location_ = touches.back().windowLocation;
}

void GestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    track(touches);
    touchCount_ += touches.size();
    onTouchesBegan(touches);
}

void GestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    track(touches);
    onTouchesMoved(touches);
}

void GestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    track(touches);
    onTouchesEnded(touches);
    // Lowered after the hook, which thus still counts the lifted fingers. The minimum keeps the
    // unsigned count from wrapping when reset has already zeroed it.
    touchCount_ -= std::min(touchCount_, touches.size());
}

void GestureRecognizer::touchesCancelled(const std::vector<Touch>& touches) {
    onTouchesCancelled(touches);
    touchCount_ -= std::min(touchCount_, touches.size());
}

void GestureRecognizer::onTouchesCancelled(const std::vector<Touch>& touches) {
    (void)touches;
    if (state_ == State::Began || state_ == State::Changed)
        setState(State::Cancelled);
    else if (state_ == State::Possible)
        setState(State::Failed);
}

void GestureRecognizer::beginIfAllowed(State state) {
    auto d = delegate();
    if (d && !d->gestureRecognizerShouldBegin(*this)) {
        setState(State::Failed);
        return;
    }
    setState(state);
}

void GestureRecognizer::reset() {
    state_ = State::Possible;
    touchCount_ = 0;
}

}  // namespace sys
