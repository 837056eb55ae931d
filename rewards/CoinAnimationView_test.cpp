/*
 * Runs the award's animation on a test clock over a 320 by 568 window and checks what shows at
 * chosen moments. The random draws are fixed before the view exists, so the coins' landing points,
 * starts and sizes are known in advance. A view's own center and alpha already hold the end of an
 * animation, so values under way are read through the presentation functions. Moving the clock
 * launches and lands the coins; the removals they post are then drained from the loop.
 */
#include "rewards/CoinAnimationView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/foundation/Random.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/TestPixels.h"
#include "platform/uikit/Window.h"
#include "testing/DrawnInk.h"
#include "testing/SandboxTest.h"

namespace {

class CoinAnimationViewTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        window = std::make_shared<sys::Window>(sys::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
        // Per coin: spread, direction, start x, rise, size. Coin 0 lands at the far left and
        // is the largest, coin 1 at the far right.
        sys::Random::setSequenceForTesting({39, 0, 100, 50, 9, 39, 2, 300, 400, 0});
        view = sys::View::make<CoinAnimationView>(window->bounds());
        window->addSubview(view);
    }

    // The bag is an image view among the same subviews, so it has to be left out by identity.
    // Coins are added as they launch, so the result is in launch order.
    std::vector<std::shared_ptr<sys::ImageView>> coins() const {
        std::vector<std::shared_ptr<sys::ImageView>> found;
        for (const auto& subview : view->subviews()) {
            const auto image = std::dynamic_pointer_cast<sys::ImageView>(subview);
            if (image && image != view->bagView()) found.push_back(image);
        }
        return found;
    }

    // Moves the clock on in steps of `step` until `done` holds (false after the award's time
    // and a second more).
    bool advanceUntil(double step, const std::function<bool()>& done) {
        // The clock moves before the condition is asked, so one that holds at the start is not
        // noticed until a step later.
        for (double moved = 0; moved < CoinAnimationView::kTotalDuration + 1; moved += step) {
            clock().advance(step);
            if (done()) return true;
        }
        return false;
    }

    std::shared_ptr<sys::Window> window;
    std::shared_ptr<CoinAnimationView> view;
};

TEST_F(CoinAnimationViewTest, ThirtyCoinsFlyInThenTheLabelRisesAndTheViewGoes) {
    const double start = sys::Animation::currentMediaTime();
    // Times are counted from the start of the award, not from the last step, so small advances in
    // between do not add up to a drift.
    const auto advanceTo = [&](double time) {
        clock().advance(start + time - sys::Animation::currentMediaTime());
    };
    view->showCoinAnimationWithAwardNumber(sys::Value("5"), "分享得分");
    EXPECT_EQ(view->awardLabel()->text(), "积分 +5");
    EXPECT_TRUE(view->awardLabel()->isHidden());
    EXPECT_EQ(view->titleLabel()->superview(), view->bagView());
    EXPECT_EQ(view->bagView()->alpha(), 0);

    // Coin i launches at i * 0.01 s, so the last sets off at 0.29 s. The first lands at 1.0 s, so
    // all thirty are in the view now.
    clock().advance((CoinAnimationView::kCoinCount - 1) * CoinAnimationView::kCoinInterval);
    const auto flying = coins();
    ASSERT_EQ(flying.size(), 30u);
    for (std::size_t i = 0; i < flying.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(flying[i]->image()->name(), i % 2 ? "icon_coin_2" : "icon_coin_1");
        // The center is the landing point from launch on. Its x is 160 + direction * spread - 15:
        // draws 39 and 0 give direction -1 and 106, draws 39 and 2 give direction 1 and 184. The
        // height is 568 / 2 - 20 = 264. The ten fixed draws start over every two coins, so even
        // coins repeat coin 0 and odd ones coin 1.
        EXPECT_EQ(flying[i]->center(), (sys::Point{i % 2 ? 160.0 + 24 : 160.0 - 54, 264}));
    }
    // The newest coin starts fully below the screen, at its start x, at its size.
    EXPECT_EQ(sys::Animation::presentationCenter(*flying.back()), (sys::Point{300, 568 + 22}));
    // The one before, 0.01 s into its flight, has shrunk as an ease-out shrinks by then.
    EXPECT_NEAR(sys::Animation::presentationTransform(*flying[28]).a,
                1.9 - 0.95 * (1 - 0.99 * 0.99), 0.002);
    // Coin 29 is odd, so its size draw is 0 and it starts at 1 + 0.1 * 0 = 1.0; even coins draw 9
    // and start at 1.9.
    EXPECT_NEAR(sys::Animation::presentationTransform(*flying[29]).a, 1.0, 0.01);

    advanceTo(CoinAnimationView::kBagDelay);
    EXPECT_EQ(sys::Animation::presentationAlpha(*view->bagView()), 0);
    advanceTo(CoinAnimationView::kBagDelay + CoinAnimationView::kBagFadeIn);
    EXPECT_EQ(sys::Animation::presentationAlpha(*view->bagView()), 1);

    const double lastLanding =
        (CoinAnimationView::kCoinCount - 1) * CoinAnimationView::kCoinInterval +
        CoinAnimationView::kFlightDuration;
    // This is 1.285 s: coin 28 landed at 1.28 s and coin 29 is due at 1.29 s. The margin must stay
    // under the 0.01 s between coins, or the count would be off.
    advanceTo(lastLanding - 0.005);
    EXPECT_EQ(view->coinCount(), 29);
    EXPECT_TRUE(view->awardLabel()->isHidden()) << "until the thirtieth coin has landed";
    clock().advance(0.01);
    // A landed coin is removed by work posted from its end report, so the loop must run before the
    // coins are looked for again.
    loop().runUntilIdle();
    EXPECT_EQ(view->coinCount(), 30);
    EXPECT_FALSE(view->awardLabel()->isHidden());
    EXPECT_TRUE(coins().empty()) << "each coin goes with its flight";

    // The total is 0.29 + 1.0 + 0.5 + 1.2 + 1.0 = 3.99 s, so the view is still up at 3.98 s and
    // gone by 4.00 s.
    advanceTo(CoinAnimationView::kTotalDuration - 0.01);
    EXPECT_EQ(view->superview(), window);
    clock().advance(0.02);
    loop().runUntilIdle();
    EXPECT_EQ(view->superview(), nullptr);
}

