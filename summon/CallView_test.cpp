/*
 * Drives a real button on the sandbox's clock and run loop and checks its rotation, taps, drawing
 * and pausing. The fixture builds a fresh button for each test, and rotation() looks up the ring's
 * animation object, so that pointer identity tells a replaced rotation from an untouched one.
 * Angles are read from presentation values after the clock is advanced by hand, which makes them
 * exact fractions of a turn. Where an animation's end matters, the loop must also run before the
 * callback can be checked.
 */
#include "summon/CallView.h"

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "shell/AppDelegate.h"
#include "testing/DrawnInk.h"
#include "testing/SandboxTest.h"

namespace {

// Counts the taps that get through, so a blocked tap shows as an unchanged count.
struct Taps : CallViewDelegate {
    int count = 0;
    void callViewClicked() override { ++count; }
};

class CallViewTest : public testing::SandboxTest {
protected:
    // Made once the sandbox (and its notification centre) is fresh.
    void SetUp() override {
        // The base set-up comes first because making the button already registers its observer
        // with the notification centre.
        SandboxTest::SetUp();
        button = sys::View::make<CallView>(sys::Rect{0, 0, 48, 48});
    }

    std::shared_ptr<CallView> button;
    std::shared_ptr<Taps> taps = std::make_shared<Taps>();

