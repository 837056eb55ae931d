/*
 * Checks the navigation stack through the callbacks its screens receive. Recording screens append
 * events to one shared log, shownStack puts a stack into a key window and clears that log, and
 * takeLog hands over what has happened since. Animated changes finish when a test advances the
 * fixture's clock, so a test can look at the state both during and after a transition. The cases
 * cover pushing and popping, overlapping changes, the edge swipe, content frames, bar buttons, the
 * delegate, replacement of the window's root and modal presentation.
 */
#include "platform/uikit/NavigationController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace {

using sys::NavigationController;
using sys::ViewController;
using Log = std::vector<std::string>;

// Records its appearance callbacks as "<name>.<event>" into a shared log.
class Screen : public ViewController {
public:
    Screen(std::string name, std::shared_ptr<Log> log)
        : name_(std::move(name)), log_(std::move(log)) {}

    void viewDidLoad() override { add("load"); }
    void viewWillAppear(bool) override {
        // The "(moving)" suffix tells a screen that is entering or leaving the stack from one that
        // is merely uncovered or covered.
        add(isMovingToParentViewController() ? "willAppear(moving)" : "willAppear");
    }
    void viewDidAppear(bool) override { add("didAppear"); }
    void viewWillDisappear(bool) override {
        add(isMovingFromParentViewController() ? "willDisappear(moving)" : "willDisappear");
        // Sampled inside the callback, because the link to the navigation controller is cut
        // between the two disappearance events.
        navigationWhileLeaving = navigationController() != nullptr;
    }
    void viewDidDisappear(bool) override {
        add("didDisappear");
        navigationAfterLeaving = navigationController() != nullptr;
    }

    bool navigationWhileLeaving = false;
    bool navigationAfterLeaving = false;

private:
    void add(const std::string& event) { log_->push_back(name_ + "." + event); }
    std::string name_;
    std::shared_ptr<Log> log_;
};

class NavigationControllerTest : public testing::SandboxTest {
protected:
    std::shared_ptr<Screen> screen(const std::string& name) {
        return std::make_shared<Screen>(name, log);
    }
    // A navigation stack shown in a key window, with the log cleared.
    std::shared_ptr<NavigationController> shownStack(std::vector<std::shared_ptr<Screen>> screens) {
        // The first screen becomes the root, so the list must not be empty.
        auto navigation = std::make_shared<NavigationController>(screens.front());
        // These pushes run before the stack is in a window, so the screens below the top do not
        // load their views. Tests that pop back to one therefore expect its load event.
        for (std::size_t i = 1; i < screens.size(); ++i)
            navigation->pushViewController(screens[i], false);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // Drops the events of the first display, and those of a stack that an earlier loop pass
        // left in the same window.
        log->clear();
        return navigation;
    }
    // Emptying the log on each call lets the next expectation list just the newer events.
    Log takeLog() {
        Log out = *log;
        log->clear();
        return out;
    }

    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<sys::Window> window = std::make_shared<sys::Window>();
};

