/*
 * Checks view and layer animations by advancing a test clock by hand and comparing presented
 * values and callbacks at chosen instants. The fixture collects completions and DelegateLog
 * collects delegate calls, so that both their order and their number can be compared. Reports
 * posted to the run loop arrive once it runs, so some tests call runUntilIdle before looking at
 * them.
 */
#include "platform/uikit/Animation.h"

#include <gtest/gtest.h>

#include "platform/foundation/UnboundStep.h"
#include "platform/uikit/AnimationGroup.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/KeyframeAnimation.h"
#include "platform/uikit/View.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

class AnimationTest : public testing::SandboxTest {
protected:
    std::vector<bool> completions;
    // The closure captures the fixture, so it must not run after the test has ended.
    Animation::Completion record() {
        return unbound([this](bool finished) { completions.push_back(finished); });
    }
};

TEST_F(AnimationTest, ModelIsFinalAtOnceAndCompletionRunsAfterDelayAndDuration) {
    auto view = View::make<View>(Rect{0, 0, 100, 100});
    Animation::animate(
        0.3, 0.2, AnimationOptionCurveLinear,
        [&] {
            view->setFrame({100, 0, 100, 100});
            view->setAlpha(0);
        },
        record());
    EXPECT_EQ(view->frame(), (Rect{100, 0, 100, 100}));
    EXPECT_EQ(view->alpha(), 0);

    struct Step {
        double advance;
        double x;
        double alpha;
        std::size_t completions;
    };
    // The advances add up to 0.1, 0.35, 0.49 and 0.51 s. Less the 0.2 s delay, 0.35 is 0.15 s into
    // the 0.3 s duration, so x is 50 and alpha 0.5; 0.49 is 0.29 s into it. The last step is past
    // the end at 0.5 s, so the completion has run and the model values show.
    const Step steps[] = {{0.1, 0, 1, 0},      // still in the delay: the old state shows
                          {0.25, 50, 0.5, 0},  // half way through
                          {0.14, 100 * 0.29 / 0.3, 0.01 / 0.3, 0},  // just before the end
                          {0.02, 100, 0, 1}};
    for (const Step& s : steps) {
        clock().advance(s.advance);
        EXPECT_NEAR(Animation::presentationFrame(*view).x(), s.x, 1e-3);
        EXPECT_NEAR(Animation::presentationAlpha(*view), s.alpha, 1e-5);
        EXPECT_EQ(completions.size(), s.completions);
    }
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_TRUE(view->layerAnimations().empty());
}

TEST_F(AnimationTest, RemovingTheAnimationCompletesWithFinishedFalse) {
    auto view = View::make<View>(Rect{0, 0, 10, 10});
    Animation::animate(
        1,
        [&] {
            view->setCenter({50, 50});
        },
        record());
    clock().advance(0.5);
    view->removeAllAnimations();
    EXPECT_TRUE(completions.empty());  // on the run loop, not inside the call
    loop().runUntilIdle();
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_EQ(Animation::presentationCenter(*view), (Point{50, 50}));
    // Goes past the original end at 1 s: the cancelled timer must not add a second completion.
    clock().advance(1);
    EXPECT_EQ(completions, std::vector<bool>{false});
}

TEST_F(AnimationTest, CompletionRunsWithoutChangesAndAfterTheViewIsGone) {
    Animation::animate(
        0.25, [] {}, record());
    {
        // This block holds the only strong reference, so the view is gone before the 0.5 s have
        // passed.
        auto view = View::make<View>();
        Animation::animate(
            0.5, [&] { view->setAlpha(0.5); }, record());
    }
    Animation::animateWithSpring(
        0.5, 0, 0.6, 1, AnimationOptionNone, [] {}, record());
    // At 0.3 s only the 0.25 s call is due; at 0.6 s the two 0.5 s calls are as well, one without
    // its view and one a spring with an empty closure.
    clock().advance(0.3);
    EXPECT_EQ(completions, std::vector<bool>{true});
    clock().advance(0.3);
    EXPECT_EQ(completions, (std::vector<bool>{true, true, true}));
}

// Writes "removed" for a stop with finished=false, so one list tells a normal end from a removal.
class DelegateLog : public LayerAnimationDelegate {
public:
    std::vector<std::string> log;
    void animationDidStart(LayerAnimation&) override { log.push_back("start"); }
    void animationDidStop(LayerAnimation&, bool finished) override {
        log.push_back(finished ? "stop" : "removed");
    }
};

