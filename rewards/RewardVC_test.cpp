/*
 * Moves the clock to check that the screen stays until its delay is over and that a late timer
 * leaves other screens alone.
 */
#include "rewards/RewardVC.h"

#include <gtest/gtest.h>

#include "shell/AppWindowTest.h"

namespace {

class RewardVCTest : public AppWindowTest {
protected:
    // Runs the loop after an unanimated push, so the screen has loaded and its delay counts from
    // here.
    std::shared_ptr<RewardVC> push() {
        auto screen = sys::ViewController::make<RewardVC>();
        navigator->pushViewController(screen, false);
        loop().runUntilIdle();
        return screen;
    }
    void after(double seconds) {
        clock().advance(seconds);
        loop().runUntilIdle();
    }
};

TEST_F(RewardVCTest, ClosesItselfAfterThreeSeconds) {
    const auto screen = push();
    EXPECT_EQ(screen->view()->backgroundColor(), sys::Color::whiteColor());
    // At 2.9 seconds it must still be on top; the next 0.1 completes the 3.0.
    after(RewardVC::kCloseDelay - 0.1);
    EXPECT_EQ(navigator->topViewController(), screen);
    after(0.1);
    after(1);  // the pop's animation
    EXPECT_EQ(navigator->viewControllers().size(), 1u);
}

TEST_F(RewardVCTest, AScreenLeftEarlyTakesNoOtherWithIt) {
    // Keeping this pointer lets the timer's weak reference lock, so the test reaches the check for
    // the top screen.
    const auto left = push();  // still held (by a transition, a cache...)
    navigator->popViewControllerAnimated(false);
    auto next = sys::ViewController::make<sys::ViewController>();
    navigator->pushViewController(next, false);
    after(RewardVC::kCloseDelay + 1);
    EXPECT_EQ(navigator->topViewController(), next);
}

}  // namespace
