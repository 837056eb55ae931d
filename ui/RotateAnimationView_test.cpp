/*
 * Drives one spinner through start and stop, with hiding off and then on, and checks the angle
 * helpers.
 */
#include "ui/RotateAnimationView.h"

#include <gtest/gtest.h>

#include <numbers>

#include "platform/uikit/ImageView.h"
#include "testing/SandboxTest.h"

namespace {

class RotateAnimationViewTest : public testing::SandboxTest {};

TEST_F(RotateAnimationViewTest, SpinsUntilStoppedAndHidesOnlyWhenAsked) {
    auto spinner = sys::View::make<RotateAnimationView>(sys::Rect{0, 0, 40, 40});
    spinner->setFrame({10, 10, 60, 60});
    EXPECT_EQ(spinner->rotateImageView()->frame(), (sys::Rect{0, 0, 60, 60}));
    for (const bool hides : {false, true}) {
        spinner->setHidesWhenStopped(hides);
        // Hidden beforehand, so that the next check proves startAnimating shows the view.
        spinner->setHidden(true);
        spinner->startAnimating();
        EXPECT_FALSE(spinner->isHidden());
        EXPECT_TRUE(spinner->isAnimating());
        // Three seconds are three full turns, so an animation that ran only once would have ended
        // by now.
        clock().advance(3);
        EXPECT_TRUE(spinner->isAnimating()) << "it keeps turning";
        spinner->stopAnimating();
        EXPECT_FALSE(spinner->isAnimating());
        EXPECT_EQ(spinner->isHidden(), hides);
    }
    EXPECT_DOUBLE_EQ(DegreesToRadians(180), std::numbers::pi);
    // The expected value is narrowed to float in the same way, since pi / 2 as a double differs.
    EXPECT_EQ(DegreesToRadiansNumber(90).asDouble(),
              static_cast<double>(static_cast<float>(std::numbers::pi / 2)));
}

}  // namespace