TEST_F(NavigationControllerTest, PushAndPopRunTheAppearanceCycleInOrder) {
    struct Case {
        bool animated;
        double finishesAfter;
    };
    // The same push and pop run both ways: the order of events must match, and only the moment of
    // the closing pair differs.
    for (const Case c : {Case{false, 0}, Case{true, ViewController::kTransitionDuration}}) {
        SCOPED_TRACE(c.animated);
        auto a = screen("A");
        auto navigation = shownStack({a});
        auto b = screen("B");

        navigation->pushViewController(b, c.animated);
        EXPECT_EQ(navigation->topViewController(), b);
        if (c.animated) {
            EXPECT_EQ(takeLog(), (Log{"B.load", "A.willDisappear", "B.willAppear(moving)"}));
            // Stops 0.01 short of the end to show that the closing events wait for the full
            // duration, then advances the remainder.
            clock().advance(c.finishesAfter - 0.01);
            EXPECT_TRUE(log->empty());
            clock().advance(0.01);
            EXPECT_EQ(takeLog(), (Log{"A.didDisappear", "B.didAppear"}));
        } else {
            EXPECT_EQ(takeLog(), (Log{"B.load", "A.willDisappear", "B.willAppear(moving)",
                                      "A.didDisappear", "B.didAppear"}));
        }
        EXPECT_EQ(b->view()->window(), window);
        // The covered screen's view leaves the container once the push is finished, though the
        // screen stays in the stack.
        EXPECT_EQ(a->view()->superview(), nullptr);

        EXPECT_EQ(navigation->popViewControllerAnimated(c.animated), b);
        EXPECT_EQ(navigation->viewControllers(), (std::vector<ViewController::Ptr>{a}));
        // For the unanimated case this advances by 0, so the pop must already have finished by
        // itself.
        clock().advance(c.finishesAfter);
        EXPECT_EQ(takeLog(), (Log{"B.willDisappear(moving)", "A.willAppear", "B.didDisappear",
                                  "A.didAppear"}));
        // The popped screen can still reach its navigation controller in viewWillDisappear, but
        // not in viewDidDisappear.
        EXPECT_TRUE(b->navigationWhileLeaving);
        EXPECT_FALSE(b->navigationAfterLeaving);
        EXPECT_EQ(b->parentViewController(), nullptr);
    }
}

TEST_F(NavigationControllerTest, RootIsNeverPopped) {
    auto a = screen("A");
    auto navigation = shownStack({a});
    // The plain pop, the pop to root and the swipe all find fewer than two screens and give up
    // before a transition starts, so even a later clock step brings no events.
    EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr);
    EXPECT_TRUE(navigation->popToRootViewControllerAnimated(true).empty());
    EXPECT_EQ(navigation->performInteractivePop(), nullptr);
    clock().advance(1);
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(a->navigationController(), navigation);
}

TEST_F(NavigationControllerTest, PopToRootSkipsTheHiddenMiddleScreens) {
    auto a = screen("A"), b = screen("B"), c = screen("C");
    auto navigation = shownStack({a, b, c});
    const auto popped = navigation->popToRootViewControllerAnimated(true);
    EXPECT_EQ(popped, (std::vector<ViewController::Ptr>{b, c}));
    clock().advance(ViewController::kTransitionDuration);
    // B is popped without a single event, as it was neither loaded nor on top. A was covered
    // before the window showed the stack, so it loads now, ahead of C's disappearance.
    EXPECT_EQ(takeLog(), (Log{"A.load", "C.willDisappear(moving)", "A.willAppear", "C.didDisappear",
                              "A.didAppear"}));
    // B is unlinked like C, although it had no appearance cycle of its own.
    EXPECT_EQ(b->navigationController(), nullptr);
}

TEST_F(NavigationControllerTest, AChangeDuringATransitionFinishesItFirst) {
    auto a = screen("A"), b = screen("B"), c = screen("C");
    auto navigation = shownStack({a});
    navigation->pushViewController(b, true);
    navigation->pushViewController(c, true);
    // The clock has not moved, yet A.didDisappear and B.didAppear are there: the second push
    // completed the first before loading C. Just the closing pair of the second push is left for
    // the clock.
    EXPECT_EQ(takeLog(), (Log{"B.load", "A.willDisappear", "B.willAppear(moving)", "A.didDisappear",
                              "B.didAppear", "C.load", "B.willDisappear", "C.willAppear(moving)"}));
    clock().advance(ViewController::kTransitionDuration);
    EXPECT_EQ(takeLog(), (Log{"B.didDisappear", "C.didAppear"}));
}

