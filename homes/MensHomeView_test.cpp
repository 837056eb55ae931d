/*
 * Drives the man's side panel inside a real HomeOfMensVC, with the service's replies scripted by
 * each test. Most tests start with openPanel, which makes the home the root of the navigator and
 * slides the panel in, then tap zones, call the table methods directly or release held replies.
 * The results are read from the panel's labels, the screen on top of the stack and the requests
 * the service recorded. The stack, the loop and the clock come from HomesTest, so animations and
 * pushes only move on when a test advances them.
 */
#include "homes/MensHomeView.h"

#include <gtest/gtest.h>

#include "account/AboutUsVC.h"
#include "account/ConfigVC.h"
#include "account/PersonalInfoModificationVC.h"
#include "account/SessionCases.h"
#include "homes/HomeOfMensVC.h"
#include "homes/HomesTest.h"
#include "homes/MensGoddessVC.h"
#include "homes/NormalUserProfileVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationItem.h"
#include "ui/QYIntroView.h"

namespace {

// Written with a leading slash, as the service files its requests, while
// MensHomeView::kCountersPath has none.
constexpr const char* kCounters = "/api/user/boy_info";

class MensHomeViewTest : public HomesTest {
protected:
    // A man's home as the root of the stack, its panel slid in.
    std::shared_ptr<MensHomeView> openPanel() {
        // A second call in the same test builds a fresh home and drops the fixture's hold on the
        // one before.
        home = sys::ViewController::make<HomeOfMensVC>();
        navigator->setViewControllers({home}, false);
        loop().runUntilIdle();
        home->showLeftView();
        clock().advance(1);
        settle();
        return home->mensHomeView();
    }

    // A strong reference: a test that wants the home gone must reset this as well as change the
    // stack.
    std::shared_ptr<HomeOfMensVC> home;
};

TEST_F(MensHomeViewTest, CountersFillTheHeaderAndAFailedLoadKeepsThem) {
    // The counters come as a number (3) and as strings ("60", "2"); both kinds must end up as
    // plain text in the labels.
    service.reply("GET", kCounters,
                  R"({"errCode":200,"data":{"buy_num":3,"info_num":"60","girl_num":"2"}})");
    const auto panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->buyLabel()->text(), "(3)\n购买记录");
    EXPECT_EQ(panel->infoLabel()->text(), "资料完成度60%");
    EXPECT_EQ(panel->clothesrackLabel()->text(), "(2)\n我的女神");
    EXPECT_EQ(service.requests("GET", kCounters).back().queryValue("token"),
              std::optional<std::string>(kToken));

    // A successful reply with empty data still rewrites the labels, so the 3 gives way to nothing
    // between the brackets. That differs from the failure below, which must not touch them.
    service.reply("GET", kCounters, R"({"errCode":200,"data":{}})");
    panel->requestData();
    settle();
    EXPECT_EQ(panel->buyLabel()->text(), "()\n购买记录") << "a missing counter shows empty";

    // The labels keep what the last good reply left, here the blanks of the empty data.
    service.reply("GET", kCounters, "down", 500, "text/plain");
    panel->requestData();
    settle();
    EXPECT_EQ(panel->buyLabel()->text(), "()\n购买记录") << "a failure changes nothing";
    EXPECT_EQ(panel->infoLabel()->text(), "资料完成度%");
}

// Counters answered after the session that asked ended never reach a panel still there: they
// would show the first man's figures to the next one.
TEST_F(MensHomeViewTest, CountersOfAnEndedSessionShowNowhere) {
    service.reply("GET", kCounters, R"({"errCode":200,"data":{"buy_num":1}})");
    const auto panel = openPanel();
    ASSERT_TRUE(panel);
    // Each case gets its own figure, 11, 12 and so on, so a number left by an earlier case or by
    // the first load's 1 can't pass for this one's reply.
    int late = 10;
    // The lambda signs in a second man for the cases that need one. `meanwhile` is what happens
    // while the reply is held, and `stands` tells whether that reply may still be shown.
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { signIn("1002", "周原", 1); })) {
        SCOPED_TRACE(c.name);
        signInMan();
        const std::string buys = std::to_string(++late);
        service.reply("GET", kCounters, R"({"errCode":200,"data":{"buy_num":)" + buys + "}}");
        // The hold must precede the request, and the loop must run until the service has it
        // waiting; otherwise the session could change before the request was sent or after its
        // answer had arrived.
        service.hold("GET", kCounters);
        panel->requestData();
        ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", kCounters) == 1; }));
        c.meanwhile();
        service.release("GET", kCounters);
        settle();
        // Comparing against `stands` checks both ways: the figure must appear when the session
        // lasted and must not when it ended.
        EXPECT_EQ(panel->buyLabel()->text() == "(" + buys + ")\n购买记录", c.stands);
    }
}