// Whether the bag's picture is opaque at `point` (the view's coordinates): its body, not the
// clear ground around it.
bool onTheBagsBody(const CoinAnimationView& view, sys::Point point) {
    const auto& bag = *view.bagView();
    const sys::Point inBag = view.convertPoint(point, &bag);
    // Must come before the pixel is read: a point outside the bag would become an index outside
    // its picture.
    if (!bag.bounds().contains(inBag)) return false;
    const sys::PixelBuffer& pixels = bag.image()->pixels();
    // Pixels per point, taken from the width and used for the height too, so the picture must be
    // shown in its own proportions.
    const double scale = pixels.width / bag.bounds().width();
    return pixels.at(static_cast<int>(inBag.x * scale), static_cast<int>(inBag.y * scale))[3] ==
           255;
}

// The title is drawn on the bag, low on its body; the points show level with it once
// the coins have landed, then rise clear above it as they fade.
TEST_F(CoinAnimationViewTest, TheTitleSitsLowOnTheBagAndThePointsRiseFromItsHeight) {
    view->removeFromSuperview();
    for (const char* title : {"每日登录奖励", "分享得分"}) {
        SCOPED_TRACE(title);
        view = sys::View::make<CoinAnimationView>(window->bounds());
        window->addSubview(view);
        view->showCoinAnimationWithAwardNumber(sys::Value("5"), title);
        const auto& label = *view->titleLabel();
        EXPECT_GE(label.frame().width(), sys::Font::measure(title, label.font()).width)
            << "room for its whole text";

        // The bag has faded in; the coins are still in flight.
        ASSERT_TRUE(advanceUntil(
            0.01, [&] { return sys::Animation::presentationAlpha(*view->bagView()) == 1; }));
        // The bag is fully in at 1.0 s and the last coin lands at 1.29 s, so the title is measured
        // before the points can cover it.
        ASSERT_TRUE(view->awardLabel()->isHidden());
        const sys::Rect titleAt = testing::drawnInk(*view, *view->titleLabel(), 2);
        ASSERT_FALSE(titleAt.isEmpty()) << "the title is drawn";
        const sys::Rect bag = view->bagView()->frame();
        EXPECT_EQ(titleAt.intersection(bag), titleAt) << "drawn within the bag's picture";
        EXPECT_TRUE(onTheBagsBody(*view, titleAt.center())) << "over its body";
        EXPECT_GT(titleAt.midY(), bag.midY()) << "low on the bag";

        ASSERT_TRUE(advanceUntil(0.01, [&] { return !view->awardLabel()->isHidden(); }));
        const sys::Rect pointsAt = sys::Animation::presentationFrame(*view->awardLabel());
        // Both middles lie 35 above the bag's bottom. Across, the title sits 7 left of the bag's
        // middle and the points 10, hence 3 apart and a tolerance of 5.
        EXPECT_NEAR(pointsAt.midY(), titleAt.midY(), 2) << "the points start level with the title";
        EXPECT_NEAR(pointsAt.midX(), titleAt.midX(), 5) << "and over it";

        double lastY = pointsAt.midY();
        bool rose = true;
        // The label also starts at alpha 0, but the first look comes 0.05 s into its rise, so that
        // start is not taken for the end of the fade. A smaller y is higher up, and one downward
        // step leaves the flag false for good.
        ASSERT_TRUE(advanceUntil(0.05, [&] {
            const double y = sys::Animation::presentationFrame(*view->awardLabel()).midY();
            rose = rose && y <= lastY;
            lastY = y;
            return sys::Animation::presentationAlpha(*view->awardLabel()) == 0;
        }));
        EXPECT_TRUE(rose) << "the points only rise";
        // The rise and the fade each lift the label by 15, so its middle ends 30 above where it
        // started.
        EXPECT_LE(sys::Animation::presentationFrame(*view->awardLabel()).maxY(), titleAt.y())
            << "faded out clear above the title";
        view->removeFromSuperview();
    }
}

