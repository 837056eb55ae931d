#pragma once

#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/NavigationController.h"

namespace sys {
class PanGestureRecognizer;
}

// A navigation controller that can go back with a one-finger pan anywhere on the screen instead
// of only from the edge. Nothing in the app creates one yet.
class PanGestureNavigationController : public sys::NavigationController,
                                       public sys::GestureRecognizerDelegate {
public:
    using NavigationController::NavigationController;

    // Turns the edge swipe off and lays a whole-screen pan over the view that goes back the way
    // the edge swipe does.
    void setupPanGestureInWholeScreen();

    // Only with a screen to go back to and no change of screens in flight.
    bool gestureRecognizerShouldBegin(sys::GestureRecognizer& recognizer) override;

private:
    // The edge swipe's rule: a pan that ends to the right of where it started, past half the
    // width or still moving right, pops the top screen.
    void handleNavigationTransition(sys::PanGestureRecognizer& pan);
};
