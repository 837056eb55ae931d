#include "summon/CallView.h"

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"
#include "shell/AppDelegate.h"
#include "testing/SandboxTest.h"

namespace {

struct Taps : CallViewDelegate {
    int count = 0;
    void callViewClicked() override { ++count; }
};

class CallViewTest : public testing::SandboxTest {
protected:
    // Made once the sandbox (and its notification centre) is fresh.
    void SetUp() override {
        SandboxTest::SetUp();
        button = sys::View::make<CallView>(sys::Rect{0, 0, 48, 48});
    }

    std::shared_ptr<CallView> button;
    std::shared_ptr<Taps> taps = std::make_shared<Taps>();

    std::shared_ptr<sys::LayerAnimation> rotation() const {
        return button->circleView()->animationForKey(CallView::kRotationKey);
    }
};

TEST_F(CallViewTest, TheRingTurnsAtItsSpeedAndAStartDoesNotRestartIt) {
    for (const auto& [duration, turn] : {std::pair{0.0, 2.0}, {-1.0, 2.0}, {1.0, 1.0}}) {
        button->transformAnimationStop();
        button->setAnimationDuration(duration);
        button->transformAnimationStart();
        ASSERT_TRUE(rotation()) << duration;
        EXPECT_EQ(rotation()->duration(), turn) << duration;
        EXPECT_TRUE(button->isRuning());
    }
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
    EXPECT_NE(rotation(), before);
}

TEST_F(CallViewTest, ATapReachesTheDelegateUnlessTheSpinnerRuns) {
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

TEST_F(CallViewTest, TheBadgeSitsAboveTheButtonAndMovesWithIt) {
    EXPECT_EQ(button->profileView()->center(), (sys::Point{24, 24}));
    EXPECT_EQ(button->goddessNumber()->center(), (sys::Point{24, -31}));
    EXPECT_TRUE(button->goddessNumber()->isHidden());
    EXPECT_FALSE(button->clipsToBounds()) << "the badge outside the bounds stays visible";

    auto window = std::make_shared<sys::Window>();
    window->addSubview(button);
    button->setCenter({160, 540});
    const sys::Point badge = button->convertPoint(button->goddessNumber()->center(), nullptr);
    EXPECT_EQ(badge, (sys::Point{160, 485}));
}

}  // namespace