// A coin's shrink eases out: past half its size change by half its flight.
TEST_F(CoinAnimationViewTest, ACoinsShrinkEasesOut) {
    view->showCoinAnimationWithAwardNumber(sys::Value("5"), "分享得分");
    // The first coin is posted with a delay of 0, so an advance by nothing is enough to launch it,
    // and the time read below is its launch.
    clock().advance(0);
    const auto first = coins();
    ASSERT_FALSE(first.empty());
    const auto coin = first.front();
    const double launched = sys::Animation::currentMediaTime();
    EXPECT_NEAR(sys::Animation::presentationTransform(*coin).a, 1.9, 0.01);
    clock().advance(CoinAnimationView::kFlightDuration / 2);
    const double half =
        (sys::Animation::currentMediaTime() - launched) / CoinAnimationView::kFlightDuration;
    // At half the flight this is 1 - 0.5 * 0.5 = 0.75, a size of 1.9 - 0.95 * 0.75 = 1.1875. An
    // even shrink would be at 1.425, far outside the tolerance.
    const double eased = 1 - (1 - half) * (1 - half);
    EXPECT_NEAR(sys::Animation::presentationTransform(*coin).a, 1.9 - 0.95 * eased, 0.01);
}

TEST_F(CoinAnimationViewTest, ATapDuringTheFlightRemovesTheViewAtOnce) {
    view->showCoinAnimationWithAwardNumber(sys::Value(7), "");
    EXPECT_EQ(view->awardLabel()->text(), "积分 +7") << "a number shows by its decimal text";
    clock().advance(0.1);
    sys::EventDispatch::sharedInstance().tap(view);
    EXPECT_EQ(view->superview(), nullptr);
    // The fixture still holds the view, so its weak pointers keep resolving: coins not yet
    // launched at the tap set off too, and the count reaches thirty without a window.
    clock().advance(CoinAnimationView::kTotalDuration);
    loop().runUntilIdle();
    EXPECT_EQ(view->superview(), nullptr);
    EXPECT_EQ(view->coinCount(), 30) << "the flights already under way end on the detached view";
}

TEST_F(CoinAnimationViewTest, TheBagRocksFourTimesEitherWay) {
    EXPECT_DOUBLE_EQ(view->bagShakeAnimation(), 0.48);
    ASSERT_TRUE(view->bagView()->animationForKey(CoinAnimationView::kBagShakeKey));
    const auto angleAfter = [&](double seconds) {
        clock().advance(seconds);
        loop().runUntilIdle();
        const auto angle =
            sys::Animation::presentationValue(*view->bagView(), "transform.rotation.z");
        return angle ? std::optional<double>(angle->asDouble()) : std::nullopt;
    };
    // Where no animation gives an angle, 9 stands in, which is far from either end of the swing
    // and fails the check.
    EXPECT_NEAR(angleAfter(0).value_or(9), -0.2, 1e-6);
    EXPECT_NEAR(angleAfter(CoinAnimationView::kBagShakeSwing).value_or(9), 0.2, 1e-6);
    EXPECT_NEAR(angleAfter(CoinAnimationView::kBagShakeSwing).value_or(9), -0.2, 1e-6)
        << "and back";
    // Four swings there and back.
    EXPECT_TRUE(angleAfter(CoinAnimationView::kBagShakeSwing * 5.5));
    // Four swings there and back take 8 * 0.12 = 0.96 s, twice the time answered above. The look
    // before this one was at 0.90 s, still rocking; this one is at 1.02 s, when the animation is
    // gone.
    EXPECT_FALSE(angleAfter(CoinAnimationView::kBagShakeSwing));
}

}  // namespace
