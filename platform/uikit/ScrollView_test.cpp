/*
 * Drives a scroll view through programmatic drags, synthetic touches, zooming and inset changes,
 * and checks both where the content rests and which delegate calls arrive in what order. A
 * recording delegate turns callbacks into strings, and the fixture connects it to a view whose
 * content is taller than its frame. Time passes only when a test advances the sandbox clock, so
 * the end of an animation or deceleration can be checked just before and just after it is due. The
 * later tests put the view in a window first, because its pan recogniser exists only from then on.
 */
#include "platform/uikit/ScrollView.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

using ::testing::ElementsAre;

// Records the delegate's calls in order.
class Recorder : public ScrollViewDelegate {
public:
    // Strings in call order; tests clear the list to look only at what one step causes.
    std::vector<std::string> events;
    // Null until a test sets it, which leaves zooming disabled.
    ViewPtr zoomView;
    // Set in didEndDragging, as a pull-down header holding itself in view does.
    std::optional<EdgeInsets> insetOnRelease;

    void scrollViewDidScroll(ScrollView& s) override {
        // Only y is recorded, with its fraction cut off, so the horizontal paging test compares
        // offsets instead of events, and a coasting step at 35.9 reads "scroll 35".
        events.push_back("scroll " + std::to_string(static_cast<int>(s.contentOffset().y)));
    }
    void scrollViewWillBeginDragging(ScrollView&) override {
        events.push_back("willBeginDragging");
    }
    // Records the proposed resting place and leaves it unchanged, so the view's own choice of
    // target stands.
    void scrollViewWillEndDragging(ScrollView&, Point, Point& target) override {
        events.push_back("willEndDragging " + std::to_string(static_cast<int>(target.y)));
    }
    void scrollViewDidEndDragging(ScrollView& s, bool decelerate) override {
        events.push_back(decelerate ? "didEndDragging decelerate" : "didEndDragging");
        // The event is recorded before the inset changes, so a scroll caused by the new inset
        // appears after it in the list.
        if (insetOnRelease) s.setContentInset(*insetOnRelease);
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override {
        events.push_back("willBeginDecelerating");
    }
    void scrollViewDidEndDecelerating(ScrollView&) override {
        events.push_back("didEndDecelerating");
    }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override {
        events.push_back("didEndScrollingAnimation");
    }
    ViewPtr viewForZoomingInScrollView(ScrollView&) override { return zoomView; }
    void scrollViewDidZoom(ScrollView& s) override {
        events.push_back("zoom " + std::to_string(s.zoomScale()));
    }
};

// A 320 by 400 view over content 320 by 1000: without insets y rests between 0 and 1000 - 400 =
// 600, and x has no room to move. The expected numbers below follow from this unless a test
// changes the sizes.
class ScrollViewTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        scroll = std::make_shared<ScrollView>(Rect{0, 0, 320, 400});
        scroll->setContentSize({320, 1000});
        scroll->setDelegate(recorder);
    }
    std::shared_ptr<ScrollView> scroll;
    // The scroll view holds its delegate weakly, so the fixture must own the recorder for
    // callbacks to keep arriving.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(ScrollViewTest, DragMovesContentWithTheFingerAndStopsWhereReleased) {
    scroll->beginDrag();
    EXPECT_TRUE(scroll->isDragging());
    scroll->dragBy(0, -100);
    scroll->endDrag();
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 100}));
    EXPECT_THAT(recorder->events, ElementsAre("willBeginDragging", "scroll 100",
                                              "willEndDragging 100", "didEndDragging"));
}

TEST_F(ScrollViewTest, OverscrolledContentBouncesBackAndDecelerationEndsOnTheClock) {
    // No beginDrag here: dragBy starts the drag itself when none is under way, which is why
    // willBeginDragging still comes first in the list.
    scroll->dragBy(0, 65);
    EXPECT_EQ(scroll->contentOffset().y, -65);
    scroll->endDrag();
    // Unlike a finger's release, endDrag puts the content at its rest at once; only the end of the
    // deceleration waits for the clock.
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_THAT(recorder->events,
                ElementsAre("willBeginDragging", "scroll -65", "willEndDragging 0",
                            "didEndDragging decelerate", "willBeginDecelerating", "scroll 0"));
    recorder->events.clear();
    clock().advance(ScrollView::kDecelerationDuration - 0.01);
    EXPECT_TRUE(recorder->events.empty());
    clock().advance(0.02);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_THAT(recorder->events, ElementsAre("didEndDecelerating"));
}