    // Null when the ring has no animation under the key, as after a stop.
    std::shared_ptr<sys::LayerAnimation> rotation() const {
        return button->circleView()->animationForKey(CallView::kRotationKey);
    }
};

TEST_F(CallViewTest, TheRingTurnsAtItsSpeedAndAStartDoesNotRestartIt) {
    // Durations 0 and -1 fall back to the default turn of 2 seconds; 1 is used as given.
    for (const auto& [duration, turn] : {std::pair{0.0, 2.0}, {-1.0, 2.0}, {1.0, 1.0}}) {
        // Without the stop, the second and third starts would return early and keep the first
        // duration.
        button->transformAnimationStop();
        button->setAnimationDuration(duration);
        button->transformAnimationStart();
        ASSERT_TRUE(rotation()) << duration;
        EXPECT_EQ(rotation()->duration(), turn) << duration;
        EXPECT_TRUE(button->isRuning());
    }
    // The last case is still running, at one second a turn, so the half second below brings the
    // ring to pi.
    const auto turning = std::dynamic_pointer_cast<sys::BasicAnimation>(rotation());
    EXPECT_EQ(turning->keyPath(), "transform.rotation.z");
    EXPECT_EQ(turning->repeatCount(), sys::LayerAnimation::kForever);
    EXPECT_EQ(turning->timingFunction(), sys::MediaTimingFunction::Linear);
    // Half a turn later the ring shows half a turn.
    clock().advance(0.5);
    const auto angle =
        sys::Animation::presentationValue(*button->circleView(), "transform.rotation.z");
    ASSERT_TRUE(angle);
    EXPECT_NEAR(angle->asDouble(), 3.14159, 1e-3);

    button->setAnimationDuration(3);
    button->transformAnimationStart();
    EXPECT_EQ(rotation(), turning) << "a second start neither restarts nor changes the speed";
}

// Covers the two ways the running flag is cleared: a stop also removes the animation, while the
// background notification leaves it on the layer for the next start to replace.
TEST_F(CallViewTest, AfterAStopOrTheBackgroundAStartInstallsAFreshRotation) {
    button->transformAnimationStart();
    button->transformAnimationStop();
    EXPECT_FALSE(button->isRuning());
    EXPECT_EQ(rotation(), nullptr);

    button->transformAnimationStart();
    const auto before = rotation();
    sys::NotificationCenter::defaultCenter().post(kAppEnterBackgroundNotification);
    EXPECT_FALSE(button->isRuning());
    EXPECT_EQ(rotation(), before) << "the background leaves the layer alone";
    button->transformAnimationStart();
    EXPECT_TRUE(button->isRuning());
    // `before` still holds the old animation, so a new object cannot reuse its address and pass
    // for it.
    EXPECT_NE(rotation(), before);
}

TEST_F(CallViewTest, ATapReachesTheDelegateUnlessTheSpinnerRuns) {
    // An empty touch list will do, since the handler looks at the spinner and the delegate but not
    // at the touches.
    button->touchesEnded({});  // no delegate: nothing
    button->setDelegate(taps);
    button->startActivity();
    EXPECT_FALSE(button->activityView()->isHidden());
    button->touchesEnded({});
    EXPECT_EQ(taps->count, 0);
    button->stopActivity();
    EXPECT_TRUE(button->activityView()->isHidden());
    button->touchesEnded({});
    EXPECT_EQ(taps->count, 1);
}

TEST_F(CallViewTest, TheBadgeIsDrawn55PointsAboveTheButtonsMiddleAndMovesWithIt) {
    EXPECT_TRUE(button->goddessNumber()->isHidden()) << "no badge until its owner shows one";
    // The image views need pictures, the badge a visible state and the spinner a start; otherwise
    // there would be no ink of theirs to measure.
    button->circleView()->setImage(sys::Image::blank({48, 48}, 1, sys::Color::rgb255(0, 90, 200)));
    button->profileView()->setImage(sys::Image::blank({37, 37}, 1, sys::Color::whiteColor()));
    button->startActivity();
    button->goddessNumber()->setText("3");
    button->goddessNumber()->setHidden(false);
    const auto screen = sys::View::make<sys::View>(sys::Rect{0, 0, 320, 600});
    screen->addSubview(button);
    const auto middle = [](const sys::Rect& ink) {
        return sys::Point{ink.x() + ink.width() / 2, ink.y() + ink.height() / 2};
    };
    // Two places show that the parts follow the button. At (24, 200) the ring's top is y 176,
    // while the badge is centred at 145 and reaches down to 155, which leaves 21 points between
    // them.
    for (const sys::Point place : {sys::Point{24, 200}, sys::Point{160, 540}}) {
        SCOPED_TRACE(testing::PrintToString(place.x) + "," + testing::PrintToString(place.y));
        button->setCenter(place);
        screen->layoutIfNeeded();
        const sys::Rect ring = testing::drawnInk(*screen, *button->circleView(), 2);
        const sys::Rect badge = testing::drawnInk(*screen, *button->goddessNumber(), 2);
        ASSERT_FALSE(badge.isEmpty()) << "drawn outside the button's bounds all the same";
        EXPECT_EQ(middle(ring), place);
        EXPECT_EQ(middle(testing::drawnInk(*screen, *button->profileView(), 2)), place);
        EXPECT_EQ(middle(testing::drawnInk(*screen, *button->activityView(), 2)), place);
        EXPECT_EQ(middle(badge), (sys::Point{place.x, place.y - 55}));
        EXPECT_LE(badge.maxY(), ring.y()) << "wholly above the button";
    }
}

// Answers -1 when there is no rotation to read, a value that none of the expected angles comes
// near.
double ringAngle(const CallView& button) {
    const auto angle =
        sys::Animation::presentationValue(*button.circleView(), "transform.rotation.z");
    return angle ? angle->asDouble() : -1;
}

// At one second a turn, 0.25 seconds make a quarter turn. The pause lasts 1.6 seconds rather than
// a whole number, because after whole turns a ring that never froze would show the same angle and
// pass.
TEST_F(CallViewTest, APausedRingStandsStillAndTurnsOnFromThereWhenResumed) {
    constexpr double kQuarter = 3.14159265 / 2;
    button->setAnimationDuration(1);
    button->transformAnimationStart();
    clock().advance(0.25);
    EXPECT_NEAR(ringAngle(*button), kQuarter, 1e-3);

    button->pauseLayer(*button->circleView());
    clock().advance(1.6);
    EXPECT_NEAR(ringAngle(*button), kQuarter, 1e-3) << "frozen where it stood";

    button->resumeLayer(*button->circleView());
    // Checked before the clock moves again, so a jump caused by the resume itself would show here.
    EXPECT_NEAR(ringAngle(*button), kQuarter, 1e-3) << "goes on from where it stood";
    clock().advance(0.25);
    EXPECT_NEAR(ringAngle(*button), 2 * kQuarter, 1e-3);
    // A resumed layer is back at normal speed with no offset; the time lost is held in its begin
    // time instead.
    EXPECT_EQ(button->circleView()->speed(), 1);
    EXPECT_EQ(button->circleView()->timeOffset(), 0);
}

// Pauses the whole button rather than the ring, so the freeze has to reach the animations of its
// subviews through their parent's time.
TEST_F(CallViewTest, PausingTheButtonFreezesItsRingAndHoldsBackTheEndOfAnimations) {
    // A one-second fade on the centre image tells when it ends.
    bool ended = false;
    auto fade = sys::BasicAnimation::withKeyPath("opacity");
    fade->setFromValue(1.0);
    fade->setToValue(0.0);
    fade->setDuration(1);
    // Stays false until the fade reports a finished end, so it also tells a completed fade from
    // one that was cut off.
    fade->setDidStop([&](sys::LayerAnimation&, bool finished) { ended = finished; });
    button->profileView()->addAnimation(fade, "fade");
    button->setAnimationDuration(2);
    button->transformAnimationStart();
    clock().advance(0.5);
    loop().runUntilIdle();

    button->pauseLayer(*button);
    // Three seconds is far more than the half second the fade has left, so an animation that went
    // on running would have ended by now.
    clock().advance(3);
    loop().runUntilIdle();
    EXPECT_FALSE(ended) << "half a second of the fade is still to run";
    // Half a second of a two-second turn is a quarter turn, and half of the one-second fade is
    // opacity 0.5.
    EXPECT_NEAR(ringAngle(*button), 3.14159265 / 2, 1e-3);
    const auto opacity = sys::Animation::presentationValue(*button->profileView(), "opacity");
    ASSERT_TRUE(opacity);
    EXPECT_NEAR(opacity->asDouble(), 0.5, 1e-6);

    button->resumeLayer(*button);
    // The fade has now run 0.5 + 0.4 = 0.9 seconds, just short of its end; the next 0.2 take it to
    // 1.1 and past it.
    clock().advance(0.4);
    loop().runUntilIdle();
    EXPECT_FALSE(ended);
    clock().advance(0.2);
    loop().runUntilIdle();
    EXPECT_TRUE(ended);
    EXPECT_EQ(button->profileView()->animationForKey("fade"), nullptr);
}

}  // namespace
