/*
 * Replaces the edge swipe with a pan recognizer on the controller's whole view. The controller is
 * the recognizer's delegate and decides at the start whether a pan may begin; at the end it
 * decides whether the pan pops the top screen. The screen does not follow the finger in between.
 */
#include "ui/PanGestureNavigationController.h"

#include "platform/uikit/PanGestureRecognizer.h"

void PanGestureNavigationController::setupPanGestureInWholeScreen() {
    setInteractivePopGestureEnabled(false);
    // The controller owns the view that receives the recognizer, so a strong capture in the
    // handler would form a cycle and keep the controller alive.
    const std::weak_ptr<ViewController> weak = weak_from_this();
    auto pan = std::make_shared<sys::PanGestureRecognizer>([weak](sys::GestureRecognizer& r) {
        if (const auto self = std::static_pointer_cast<PanGestureNavigationController>(weak.lock()))
            self->handleNavigationTransition(static_cast<sys::PanGestureRecognizer&>(r));
    });
    pan->setDelegate(std::static_pointer_cast<PanGestureNavigationController>(shared_from_this()));
    view()->addGestureRecognizer(std::move(pan));
}

bool PanGestureNavigationController::gestureRecognizerShouldBegin(
    sys::GestureRecognizer& recognizer) {
    (void)recognizer;
    return viewControllers().size() > 1 && !isTransitioning();
}

void PanGestureNavigationController::handleNavigationTransition(sys::PanGestureRecognizer& pan) {
    // A cancelled or failed pan never reaches the pop, because only a regular end passes.
    if (pan.state() != sys::GestureRecognizerState::Ended) return;
    const sys::View* const area = view().get();
    const double moved = pan.translationInView(area).x;
    // On a view 320 wide the pan must cover more than 160 to count by distance alone.
    const bool farEnough = moved > area->bounds().width() / 2;
    const bool stillMovingRight = pan.velocityInView(area).x > 0;
    // A 30-point stroke still moving right pops, while a 90-point one on its way back does not.
    // The transition is checked again because one may have started after the pan began.
    if (moved > 0 && (farEnough || stillMovingRight) && !isTransitioning())
        popViewControllerAnimated(true);
}