TEST_F(ScrollViewTest, InsetSetOnReleaseDecidesWhereOverscrolledContentRests) {
    recorder->insetOnRelease = EdgeInsets{60, 0, 0, 0};
    // Released at -65 with no inset the content would return to 0. The recorder sets a top inset
    // of 60 during didEndDragging, which moves the start of the range to -60, so the rest must
    // take the inset set in that callback into account.
    scroll->scrollTo({0, -65});
    EXPECT_EQ(scroll->contentOffset().y, -60);
}

TEST_F(ScrollViewTest, FlingCarriesByVelocityWithinTheContent) {
    struct Case {
        double velocity;
        double rest;
    };
    // The rest is 300 + velocity * 0.5, kept within 0 to 600: 400 gives 500, while 4000 would give
    // 2300 and stops at 600.
    for (const Case c :
         {Case{0, 300}, Case{400, 500}, Case{-400, 100}, Case{4000, 600}, Case{-4000, 0}}) {
        scroll->setContentOffset({0, 300});
        // A drag of zero length opens the drag without moving the content, so the velocity alone
        // decides the rest.
        scroll->dragBy(0, 0);
        scroll->endDrag({0, c.velocity});
        EXPECT_EQ(scroll->contentOffset().y, c.rest) << "velocity " << c.velocity;
    }
}

TEST_F(ScrollViewTest, PagingRestsOnAPageBoundary) {
    struct Case {
        double from, drag, velocity;
        double page;
    };
    scroll->setFrame({0, 0, 100, 50});
    scroll->setContentSize({500, 50});
    scroll->setPagingEnabled(true);
    // Pages are 100 wide and the last starts at 500 - 100 = 400. Without velocity the nearest page
    // wins: 140 goes to 100 and 160 to 200. With velocity its direction wins: 110 at 50 goes on to
    // 200, although carrying 25 points to 135 would be nearer to 100. From 430 the next page would
    // be 500, past the end, so 400 stays.
    for (const Case c : {Case{100, -40, 0, 100}, Case{100, -60, 0, 200}, Case{100, -10, 50, 200},
                         Case{200, 10, -50, 100}, Case{400, -30, 50, 400}}) {
        scroll->setContentOffset({c.from, 0});
        scroll->dragBy(c.drag, 0);
        scroll->endDrag({c.velocity, 0});
        EXPECT_EQ(scroll->contentOffset().x, c.page) << c.from << " dragged " << c.drag;
    }
}

