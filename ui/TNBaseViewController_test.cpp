/*
 * Checks the base screen through its visible effects, inside a navigation controller and a window.
 * The fixture builds home, navigation and window for each test but shows nothing, so a test can
 * configure home before calling show(). pushDetail puts a second screen on top without animation.
 * Swipes and navback pop with animation, so those tests move the clock on by the transition time
 * before looking at the stack.
 */
#include "ui/TNBaseViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Config.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/Analytics.h"
#include "platform/net/ImageCache.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/NavigationBar.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"
#include "ui/BaseNavigationController.h"
#include "ui/LoadingView.h"

namespace {

using PageView = sys::Analytics::PageView;

// Empty subclasses with distinct class names, so the page-view log can tell which screen began or
// ended.
class HomeScreen : public TNBaseViewController {};
class DetailScreen : public TNBaseViewController {};

// Listens as screens of the app do: by address, and never removes itself.
class ListeningScreen : public TNBaseViewController {
public:
    // Registers only when the view loads, so a test must ask for view() first. The captured raw
    // this is valid only while the screen lives, so the base destructor has to remove the
    // observer.
    void viewDidLoad() override {
        TNBaseViewController::viewDidLoad();
        sys::NotificationCenter::defaultCenter().addObserver(
            this, "PING", [this](const sys::Notification&) { ++pings; });
    }
    int pings = 0;
};

class TNBaseViewControllerTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        home = std::make_shared<HomeScreen>();
        navigation = std::make_shared<BaseNavigationController>(home);
        window = std::make_shared<sys::Window>();
        window->setRootViewController(navigation);
    }
    void show() { window->makeKeyAndVisible(); }
    std::shared_ptr<DetailScreen> pushDetail() {
        auto detail = std::make_shared<DetailScreen>();
        navigation->pushViewController(detail, false);
        return detail;
    }

    std::shared_ptr<HomeScreen> home;
    std::shared_ptr<BaseNavigationController> navigation;
    std::shared_ptr<sys::Window> window;
};

// The screen going away ends before the next begins, on push and on pop alike. Home is logged
// afresh on return, and its last Begin has no End since it is still showing.
TEST_F(TNBaseViewControllerTest, EachAppearanceIsAPageViewUnderTheClassName) {
    show();
    pushDetail();
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(sys::Analytics::shared().pageViews(),
              (std::vector<PageView>{{PageView::Kind::Begin, "HomeScreen"},
                                     {PageView::Kind::End, "HomeScreen"},
                                     {PageView::Kind::Begin, "DetailScreen"},
                                     {PageView::Kind::End, "DetailScreen"},
                                     {PageView::Kind::Begin, "HomeScreen"}}));
}

// Detail keeps the default of not hiding, so pushing it must bring the bar back, and popping must
// hide it again although home's flag was set only once.
TEST_F(TNBaseViewControllerTest, NavigationBarFollowsTheScreenOnEveryAppearance) {
    home->setHideNavigationBar(true);
    show();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    pushDetail();
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    navigation->popViewControllerAnimated(false);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
}

TEST_F(TNBaseViewControllerTest, ViewIsWhiteAndStartsBelowTheBar) {
    show();
    EXPECT_EQ(home->view()->backgroundColor(), sys::Color::whiteColor());
    EXPECT_EQ(home->view()->frame(), (sys::Rect{0, 64, 320, 504}));
    ASSERT_NE(home->loadingView(), nullptr);
    EXPECT_TRUE(home->loadingView()->isHidden());
}

// Without a setting, the kernel release 6.1.0 must not be taken for system 6: the view still
// starts at 64 with a white bar tint. With the setting 6.1 it starts at 0 and no tint is set.
TEST_F(TNBaseViewControllerTest, TheSystemVersionSettingNotTheKernelDecidesTheLayout) {
    struct Case {
        std::optional<std::string> setting;
        const char* kernel;
        double top;
        std::optional<sys::Color> barTint;
    };
    for (const Case& c : {Case{std::nullopt, "6.1.0-18-amd64", 64, sys::Color::whiteColor()},
                          Case{std::nullopt, "5.10.0", 64, sys::Color::whiteColor()},
                          Case{"6.1", "6.1.0-18-amd64", 0, std::nullopt}}) {
        SCOPED_TRACE(c.kernel);
        TearDown();
        SetUp();
        if (c.setting) sys::Config::shared().setForTesting("system_version", *c.setting);
        sys::Application::shared().adoptMachineIdentity({c.kernel, "x86_64"});
        sys::NavigationBar::resetAppearanceForTesting();  // the fixture's bar has set it up
        // A new screen is needed because the layout edges are chosen in the constructor, and the
        // fixture's home was built before this case's setting was stored.
        const auto screen = std::make_shared<HomeScreen>();
        window->setRootViewController(std::make_shared<BaseNavigationController>(screen));
        show();
        EXPECT_EQ(screen->view()->frame().y(), c.top);
        EXPECT_EQ(sys::NavigationBar::appearance().barTintColor, c.barTint);
    }
}

TEST_F(TNBaseViewControllerTest, RightSwipePopsOnlyWhenEnabled) {
    show();
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        auto detail = pushDetail();
        detail->setEnableRightSwipe(enabled);
        sys::EventDispatch::sharedInstance().swipe(detail->view(), sys::SwipeDirectionRight);
        clock().advance(sys::ViewController::kTransitionDuration);
        // With the swipe enabled, home is on top afterwards, so the comparison is true; disabled,
        // detail stays and it is false. Either way the result equals enabled.
        EXPECT_EQ(navigation->topViewController() == home, enabled);
        navigation->popToRootViewControllerAnimated(false);
    }
}