TEST_F(NavigationControllerTest, InteractivePopFollowsItsSwitch) {
    auto navigation = shownStack({screen("A"), screen("B")});
    navigation->setInteractivePopGestureEnabled(false);
    // A screen does lie below, so the switch alone accounts for the refusal.
    EXPECT_EQ(navigation->performInteractivePop(), nullptr);
    navigation->setInteractivePopGestureEnabled(true);
    EXPECT_NE(navigation->performInteractivePop(), nullptr);
}

TEST_F(NavigationControllerTest, ContentFrameFollowsTheBar) {
    struct Case {
        bool barHidden;
        unsigned edges;
        bool translucent;
        sys::Rect frame;
    };
    // The height of 504 is 568 less the 64 points of status bar and navigation bar. The top edge
    // reaches under the bar only when the screen asks for it and the bar is translucent; a hidden
    // bar gives the full view even to a screen with no extended edges.
    const Case cases[] = {
        {false, sys::RectEdgeAll, true, {0, 0, 320, 568}},
        {false, sys::RectEdgeNone, true, {0, 64, 320, 504}},
        {false, sys::RectEdgeAll, false, {0, 64, 320, 504}},
        {true, sys::RectEdgeNone, true, {0, 0, 320, 568}},
    };
    for (const Case& c : cases) {
        auto a = screen("A");
        a->setEdgesForExtendedLayout(c.edges);
        auto navigation = shownStack({a});
        navigation->navigationBar()->setTranslucent(c.translucent);
        // Lays out at once, whatever the animated argument, so the frame can be checked without
        // advancing the clock and reflects the translucency set just before.
        navigation->setNavigationBarHidden(c.barHidden, true);
        EXPECT_EQ(a->view()->frame(), c.frame);
        EXPECT_EQ(navigation->navigationBar()->isHidden(), c.barHidden);
    }
}