TEST_F(MensHomeViewTest, HeaderZonesOpenHisProfileAndHisGoddesses) {
    const auto panel = openPanel();
    ASSERT_TRUE(panel);
    // A view's centre is in its superview's coordinates, so the superview converts it; a null
    // target means the window's coordinates, which tapAt takes here.
    const sys::Point avatar =
        panel->headerIV()->superview()->convertPoint(panel->headerIV()->center(), nullptr);
    tapAt(avatar);
    const auto profile = std::dynamic_pointer_cast<NormalUserProfileVC>(topAfterPush());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->uid(), kManID);

    // Back to the root and slid in again, the home must show the same panel, since the next tap
    // uses the pointer taken at the start.
    navigator->popToRootViewControllerAnimated(false);
    home->showLeftView();
    clock().advance(1);
    const auto counters = panel->clothesrackLabel();
    tapAt(counters->superview()->convertPoint(counters->center(), nullptr));
    const auto goddesses = std::dynamic_pointer_cast<MensGoddessVC>(topAfterPush());
    ASSERT_TRUE(goddesses);
    EXPECT_EQ(goddesses->uid(), kManID);
    EXPECT_EQ(goddesses->title(), "我的女神");
}

TEST_F(MensHomeViewTest, TheScreensThePanelOpensHaveADarkStatusBar) {
    auto& app = sys::Application::shared();
    const auto panel = openPanel();
    ASSERT_TRUE(panel);
    // The light style has to be in force first, or finding a dark one over the opened screens
    // would prove no change.
    ASSERT_EQ(app.statusBarStyle(), sys::StatusBarStyle::LightContent) << "over the dark panel";
    const auto tapLabel = [this](const std::shared_ptr<sys::Label>& label) {
        tapAt(label->superview()->convertPoint(label->center(), nullptr));
    };
    const std::vector<PanelScreen> cases{
        {"购买记录", [&] { tapLabel(panel->buyLabel()); }},
        {"我的女神", [&] { tapLabel(panel->clothesrackLabel()); }},
        {"设置",
         [&] {
             // Row 3 is selected through the delegate method, while the two counters go through
             // real taps in the header's zones.
             panel->didSelectRowAtIndexPath(*panel->tableView(), sys::IndexPath::forRow(3, 0));
         }},
    };
    expectDarkStatusBarOver(cases, home);
}

TEST_F(MensHomeViewTest, MenuRowsOpenAboutSettingsAndTheStorePage) {
    const auto panel = openPanel();
    ASSERT_TRUE(panel);
    auto& table = *panel->tableView();
    EXPECT_EQ(panel->numberOfRowsInSection(table, 0), 4);
    panel->didSelectRowAtIndexPath(table, sys::IndexPath::forRow(1, 0));
    EXPECT_TRUE(std::dynamic_pointer_cast<AboutUsVC>(topAfterPush()));
    // Called while the about screen is still on top: the row is selected directly, so the panel
    // needn't be uncovered first.
    panel->didSelectRowAtIndexPath(table, sys::IndexPath::forRow(3, 0));
    EXPECT_TRUE(std::dynamic_pointer_cast<ConfigVC>(topAfterPush()));
    // The application object is shared, so the test counts the links opened from here on instead
    // of expecting a total of one.
    const std::size_t opened = sys::Application::shared().openedURLs().size();
    panel->didSelectRowAtIndexPath(table, sys::IndexPath::forRow(2, 0));
    EXPECT_EQ(sys::Application::shared().openedURLs().size(), opened + 1);
}

TEST_F(MensHomeViewTest, EachMenuRowWearsItsIcon) {
    const auto panel = openPanel();
    ASSERT_TRUE(panel);
    auto& table = *panel->tableView();
    const auto iconOf = [&](std::int64_t row) {
        const auto cell = panel->cellForRowAtIndexPath(table, sys::IndexPath::forRow(row, 0));
        const auto icon = cell->contentView()->findFirst<sys::ImageView>();
        // A row without an icon yields an empty string, so it shows up as a mismatch in the list
        // below instead of a null dereference.
        return icon && icon->image() ? icon->image()->name() : std::string();
    };
    const std::vector<std::string> icons = {iconOf(0), iconOf(1), iconOf(2), iconOf(3)};
    // The icon names don't tell what a row opens: row 1, about, wears "item_tool_config" and row
    // 3, settings, "item_tool_app".
    EXPECT_EQ(icons, (std::vector<std::string>{"item_tool_people", "item_tool_config",
                                               "item_tool_perfect", "item_tool_app"}));
}