TEST_F(TNBaseViewControllerTest, SwipeThatDoesNotEndDoesNotPop) {
    show();
    auto detail = pushDetail();
    const auto& recognizers = detail->view()->gestureRecognizers();
    // One recogniser, the swipe added by viewDidLoad, so index 0 below is known to be it.
    ASSERT_EQ(recognizers.size(), 1u);
    ASSERT_NE(std::dynamic_pointer_cast<sys::SwipeGestureRecognizer>(recognizers[0]), nullptr);
    // Only Ended gets past the check in onRightSwipe(recognizer), so Cancelled must leave detail
    // on top.
    recognizers[0]->setState(sys::GestureRecognizerState::Cancelled);
    EXPECT_EQ(navigation->topViewController(), detail);
}

// The navigation controller's own edge gesture stays off, so it cannot pop a screen regardless of
// the enableRightSwipe setting.
TEST_F(TNBaseViewControllerTest, SystemEdgeSwipeNeverPops) {
    show();
    auto detail = pushDetail();
    EXPECT_FALSE(navigation->isInteractivePopGestureEnabled());
    EXPECT_EQ(navigation->performInteractivePop(), nullptr);
    EXPECT_EQ(navigation->topViewController(), detail);
}

TEST_F(TNBaseViewControllerTest, NavbackPopsTheTopScreen) {
    show();
    auto detail = pushDetail();
    detail->navback();
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_EQ(navigation->topViewController(), home);
}

TEST_F(TNBaseViewControllerTest, LoadingSpinnerShowsOnTopAndHidesOnEnd) {
    show();
    const auto root = home->view();
    // Added after the spinner and so above it; the check on the last subview holds only if
    // startloading brings the spinner forward.
    root->addSubview(std::make_shared<sys::View>(sys::Rect{0, 0, 10, 10}));
    home->setEditing(true, false);

    home->startloading();
    // A second start must leave one rotation on the circle, not add another.
    home->startloading();
    const auto spinner = home->loadingView();
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_EQ(root->subviews().back(), spinner);
    EXPECT_FALSE(home->isEditing());
    const auto circle = spinner->animationLayer();
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->superview(), spinner);
    EXPECT_EQ(circle->animationKeys(), std::vector<std::string>{LoadingView::kRotationKey});

    home->endLoading();
    // endLoading does not set hidden itself; stopping the spinner hides it, detaches the circle
    // and removes its rotation.
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_EQ(circle->superview(), nullptr);
    EXPECT_TRUE(circle->animationKeys().empty());
    home->endLoading();  // stopping a stopped spinner does nothing
    EXPECT_TRUE(spinner->isHidden());
}

TEST_F(TNBaseViewControllerTest, SpinnerRestartsWithTheSameCircle) {
    const auto spinner = std::make_shared<LoadingView>(sys::Rect{0, 0, 320, 504});
    spinner->startAnimating();
    const auto circle = spinner->animationLayer();
    // The 20-point circle is centred across the 320-point width: (320 - 20) / 2 = 150.
    EXPECT_EQ(circle->frame(), (sys::Rect{150, 244, 20, 20}));
    const auto firstTurn = circle->animationForKey(LoadingView::kRotationKey);
    spinner->stopAnimating();
    spinner->startAnimating();
    EXPECT_EQ(spinner->animationLayer(), circle);
    EXPECT_EQ(circle->superview(), spinner);
    const auto secondTurn = circle->animationForKey(LoadingView::kRotationKey);
    ASSERT_NE(secondTurn, nullptr);
    // Stopping removed the first animation, so a restart has to add a new one to the same circle.
    EXPECT_NE(secondTurn, firstTurn);
}

TEST_F(TNBaseViewControllerTest, MemoryWarningEmptiesTheImageCacheMemoryOnly) {
    show();
    auto& cache = sys::ImageCache::shared();
    cache.storeImage(sys::Image::blank({2, 2}), "http://127.0.0.1/a.png");
    sys::Application::shared().receiveMemoryWarning();
    EXPECT_EQ(cache.imageFromMemoryCache("http://127.0.0.1/a.png"), nullptr);
    EXPECT_TRUE(cache.diskImageExists("http://127.0.0.1/a.png"));
}

TEST_F(TNBaseViewControllerTest, AlertAnswerReachesTheBlock) {
    show();
    // Index 0 is the cancel button and 1 the other. The answer starts empty on each pass, so a
    // value left from the first cannot satisfy the second.
    for (const std::int64_t pressed : {0, 1}) {
        std::optional<std::int64_t> answer;
        home->showAlertViewWithTitle(
            "标题", "内容", "取消", [&](std::int64_t index) { answer = index; }, "确定");
        const auto alerts = sys::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->buttonTitleAtIndex(pressed), pressed == 0 ? "取消" : "确定");
        alerts[0]->pressButtonAtIndex(pressed);
        EXPECT_EQ(answer, pressed);
    }
    // No block and no second button: pressing cancel must still work, as clickedButtonAtIndex
    // skips an empty block.
    home->showAlertViewWithTitle("标题", "", "取消", nullptr, std::nullopt);
    EXPECT_TRUE(sys::AlertView::visibleAlerts().front()->pressButtonAtIndex(0));
}

TEST_F(TNBaseViewControllerTest, DestroyedScreenStopsListening) {
    auto listener = std::make_shared<ListeningScreen>();
    listener->view();
    auto& center = sys::NotificationCenter::defaultCenter();
    center.post("PING");
    EXPECT_EQ(listener->pings, 1);
    // Drops the last reference, so the destructor runs here and takes the observer out before the
    // second post.
    listener.reset();
    center.post("PING");  // would reach a destroyed screen
    EXPECT_EQ(center.observerCount("PING"), 0u);
}

}  // namespace
