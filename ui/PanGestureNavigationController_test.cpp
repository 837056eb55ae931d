/*
 * Drives the controller with simulated touches in a 320-point-wide window and reads the outcome
 * from the number of screens on the stack. The fixture installs the pan once, on a stack holding
 * just the root. The first test pushes a second screen for each stroke, and the other shows that
 * the root alone cannot be popped.
 */
#include "ui/PanGestureNavigationController.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace {

class PanGestureNavigationControllerTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // make receives the root screen, so the stack starts with one entry.
        navigation = sys::ViewController::make<PanGestureNavigationController>(
            std::make_shared<sys::ViewController>());
        // The width fixes the distance rule for the strokes below: more than 160 points counts as
        // far.
        window = std::make_shared<sys::Window>(sys::Rect{0, 0, 320, 568});
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        navigation->setupPanGestureInWholeScreen();
    }
    // A finger put down at x 100 that passes through `xs` before it lifts, 20 ms a move.
    void drag(const std::vector<double>& xs) {
        auto& events = sys::EventDispatch::sharedInstance();
        events.touchDown(window, {100, 300});
        for (const double x : xs) {
            // Time must pass between moves, since the recognizer's velocity depends on it.
            clock().advance(0.02);
            events.touchMove({x, 300});
        }
        events.touchUp();
        // Steps past the pop animation before the loop runs, so the stack has settled when a test
        // counts it.
        clock().advance(sys::ViewController::kTransitionDuration);
        loop().runUntilIdle();
    }
    std::shared_ptr<PanGestureNavigationController> navigation;
    std::shared_ptr<sys::Window> window;
};

TEST_F(PanGestureNavigationControllerTest, APanAnywhereGoesBackWhenItEndsFarOrStillMovingRight) {
    EXPECT_FALSE(navigation->isInteractivePopGestureEnabled()) << "the edge swipe is off";
    struct Case {
        const char* name;
        std::vector<double> xs;
        bool pops;
    };
    // From x 100, the first stroke ends at most 30 points right, too short by distance, but still
    // moving right. The second ends about 190 points right, which is enough although it is turning
    // back. The third ends about 90 points right while moving left, so neither rule holds. The
    // last ends left of its start.
    for (const Case& c : {Case{"a short stroke right", {115, 130}, true},
                          Case{"past half the width, then back a little", {200, 300, 290}, true},
                          Case{"short, then back", {150, 200, 190}, false},
                          Case{"to the left", {80, 20}, false}}) {
        SCOPED_TRACE(c.name);
        navigation->pushViewController(std::make_shared<sys::ViewController>(), false);
        loop().runUntilIdle();
        drag(c.xs);
        EXPECT_EQ(navigation->viewControllers().size(), c.pops ? 1u : 2u);
        // Drops the screen a refused pan left behind, so each case starts from the root alone.
        navigation->popToRootViewControllerAnimated(false);
    }
}

TEST_F(PanGestureNavigationControllerTest, TheRootScreenAloneDoesNotPan) {
    drag({200, 300});
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    const auto& recognizers = navigation->view()->gestureRecognizers();
    ASSERT_EQ(recognizers.size(), 1u);
    // Asks the delegate directly, which shows that the pan is refused at its start and not merely
    // ignored at its end.
    EXPECT_FALSE(navigation->gestureRecognizerShouldBegin(*recognizers.front()));
}

}  // namespace