TEST_F(AnimationTest, LayerAnimationsPresentTheirValuesAndReportOnTheClock) {
    auto view = View::make<View>(Rect{0, 0, 10, 10});
    auto delegate = std::make_shared<DelegateLog>();
    // Scale 0.95 -> 1.0 over 0.2 s, reversing, twice: 0.8 s in all, then kept at the value it
    // reversed to.
    auto pulse = BasicAnimation::withKeyPath("transform.scale");
    pulse->setFromValue(0.95);
    pulse->setToValue(1.0);
    pulse->setDuration(0.2);
    pulse->setAutoreverses(true);
    pulse->setRepeatCount(2);
    pulse->setRemovedOnCompletion(false);
    pulse->setFillMode(FillMode::Forwards);
    pulse->setDelegate(delegate);
    view->addAnimation(pulse, "pulse");
    loop().runUntilIdle();
    EXPECT_EQ(delegate->log, std::vector<std::string>{"start"});

    struct Step {
        double advance;
        double scale;
    };
    // These land at 0.1, 0.3, 0.5 and 0.95 s. With passes of 0.2 s, the first three are half way
    // through the first forward, first reverse and second forward pass, each giving 0.975. The
    // last is beyond the 0.8 s total, so the forwards fill holds 0.95.
    for (const Step& s : {Step{0.1, 0.975}, Step{0.2, 0.975}, Step{0.2, 0.975}, Step{0.45, 0.95}}) {
        clock().advance(s.advance);
        EXPECT_NEAR(Animation::presentationValue(*view, "transform.scale")->asDouble(), s.scale,
                    1e-6);
        // The a component of a pure scale transform is its horizontal factor.
        EXPECT_NEAR(Animation::presentationTransform(*view).a, s.scale, 1e-6);
    }
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(view->animationForKey("pulse"), pulse);  // kept after it ended

    // Removing a running one tells the delegate finished=false; so does replacing its key.
    auto fade = BasicAnimation::withKeyPath("opacity");
    fade->setToValue(0.0);
    fade->setDelegate(delegate);
    fade->setBeginTime(Animation::currentMediaTime() + 0.1);
    view->addAnimation(fade, "fade");
    EXPECT_EQ(Animation::presentationValue(*view, "opacity"), std::nullopt);  // not begun
    clock().advance(0.1);
    // The same key replaces the running fade, which accounts for "removed" in the log below. The
    // new animation has no delegate and adds no entries.
    view->addAnimation(BasicAnimation::withKeyPath("opacity"), "fade");
    view->removeAnimation("pulse");  // already ended: nothing more to tell
    loop().runUntilIdle();
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"start", "stop", "start", "removed"}));
    EXPECT_EQ(view->animationKeys(), std::vector<std::string>{"fade"});
}

TEST_F(AnimationTest, AViewMovedToAnotherLayerRunsAndEndsOnThatLayersClock) {
    const auto running = View::make<View>();
    const auto frozen = View::make<View>();
    // The offset is taken while the layer's speed is still unchanged; setting the speed to 0 first
    // would make the local time read here that of a stopped clock.
    frozen->setTimeOffset(frozen->localTime(Animation::currentMediaTime()));
    frozen->setSpeed(0);
    const auto fade = [](const std::shared_ptr<DelegateLog>& delegate) {
        auto animation = BasicAnimation::withKeyPath("opacity");
        animation->setFromValue(1.0);
        animation->setToValue(0.0);
        animation->setDuration(1);
        animation->setDelegate(delegate);
        return animation;
    };
    // One begins on a running clock and moves under the frozen layer; the other begins there
    // and moves out.
    const auto moved = View::make<View>();
    const auto movedLog = std::make_shared<DelegateLog>();
    running->addSubview(moved);
    moved->addAnimation(fade(movedLog), "fade");
    const auto freed = View::make<View>();
    const auto freedLog = std::make_shared<DelegateLog>();
    frozen->addSubview(freed);
    freed->addAnimation(fade(freedLog), "fade");
    clock().advance(0.25);

    // The two views swap parents 0.25 s into their 1 s fades, each landing on the other kind of
    // clock.
    frozen->addSubview(moved);
    running->addSubview(freed);
    clock().advance(0.5);
    // At 0.75 s the freed fade is on the running clock but still short of its 1 s end.
    EXPECT_EQ(freedLog->log, std::vector<std::string>{"start"});
    clock().advance(3);
    EXPECT_EQ(movedLog->log, std::vector<std::string>{"start"}) << "its clock stands still";
    EXPECT_EQ(moved->animationKeys(), std::vector<std::string>{"fade"});
    EXPECT_EQ(freedLog->log, (std::vector<std::string>{"start", "stop"}));
    EXPECT_TRUE(freed->layerAnimations().empty());

    running->addSubview(moved);  // long past its end on the running clock
    // No time needs to pass: 3.75 s have gone by since the fade began, so its end is overdue as
    // soon as the view is back on the running clock.
    clock().advance(0);
    EXPECT_EQ(movedLog->log, (std::vector<std::string>{"start", "stop"}));
}

TEST_F(AnimationTest, KeyframesFollowTheirTimesAndGroupsTheirChildren) {
    auto view = View::make<View>(Rect{0, 0, 10, 10});
    auto path = KeyframeAnimation::withKeyPath("position");
    path->setPath({{0, 0}, {100, 0}, {100, 100}});
    // The first leg takes 0.8 s and the second 0.2 s. At 0.4 s the position is half way along the
    // first, x = 50; at 0.9 s it is half way along the second, y = 50.
    path->setKeyTimes({0, 0.8, 1});
    path->setDuration(1);
    auto spin = BasicAnimation::withKeyPath("transform.rotation.z");
    spin->setFromValue(0.0);
    spin->setToValue(1.0);
    spin->setBeginTime(0.5);  // half way into the group
    auto group = std::make_shared<AnimationGroup>();
    group->setAnimations({path, spin});
    group->setDuration(1);
    view->addAnimation(group, "group");

    clock().advance(0.4);
    EXPECT_NEAR(Animation::presentationCenter(*view).x, 50, 1e-3);
    EXPECT_NEAR(Animation::presentationCenter(*view).y, 0, 1e-3);
    // At 0.4 s the spin's 0.5 s offset into the group has not been reached, so it presents
    // nothing.
    EXPECT_EQ(Animation::presentationValue(*view, "transform.rotation.z"), std::nullopt);
    clock().advance(0.5);
    EXPECT_NEAR(Animation::presentationCenter(*view).y, 50, 1e-3);
    // The child without a duration takes the group's 1 s; it is 0.4 s into it.
    EXPECT_NEAR(Animation::presentationValue(*view, "transform.rotation.z")->asDouble(), 0.4, 1e-5);
    // Now 1.1 s, past the group's 1 s: it has been removed and the centre falls back to the model
    // value.
    clock().advance(0.2);
    EXPECT_TRUE(view->layerAnimations().empty());
    EXPECT_EQ(Animation::presentationCenter(*view), view->center());
}

}  // namespace
}  // namespace sys
