/*
 * Checks both forms of animationWithType against a fake clock: the one that takes a view and
 * starts the animation on it, and the one that only returns a configured animation. The integer
 * type selects the key path that is animated. Time moves only when a test advances the clock, so
 * completion callbacks and presentation values are read at exact moments.
 */
#include "ui/UIView_Animation.h"

#include <gtest/gtest.h>

#include <numbers>

#include "platform/uikit/Animation.h"
#include "testing/SandboxTest.h"

namespace {

using UIViewAnimationTest = testing::SandboxTest;

TEST(UIViewAnimationKeyPathTest, TypesNameTheirKeyPaths) {
    const char* expected[] = {"position", "transform.scale", "transform.rotation.z", "bounds",
                              "opacity"};
    // The type is the index into the table, so 0 to 4 are valid; 5 and -1 below probe just past
    // either end.
    for (std::int64_t type = 0; type < 5; ++type) {
        EXPECT_EQ(keyPathOfAnimationType(type), expected[type]);
    }
    EXPECT_EQ(keyPathOfAnimationType(5), std::nullopt);
    EXPECT_EQ(keyPathOfAnimationType(-1), std::nullopt);
}

TEST_F(UIViewAnimationTest, KeptAnimationHoldsItsEndAndCompletesAfterThePlainDuration) {
    auto view = std::make_shared<sys::View>(sys::Rect{0, 0, 10, 10});
    int completions = 0;
    const double turn = std::numbers::pi / 4;
    auto animation =
        animationWithType(*view, 2, 0.0, turn, 0.2, true, false, 3, [&] { ++completions; });
    ASSERT_EQ(view->layerAnimations().size(), 1u);
    EXPECT_EQ(view->layerAnimations()[0].key, "");
    EXPECT_EQ(animation->keyPath(), "transform.rotation.z");
    EXPECT_TRUE(animation->autoreverses());
    EXPECT_EQ(animation->repeatCount(), 3);
    EXPECT_EQ(animation->fillMode(), sys::FillMode::Forwards);

    // The clock stops at 0.19 s and then 0.21 s, either side of the 0.2 s duration. Three
    // there-and-back passes would last 3 * 2 * 0.2 = 1.2 s, so the callback does not wait for
    // them.
    clock().advance(0.19);
    EXPECT_EQ(completions, 0);
    clock().advance(0.02);
    EXPECT_EQ(completions, 1);
    clock().advance(10);  // long after every pass
    EXPECT_EQ(completions, 1);
    const auto shown = sys::Animation::presentationValue(*view, "transform.rotation.z");
    ASSERT_TRUE(shown.has_value());
    EXPECT_NEAR(shown->asDouble(), 0.0, 1e-9);  // autoreversed: ends where it began
}

TEST_F(UIViewAnimationTest, OnePassKeepsTheEndValue) {
    auto view = std::make_shared<sys::View>(sys::Rect{0, 0, 10, 10});
    animationWithType(*view, 4, 1.0, 0.0, 0.3, false, {});
    clock().advance(1);
    const auto shown = sys::Animation::presentationValue(*view, "opacity");
    ASSERT_TRUE(shown.has_value());
    EXPECT_DOUBLE_EQ(shown->asDouble(), 0.0);
}

TEST_F(UIViewAnimationTest, UnknownTypeShowsNothingButStillCompletes) {
    auto view = std::make_shared<sys::View>(sys::Rect{0, 0, 10, 10});
    bool done = false;
    animationWithType(*view, 5, 0.0, 1.0, 0.5, true, [&] { done = true; });
    // Halfway through the 0.5 s, when a running animation would show a value; the second quarter
    // second lands exactly on the end.
    clock().advance(0.25);
    for (const char* keyPath : {"position", "opacity", "transform.scale", "bounds"}) {
        EXPECT_FALSE(sys::Animation::presentationValue(*view, keyPath).has_value()) << keyPath;
    }
    clock().advance(0.25);
    EXPECT_TRUE(done);
}

TEST_F(UIViewAnimationTest, ClassFormOnlyBuilds) {
    // Without a view there is nothing to attach to and no callback to pass. Removal on completion
    // goes with the Removed fill mode, where the kept animation above has Forwards.
    auto animation = animationWithType(1, 1.0, 2.0, 0.4, false, true, 0);
    EXPECT_EQ(animation->keyPath(), "transform.scale");
    EXPECT_EQ(animation->duration(), 0.4);
    EXPECT_TRUE(animation->isRemovedOnCompletion());
    EXPECT_EQ(animation->fillMode(), sys::FillMode::Removed);
}

}  // namespace
