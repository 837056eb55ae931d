#include "platform/uikit/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "testing/SandboxTest.h"

namespace {

using sys::ViewController;

// Writes its appearance callbacks, by name, into a log shared with the other screens.
class Logged : public ViewController {
public:
    Logged(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void viewWillAppear(bool) override { log_.push_back(name_ + " willAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + " didAppear"); }
    void viewWillDisappear(bool) override {
        log_.push_back(name_ + " willDisappear");
        if (onWillDisappear) onWillDisappear();
    }
    void viewDidDisappear(bool) override { log_.push_back(name_ + " didDisappear"); }

    std::function<void()> onWillDisappear;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

using WindowTest = testing::SandboxTest;

TEST_F(WindowTest, StartingOverLeavesTheNewRootAloneOnTheWindow) {
    const auto window = std::make_shared<sys::Window>();
    window->makeKeyAndVisible();
    std::vector<std::string> log;
    const auto home = ViewController::make<Logged>("home", log);
    const auto grab = ViewController::make<Logged>("grab", log);
    const auto picker = ViewController::make<Logged>("picker", log);
    window->setRootViewController(home);
    // Each over the one below, which stays on screen; the last still sliding in.
    grab->setModalPresentationStyle(sys::ModalPresentationStyle::OverCurrentContext);
    picker->setModalPresentationStyle(sys::ModalPresentationStyle::OverCurrentContext);
    home->presentViewController(grab, false);
    grab->presentViewController(picker, true);
    // A bar on the window that a disappearing screen shows again, as a tab bar's owner does.
    const auto bar = std::make_shared<sys::View>(sys::Rect{0, 500, 320, 68});
    bar->setHidden(true);
    window->addSubview(bar);
    grab->onWillDisappear = [bar] { bar->setHidden(false); };
    const auto shown = std::make_shared<sys::AlertView>("", "shown", sys::AlertButton{"OK", {}});
    shown->show();
    bool stackedPressed = false;
    const auto stacked = std::make_shared<sys::AlertView>(
        "", "stacked", sys::AlertButton{"OK", [&] { stackedPressed = true; }});
    stacked->show();
    ASSERT_EQ(sys::AlertView::visibleAlerts().size(), 2u);
    log.clear();

    const auto login = ViewController::make<Logged>("login", log);
    window->startOverWithRootViewController(login);

    // The presentation in flight ends first.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "picker didAppear", "picker willDisappear", "grab willDisappear",
                       "home willDisappear", "picker didDisappear", "grab didDisappear",
                       "home didDisappear", "login willAppear", "login didAppear"}));
    EXPECT_EQ(window->rootViewController(), login);
    EXPECT_EQ(window->subviews(), std::vector<sys::ViewPtr>{login->view()});
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_EQ(grab->presentingViewController(), nullptr);
    EXPECT_FALSE(shown->pressButtonAtIndex(0)) << "a removed alert takes no press";
    EXPECT_FALSE(stacked->pressButtonAtIndex(0));

    clock().advance(5);
    loop().runUntilIdle();
    EXPECT_TRUE(sys::AlertView::visibleAlerts().empty());
    EXPECT_EQ(window->subviews(), std::vector<sys::ViewPtr>{login->view()});
    EXPECT_FALSE(stackedPressed);
}

// A finger that went down on the old session's views before the window started over and is
// lifted after acts on nothing: its touch is cancelled with the views it touched.
TEST_F(WindowTest, StartingOverCancelsAFingerStillDown) {
    const auto window = std::make_shared<sys::Window>();
    window->makeKeyAndVisible();
    window->setRootViewController(ViewController::make<ViewController>());
    bool tapped = false;
    const auto panel = std::make_shared<sys::View>(sys::Rect{100, 300, 120, 44});
    auto tap = std::make_shared<sys::TapGestureRecognizer>();
    tap->addTarget(panel, [&](sys::GestureRecognizer&) { tapped = true; });
    panel->addGestureRecognizer(tap);
    window->addSubview(panel);
    auto& events = sys::EventDispatch::sharedInstance();
    ASSERT_EQ(events.touchDown(window, {160, 322}), panel);

    window->startOverWithRootViewController(ViewController::make<ViewController>());
    events.touchUp({160, 322});

    EXPECT_FALSE(tapped);
}

// Only screens on screen are told: a screen covered by a full-screen presentation has already
// disappeared, and a window that starts out empty takes its first root as it always does.
TEST_F(WindowTest, StartingOverTellsOnlyTheScreensOnScreen) {
    const auto window = std::make_shared<sys::Window>();
    window->makeKeyAndVisible();
    std::vector<std::string> log;
    const auto first = ViewController::make<Logged>("first", log);
    window->startOverWithRootViewController(first);
    const auto cover = ViewController::make<Logged>("cover", log);
    first->presentViewController(cover, false);
    EXPECT_EQ(log, (std::vector<std::string>{"first willAppear", "first didAppear",
                                             "first willDisappear", "cover willAppear",
                                             "first didDisappear", "cover didAppear"}));
    log.clear();

    window->startOverWithRootViewController(ViewController::make<Logged>("next", log));

    EXPECT_EQ(log, (std::vector<std::string>{"cover willDisappear", "cover didDisappear",
                                             "next willAppear", "next didAppear"}));
    EXPECT_EQ(window->subviews().size(), 1U);
}

}  // namespace