TEST_F(MensHomeViewTest, ExitSignsOutAndPopsToTheRoot) {
    const auto panel = openPanel();
    ASSERT_TRUE(panel);
    // Puts a second screen on the stack so that the pop to the root has something to remove.
    navigator->pushViewController(sys::ViewController::make<ConfigVC>(), false);
    ASSERT_EQ(navigator->viewControllers().size(), 2u);
    panel->exitButton()->sendActions(sys::ControlEvent::TouchUpInside);
    clock().advance(1);
    loop().runUntilIdle();
    EXPECT_FALSE(UserCenter::hasLogin());
    EXPECT_EQ(navigator->viewControllers(), std::vector<std::shared_ptr<sys::ViewController>>{home})
        << "popped to the root";
}

TEST_F(MensHomeViewTest, ThePanelLeavesTheWindowWithItsHome) {
    // Only a weak pointer is kept; the shared one openPanel returns dies with this statement, so
    // the test itself doesn't keep the panel alive.
    const std::weak_ptr<MensHomeView> panel = openPanel();
    ASSERT_FALSE(panel.expired());
    // The panel is a subview of the window, not of the home's view, so it doesn't vanish with that
    // view and has to be taken off separately.
    EXPECT_EQ(panel.lock()->superview(), window());
    const std::size_t before = service.requests("GET", kCounters).size();

    // Both references have to go, the fixture's here and the navigator's in the next line, before
    // the home can be destroyed.
    home.reset();
    navigator->setViewControllers({sys::ViewController::make<ConfigVC>()}, false);
    clock().advance(1);
    loop().runUntilIdle();
    EXPECT_TRUE(panel.expired()) << "off the window";
    // An observer that outlived the panel would answer this notification with another counters
    // request, which the count taken before would reveal.
    sys::NotificationCenter::defaultCenter().post(kUserInfoUpdateNotification);
    settle();
    EXPECT_EQ(service.requests("GET", kCounters).size(), before)
        << "the gone panel's observer stays quiet";
}

TEST_F(MensHomeViewTest, TheSummonIntroShowsOnTheFirstHomeOnly) {
    const auto countIntros = [&] {
        int intros = 0;
        // The intro is looked for among the window's direct subviews, so it is counted whichever
        // home put it there.
        for (const auto& view : window()->subviews()) {
            if (std::dynamic_pointer_cast<QYIntroView>(view)) ++intros;
        }
        return intros;
    };
    openPanel();
    EXPECT_EQ(countIntros(), 1);
    // The first intro is still on the window, so a count of 1 means the second home added none.
    openPanel();
    EXPECT_EQ(countIntros(), 1) << "once on the device";
}

TEST_F(MensHomeViewTest, TheBarButtonOpensThePanelAndItFadesWithItsHome) {
    // Builds the home by hand because openPanel calls showLeftView itself, and here the bar button
    // has to do it.
    home = sys::ViewController::make<HomeOfMensVC>();
    navigator->setViewControllers({home}, false);
    loop().runUntilIdle();
    const auto& buttons = home->navigationItem()->leftBarButtonItems();
    ASSERT_FALSE(buttons.empty());
    // The panel's button is the last of the left bar items, wrapped as the item's custom view.
    const auto button = std::dynamic_pointer_cast<sys::Button>(buttons.back()->customView());
    ASSERT_TRUE(button);
    button->sendActions(sys::ControlEvent::TouchUpInside);
    clock().advance(1);
    loop().runUntilIdle();
    ASSERT_TRUE(home->mensHomeView());
    EXPECT_TRUE(home->mensHomeView()->show());

    navigator->pushViewController(sys::ViewController::make<ConfigVC>(), false);
    clock().advance(1);
    loop().runUntilIdle();
    // The panel lies on the window and would cover the pushed screen, so it turns transparent
    // while its home is covered and returns to 1 after the pop.
    EXPECT_EQ(home->mensHomeView()->alpha(), 0);
    navigator->popViewControllerAnimated(false);
    clock().advance(1);
    loop().runUntilIdle();
    EXPECT_EQ(home->mensHomeView()->alpha(), 1);
}

}  // namespace