TEST_F(NavigationControllerTest, BarShowsTheTopItemAndItsBackButtonPops) {
    auto a = screen("A"), b = screen("B");
    a->setTitle("首页");
    b->setTitle("详情");
    // Set before the bar reaches the window, as the application's navigation controller does.
    sys::NavigationBar::appearance().titleTextAttributes = {sys::Font::system(14),
                                                            sys::Color::black()};
    auto navigation = shownStack({a, b});
    int shares = 0;
    // Added while the bar already shows this item, so the lookup of the button below also covers
    // an update after display.
    b->navigationItem()->setRightBarButtonItem(std::make_shared<sys::BarButtonItem>(
        "分享", sys::BarButtonItemStyle::Plain, [&](sys::BarButtonItem&) { ++shares; }));
    const auto bar = navigation->navigationBar();
    auto title = std::dynamic_pointer_cast<sys::Label>(bar->findByText("详情"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font(), sys::Font::system(14));
    auto share = std::dynamic_pointer_cast<sys::Button>(bar->findByText("分享"));
    ASSERT_NE(share, nullptr);
    share->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_EQ(shares, 1);

    ASSERT_NE(bar->backButton(), nullptr);
    // B sets no back item of its own on A, so the button falls back to the title of the screen
    // below.
    EXPECT_EQ(bar->backButton()->currentTitle(), "首页");
    // Goes through the action that loadView gave the bar, which pops with animation; hence the
    // clock step before the final checks.
    bar->backButton()->sendActions(sys::ControlEvent::TouchUpInside);
    clock().advance(ViewController::kTransitionDuration);
    EXPECT_EQ(navigation->topViewController(), a);
    // Only the root is left, so there is nothing to go back to.
    EXPECT_EQ(bar->backButton(), nullptr);
    EXPECT_NE(bar->findByText("首页"), nullptr);
}

TEST_F(NavigationControllerTest, DelegateHearsEveryShownScreen) {
    struct Recorder : sys::NavigationControllerDelegate {
        void willShowViewController(NavigationController&, ViewController& c, bool) override {
            events.push_back("will " + c.title());
        }
        void didShowViewController(NavigationController&, ViewController& c, bool) override {
            events.push_back("did " + c.title());
        }
        std::vector<std::string> events;
    };
    // The controller keeps just a weak pointer, so this local must live as long as the test
    // expects events.
    auto recorder = std::make_shared<Recorder>();
    auto a = screen("A"), b = screen("B");
    a->setTitle("A");
    b->setTitle("B");
    auto navigation = shownStack({a});
    // Set after the stack is shown, so the first display of A is not recorded.
    navigation->setDelegate(recorder);
    navigation->pushViewController(b, true);
    // During the animation the delegate has heard the announcement but not the completion.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"will B"}));
    clock().advance(ViewController::kTransitionDuration);
    navigation->popViewControllerAnimated(false);
    // The unanimated pop reports both of its events without a clock step.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"will B", "did B", "will A", "did A"}));
}

TEST_F(NavigationControllerTest, WindowRootReplacementMakesTheOldStackDisappear) {
    auto a = screen("A"), b = screen("B");
    auto old = shownStack({a, b});
    // Covers the bottom 49 points of the 568 point window and stands for a view added above the
    // root.
    auto overlay = std::make_shared<sys::View>(sys::Rect{0, 519, 320, 49});
    window->addSubview(overlay);

    auto c = screen("C");
    auto next = std::make_shared<NavigationController>(c);
    window->setRootViewController(next);
    // Neither screen is marked as moving: B stays in its old stack, and C became a root through
    // the constructor. A, covered by B, hears nothing.
    EXPECT_EQ(takeLog(),
              (Log{"B.willDisappear", "C.load", "C.willAppear", "B.didDisappear", "C.didAppear"}));
    EXPECT_EQ(old->view()->superview(), nullptr);
    // The new root's view must go in behind the overlay rather than on top of it.
    EXPECT_EQ(window->subviews().front(), next->view());
    EXPECT_EQ(window->subviews().back(), overlay);
    EXPECT_EQ(c->view()->window(), window);
}

TEST_F(NavigationControllerTest, ModalPresentationCoversTheStackUntilDismissed) {
    auto a = screen("A");
    auto navigation = shownStack({a});
    auto modal = screen("M");
    bool presented = false, dismissed = false;
    // A asks, but the navigation controller containing it becomes the presenter, as the next two
    // checks show.
    a->presentViewController(modal, true, [&] { presented = true; });
    EXPECT_EQ(navigation->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), navigation);
    clock().advance(ViewController::kTransitionDuration);
    EXPECT_TRUE(presented);
    EXPECT_EQ(takeLog(),
              (Log{"M.load", "A.willDisappear", "M.willAppear", "A.didDisappear", "M.didAppear"}));
    // Once the presentation has finished, the covered stack's view is out of the window; the
    // dismissal puts it back.
    EXPECT_EQ(navigation->view()->superview(), nullptr);
    EXPECT_EQ(navigation->visibleViewController(), modal);

    // A second presentation while one shows is refused.
    sys::Log::Capture refusals;
    auto other = screen("X");
    // The refusal leaves the second screen without a presenter, writes a log entry and keeps the
    // first presentation in place.
    a->presentViewController(other, false);
    EXPECT_EQ(other->presentingViewController(), nullptr);
    EXPECT_TRUE(refusals.contains("already presents"));

    EXPECT_EQ(a->presentedViewController(), modal);
    // The screen that asked for the presentation may end it too.
    a->dismissViewControllerAnimated(true, [&] { dismissed = true; });
    // The completion waits for the end of the animation, not for the call.
    EXPECT_FALSE(dismissed);
    clock().advance(ViewController::kTransitionDuration);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(takeLog(), (Log{"M.willDisappear", "A.willAppear", "M.didDisappear", "A.didAppear"}));
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    EXPECT_EQ(modal->view()->superview(), nullptr);
    EXPECT_EQ(window->subviews().front(), navigation->view());
}

}  // namespace