TEST_F(ScrollViewTest, AxisThatFitsMovesOnlyWhenAskedToBounce) {
    scroll->setContentSize({320, 200});
    scroll->dragBy(0, 50);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    scroll->endDrag();
    scroll->setAlwaysBounceVertical(true);
    scroll->dragBy(0, 50);
    EXPECT_EQ(scroll->contentOffset().y, -50);
    scroll->endDrag();

    scroll->setContentSize({320, 1000});
    // alwaysBounceVertical is still on here, so this also shows that turning bounces off takes
    // precedence and holds the content at its end.
    scroll->setBounces(false);
    scroll->dragBy(0, 50);
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(ScrollViewTest, AnimatedOffsetIsSetAtOnceAndItsEndComesOnTheClock) {
    scroll->setContentOffset({0, 200}, true);
    EXPECT_EQ(scroll->contentOffset().y, 200);
    EXPECT_THAT(recorder->events, ElementsAre("scroll 200"));
    clock().advance(ScrollView::kAnimationDuration - 0.01);
    EXPECT_THAT(recorder->events, ElementsAre("scroll 200"));
    clock().advance(0.02);
    EXPECT_THAT(recorder->events, ElementsAre("scroll 200", "didEndScrollingAnimation"));

    // A second animated scroll to the same place changes nothing and ends nothing.
    scroll->setContentOffset({0, 200}, true);
    clock().advance(1);
    EXPECT_EQ(recorder->events.size(), 2u);
}

TEST_F(ScrollViewTest, BoundsOriginIsTheContentOffset) {
    auto root = std::make_shared<View>(Rect{0, 0, 320, 568});
    root->addSubview(scroll);
    auto row = std::make_shared<View>(Rect{0, 300, 320, 44});
    scroll->addSubview(row);
    scroll->setContentOffset({0, 250});
    EXPECT_EQ(scroll->bounds().origin, (Point{0, 250}));
    // The row starts at 300 in content coordinates, and an offset of 250 puts it at 50 in the root
    // view.
    EXPECT_EQ(row->convertRect(row->bounds(), root.get()), (Rect{0, 50, 320, 44}));
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesTheLeastNeeded) {
    scroll->scrollRectToVisible({0, 500, 320, 50}, false);
    // The rectangle ends at 550, so its bottom edge meets the view's at 550 - 400 = 150. The next
    // one, 200 to 250, already lies within the visible 150 to 550 and moves nothing; the last
    // starts above 150, so its top edge decides.
    EXPECT_EQ(scroll->contentOffset().y, 150);
    scroll->scrollRectToVisible({0, 200, 320, 50}, false);
    EXPECT_EQ(scroll->contentOffset().y, 150);
    scroll->scrollRectToVisible({0, 100, 320, 50}, false);
    EXPECT_EQ(scroll->contentOffset().y, 100);
}

TEST_F(ScrollViewTest, ZoomScalesTheDelegatesViewWithinTheLimits) {
    recorder->zoomView = std::make_shared<View>(Rect{0, 0, 100, 80});
    scroll->addSubview(recorder->zoomView);
    scroll->setMaximumZoomScale(3);
    scroll->setZoomScale(2);
    EXPECT_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(scroll->contentSize(), (Size{200, 160}));
    EXPECT_EQ(recorder->zoomView->frame().origin, (Point{0, 0}));
    // The pinch is limited to the maximum of 3, and the content size follows from the unscaled 100
    // by 80, not from the size at scale 2.
    scroll->pinchTo(5);
    EXPECT_EQ(scroll->zoomScale(), 3);
    EXPECT_EQ(scroll->contentSize(), (Size{300, 240}));

    recorder->zoomView = nullptr;
    // A scale of 1 is within the limits, so it is the lack of a view to zoom that leaves the scale
    // at 3.
    scroll->setZoomScale(1);
    EXPECT_EQ(scroll->zoomScale(), 3);
}

TEST_F(ScrollViewTest, InsetChangesKeepTheOffsetWithinTheContentAndTellTheDelegate) {
    struct Case {
        const char* name;
        EdgeInsets before;
        double offset;
        EdgeInsets after;
        bool held;  // a finger holds the content while the inset changes
        double rest;
    };
    // A top inset of 60 makes the lowest rest -60, and a bottom inset of 44 makes the highest 600
    // + 44 = 644. The held case must stay last, because the check after the loop reads the offset
    // its release leaves.
    const Case cases[] = {
        {"top inset given back", {60, 0, 0, 0}, -60, {}, false, 0},
        {"top inset grows", {}, 0, {60, 0, 0, 0}, false, 0},
        {"bottom inset given back", {0, 0, 44, 0}, 644, {}, false, 600},
        {"held by a finger", {60, 0, 0, 0}, -60, {}, true, -60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setContentInset(c.before);
        scroll->setContentOffset({0, c.offset});
        if (c.held) scroll->beginDrag();
        // Cleared after the setup and beginDrag, so the list holds only what the inset change
        // causes.
        recorder->events.clear();
        scroll->setContentInset(c.after);
        EXPECT_EQ(scroll->contentOffset().y, c.rest);
        // An offset that stays within the new range must not be reported as a scroll.
        if (c.rest == c.offset) {
            EXPECT_THAT(recorder->events, ElementsAre());
        } else {
            EXPECT_THAT(recorder->events, ElementsAre("scroll " + std::to_string(int(c.rest))));
        }
        if (c.held) scroll->endDrag();
    }
    // Let go, the held content rests within the new inset.
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

// A finger on a scroll view in a window: the content follows it, then coasts to the same rest
// endDrag gives, a step per frame on the clock.
TEST_F(ScrollViewTest, FingerDragsTheContentAndItCoastsToRest) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    window->addSubview(scroll);
    ASSERT_NE(scroll->panGestureRecognizer(), nullptr);
    auto& dispatch = EventDispatch::sharedInstance();
    dispatch.touchDown(window, {160, 300});
    // The last move covers 20 points in 0.02 seconds, which gives the release its 1000 points per
    // second.
    for (double y : {295.0, 285.0, 270.0, 250.0}) {
        clock().advance(0.02);
        dispatch.touchMove({160, y});
    }
    // From the move that told a drag from a tap (15 points down) the content follows the
    // finger one to one: 35 points.
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_EQ(scroll->contentOffset().y, 35);
    recorder->events.clear();
    dispatch.touchUp({160, 250});
    // Let go at 1000 points per second: it comes to rest 500 points on, easing out.
    EXPECT_TRUE(scroll->isDecelerating());
    // The target is announced before any coasting: 35 + 1000 * 0.5 = 535, short of the end at 600.
    EXPECT_EQ(recorder->events.front(), "willEndDragging 535");
    clock().advance(0.1);
    const double early = scroll->contentOffset().y;
    // After 0.1 of the 0.5 seconds an even speed would have covered a fifth of the way; more than
    // 30 percent shows that the motion starts fast and slows down.
    EXPECT_GT(early, 35 + 500 * 0.3);
    EXPECT_LT(early, 535);
    clock().advance(0.5);
    EXPECT_NEAR(scroll->contentOffset().y, 535, 0.01);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(recorder->events.back(), "didEndDecelerating");
    const auto scrolls =
        std::count_if(recorder->events.begin(), recorder->events.end(),
                      [](const std::string& e) { return e.starts_with("scroll"); });
    // Many scroll events tell the stepwise coasting of a real finger from the single jump that
    // endDrag makes.
    EXPECT_GT(scrolls, 10);
}

TEST_F(ScrollViewTest, AFingerThatRestsBeforeLiftingLeavesTheContentWhereItIs) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    window->addSubview(scroll);
    auto& dispatch = EventDispatch::sharedInstance();
    dispatch.touchDown(window, {160, 300});
    for (double y : {295.0, 285.0, 270.0, 250.0}) {
        clock().advance(0.02);
        dispatch.touchMove({160, y});
    }
    // The pause makes the earlier speed count for nothing, so the target equals the current offset
    // of 35 and no deceleration starts.
    clock().advance(0.3);
    recorder->events.clear();
    dispatch.touchUp({160, 250});
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(recorder->events.front(), "willEndDragging 35");
    clock().advance(1);
    EXPECT_EQ(scroll->contentOffset().y, 35);
}

TEST_F(ScrollViewTest, SidewaysFingerOnAVerticalListLeavesItToOthers) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    window->addSubview(scroll);
    auto row = std::make_shared<View>(Rect{0, 100, 320, 60});
    bool swiped = false;
    auto swipe =
        std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { swiped = true; });
    swipe->setDirection(SwipeDirectionLeft);
    row->addGestureRecognizer(swipe);
    scroll->addSubview(row);
    // The content is as wide as the view, so the pan recogniser has no horizontal axis to scroll
    // and leaves the 120 point movement to the row's swipe recogniser.
    EventDispatch::sharedInstance().swipe(row, SwipeDirectionLeft, 120);
    EXPECT_TRUE(swiped);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_FALSE(scroll->isDragging());
}

}  // namespace
}  // namespace sys
