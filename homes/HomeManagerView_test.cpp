#include "homes/HomeManagerView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/UserCenter.h"
#include "chat/LianxuPushManger.h"
#include "homes/GoddessManagerView.h"
#include "homes/HomeTabRootVC.h"
#include "homes/MensManagerView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationBar.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Window.h"
#include "shell/drapolixAppDelegate.h"
#include "summon/CallManager.h"
#include "testing/SandboxTest.h"
#include "ui/TNBaseViewController.h"

namespace {

class TabTestRankVC : public TNBaseViewController {};
class TabTestRootVC : public HomeTabRootVC<TNBaseViewController> {};
class TabTestRoomVC : public TNBaseViewController {};

// A bar whose tabs 1 and 2 are screens of this test and whose tab 3 names no class.
class TestBar : public HomeManagerView {
public:
    std::vector<std::string> subViewControllerNames() const override {
        return {"HomeOfMensVC", "TabTestRankVC", "TabTestRoomVC", "TabTestMissingVC"};
    }
};

const bool registered =
    (sys::ClassRegistry::registerClass<TabTestRankVC>("TabTestRankVC", "TNBaseViewController"),
     sys::ClassRegistry::registerClass<TabTestRoomVC>("TabTestRoomVC", "TNBaseViewController"));

class HomeManagerViewTest : public testing::SandboxTest {
protected:
    void TearDown() override {
        sys::DispatchQueue::global().waitUntilIdle();
        SandboxTest::TearDown();
    }

    // Starts the app with a signed-in user of that gender.
    void launch(std::int64_t gender) {
        auto user = std::make_shared<UserInfo>();
        user->setUserID("42");
        user->setGender(gender);
        UserCenter::sharedInstance().saveCurrentUser(user);
        sys::Application::shared().setCurrentUserNotificationSettingsForTesting({7, {}});
        delegate = std::make_shared<drapolixAppDelegate>();
        sys::Application::shared().launch(delegate);
        loop().runUntilIdle();
    }

    std::shared_ptr<sys::NavigationController> navigator() const {
        return delegate->rootNavigatorController();
    }

    std::vector<std::string> stack() const {
        std::vector<std::string> names;
        for (const auto& screen : navigator()->viewControllers()) {
            names.push_back(screen->className());
        }
        return names;
    }

    static std::vector<std::string> icons(const HomeManagerView& bar) {
        std::vector<std::string> names;
        for (const auto& item : bar.itemArray()) names.push_back(item->backgroundImage()->name());
        return names;
    }

    std::shared_ptr<drapolixAppDelegate> delegate;
    std::shared_ptr<TestBar> bar = std::make_shared<TestBar>();
};

using Stack = std::vector<std::string>;
const std::vector<std::string> kAllNormal{"icon_home", "icon_rank", "icon_dressroom",
                                          "icon_message"};

TEST_F(HomeManagerViewTest, TabsPopBackToTheirScreenOrPushANewOne) {
    ASSERT_TRUE(registered);
    launch(1);
    struct Step {
        std::int64_t tab;
        Stack after;
        const char* selectedIcon;  // the icon of the tab shown as selected afterwards
    };
    const Step steps[] = {
        {1, {"HomeOfMensVC", "TabTestRankVC"}, "icon_rank_h"},
        {2, {"HomeOfMensVC", "TabTestRankVC", "TabTestRoomVC"}, "icon_dressroom_h"},
        {1, {"HomeOfMensVC", "TabTestRankVC"}, "icon_rank_h"},
        {1, {"HomeOfMensVC", "TabTestRankVC"}, "icon_rank_h"},
        {3, {"HomeOfMensVC", "TabTestRankVC"}, "icon_rank_h"},
        {4, {"HomeOfMensVC", "TabTestRankVC"}, "icon_rank_h"},
        {-1, {"HomeOfMensVC", "TabTestRankVC"}, "icon_rank_h"},
        {0, {"HomeOfMensVC"}, "icon_home_h"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tab);
        bar->pushControllerToIndex(step.tab);
        EXPECT_EQ(stack(), step.after);
        const auto shown = icons(*bar);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), step.selectedIcon), 1);
    }
}

TEST_F(HomeManagerViewTest, TabRootsShowNoBackButtonAndStayOnARightSwipe) {
    for (const std::int64_t gender : {1, 0}) {
        SCOPED_TRACE(gender);
        TearDown();
        SetUp();
        launch(gender);
        const auto roleBar = HomeManagerView::forCurrentRole();
        ASSERT_TRUE(roleBar);
        for (std::int64_t tab = 1; tab <= 3; ++tab) {
            roleBar->pushControllerToIndex(tab);
            loop().runUntilIdle();
            const auto top =
                std::dynamic_pointer_cast<TNBaseViewController>(navigator()->topViewController());
            ASSERT_TRUE(top);
            SCOPED_TRACE(top->className());
            EXPECT_FALSE(navigator()->navigationBar()->backButton());
            EXPECT_FALSE(top->enableRightSwipe());
        }
    }
}

TEST_F(HomeManagerViewTest, TabOverAnotherScreenPopsItAway) {
    launch(1);
    bar->pushControllerToIndex(1);
    navigator()->pushViewController(std::make_shared<sys::ViewController>(), false);
    bar->pushControllerToIndex(1);
    EXPECT_EQ(stack(), (Stack{"HomeOfMensVC", "TabTestRankVC"}));

    // A home class that is not on the stack pops to the root, whatever the root is.
    delegate->showUserGuide();
    bar->pushControllerToIndex(2);
    EXPECT_EQ(stack(), (Stack{"LoginVC", "TabTestRoomVC"}));
    bar->pushControllerToIndex(0);
    EXPECT_EQ(stack(), (Stack{"LoginVC"}));
}

TEST_F(HomeManagerViewTest, TheDotClearsOnlyWhenItsTabIsSelected) {
    launch(1);
    const auto& dot = bar->redCircle();
    EXPECT_TRUE(dot->isHidden());

    bar->showNewMessageAtIndex(2);
    const sys::Point tab2 = bar->itemArray()[2]->center();
    EXPECT_FALSE(dot->isHidden());
    EXPECT_EQ(dot->center(), (sys::Point{tab2.x + 15, tab2.y - 10}));
    bar->pushControllerToIndex(1);
    EXPECT_FALSE(dot->isHidden());
    bar->pushControllerToIndex(2);
    EXPECT_TRUE(dot->isHidden());
    EXPECT_EQ(dot->tag(), HomeManagerView::kClearedDotTag);

    // Marked while its screen is on top: the dot stays until the tab is selected again.
    bar->showNewMessageAtIndex(2);
    bar->pushControllerToIndex(2);
    EXPECT_FALSE(dot->isHidden());

    bar->showNewMessageAtIndex(1);
    bar->showNewMessageAtIndex(3);
    bar->showNewMessageAtIndex(4);
    const sys::Point tab3 = bar->itemArray()[3]->center();
    EXPECT_EQ(dot->tag(), 3) << "one dot: marking another tab moves it";
    EXPECT_EQ(dot->center(), (sys::Point{tab3.x + 15, tab3.y - 10}));
}

TEST_F(HomeManagerViewTest, IconRefreshOutOfRangeShowsAllNormal) {
    bar->refreshIconAtIndex(2);
    bar->refreshIconAtIndex(7);
    EXPECT_EQ(icons(*bar), kAllNormal);
}

TEST_F(HomeManagerViewTest, TappingATabButtonSwitchesTabs) {
    launch(1);
    bar->itemArray()[2]->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_EQ(stack(), (Stack{"HomeOfMensVC", "TabTestRoomVC"}));
}

TEST_F(HomeManagerViewTest, TheMessageTabShowsTheUnreadCountAndOpensWithIt) {
    launch(1);
    const auto mens = MensManagerView::sharedInstance();
    struct Case {
        std::int64_t count;
        bool countShown;
        std::string text;
    };
    for (const Case& c : {Case{1, true, "1"}, Case{120, true, "120"}, Case{0, false, "120"},
                          Case{-1, false, "120"}}) {
        mens->refreshNewNum(c.count);
        EXPECT_EQ(mens->newMsgNum(), c.count);
        EXPECT_EQ(mens->msgButton()->isHidden(), !c.countShown) << c.count;
        EXPECT_EQ(mens->itemArray()[HomeTabIndexMessage]->isHidden(), c.countShown) << c.count;
        EXPECT_EQ(mens->msgCountLabel()->text(), c.text) << "the text stays when hidden";
    }
    mens->refreshNewNum(5);
    mens->msgButton()->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_EQ(stack().back(), "MensMessageListVC");
}

TEST_F(HomeManagerViewTest, SignedOutTheMensBarClearsTheBadgeOnAnUnreadChange) {
    launch(1);
    const auto mens = MensManagerView::sharedInstance();
    mens->refreshNewNum(3);
    UserCenter::sharedInstance().logout();
    // Signing out cleared the badge already; something set it again since.
    sys::Application::shared().setApplicationIconBadgeNumber(4);
    sys::NotificationCenter::defaultCenter().post(NOTI_UNREADMESSAGECHANGE);
    loop().runUntilIdle();
    EXPECT_EQ(sys::Application::shared().applicationIconBadgeNumber(), -1);
    EXPECT_EQ(mens->newMsgNum(), 3) << "the bar keeps the count it showed";
    EXPECT_FALSE(mens->msgButton()->isHidden());
}

// Signed in, the icon shows the bar's count whatever it showed before: the badge a logout
// cleared to -1 and a stale one both give way to 0 when nothing is unread.
TEST_F(HomeManagerViewTest, SignedInTheBadgeIsTheUnreadCount) {
    launch(1);
    const auto mens = MensManagerView::sharedInstance();
    for (const char* notification : {NOTI_UNREADMESSAGECHANGE, NOTI_LIANXU_LOGINSUCCESS}) {
        for (const std::int64_t before : {-1, 4}) {
            SCOPED_TRACE(std::string(notification) + " over " + std::to_string(before));
            mens->refreshNewNum(7);
            sys::Application::shared().setApplicationIconBadgeNumber(before);
            sys::NotificationCenter::defaultCenter().post(notification);
            loop().runUntilIdle();
            EXPECT_EQ(mens->newMsgNum(), 0);
            EXPECT_EQ(sys::Application::shared().applicationIconBadgeNumber(), 0);
        }
    }
}

TEST_F(HomeManagerViewTest, NewFittingRoomItemMarksTheMensBarOnTheNextTurn) {
    const auto mens = MensManagerView::sharedInstance();
    sys::NotificationCenter::defaultCenter().post(NOTI_DRESSROOM_NEW);
    EXPECT_TRUE(mens->redCircle()->isHidden()) << "nothing touched within the post";
    loop().runUntilIdle();
    EXPECT_FALSE(mens->redCircle()->isHidden());
    EXPECT_EQ(mens->redCircle()->tag(), HomeTabIndexDressRoom);
}

TEST_F(HomeManagerViewTest, TheMensBarCarriesTheSummonButtonInItsMiddle) {
    const auto mens = MensManagerView::sharedInstance();
    ASSERT_TRUE(mens->callManager());
    const auto button = mens->callManager()->currentCallView();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->superview(), mens);
    EXPECT_EQ(button->center(), (sys::Point{160, HomeManagerView::kBarHeight / 2}));
    EXPECT_EQ(button->frame().size, (sys::Size{48, 48}));
}

TEST_F(HomeManagerViewTest, RoleBarsAreSingletonsWhoseHomeTabPopsToTheHome) {
    struct Case {
        std::int64_t gender;
        const char* home;
    };
    for (const Case& c : {Case{1, "HomeOfMensVC"}, Case{0, "GoddessHomeVC"}}) {
        SCOPED_TRACE(c.home);
        TearDown();
        SetUp();
        launch(c.gender);
        const auto roleBar = delegate->managerView();
        EXPECT_EQ(roleBar, c.gender == 1 ? std::static_pointer_cast<HomeManagerView>(
                                               MensManagerView::sharedInstance())
                                         : GoddessManagerView::sharedInstance());
        EXPECT_EQ(roleBar->subViewControllerNames().front(), c.home);

        navigator()->pushViewController(std::make_shared<sys::ViewController>(), false);
        roleBar->pushControllerToIndex(HomeTabIndexHome);
        EXPECT_EQ(stack(), (Stack{c.home}));
    }
}

TEST_F(HomeManagerViewTest, TheHomeShowsItsBarOnlyWhileOnTop) {
    for (const std::int64_t gender : {1, 0}) {
        SCOPED_TRACE(gender);
        TearDown();
        SetUp();
        launch(gender);
        const auto roleBar = delegate->managerView();
        ASSERT_TRUE(roleBar->isVisibleInHierarchy());

        navigator()->pushViewController(std::make_shared<sys::ViewController>(), true);
        EXPECT_TRUE(roleBar->isHidden()) << "hidden as soon as the home starts to go";
        clock().advance(sys::ViewController::kTransitionDuration);
        navigator()->popViewControllerAnimated(true);
        EXPECT_FALSE(roleBar->isHidden()) << "shown as soon as the home starts to return";
    }
}

TEST_F(HomeManagerViewTest, ALogoutOnATabScreenHidesTheBarThatShowed) {
    for (const std::int64_t gender : {1, 0}) {
        SCOPED_TRACE(gender);
        TearDown();
        SetUp();
        launch(gender);
        const auto roleBar = delegate->managerView();
        const auto tab = std::make_shared<TabTestRootVC>();
        navigator()->pushViewController(tab, false);
        loop().runUntilIdle();
        ASSERT_TRUE(roleBar->isVisibleInHierarchy());

        UserCenter::sharedInstance().logout();
        loop().runUntilIdle();
        ASSERT_EQ(stack(), (Stack{"LoginVC"}));
        EXPECT_FALSE(roleBar->isVisibleInHierarchy()) << "no role bar over the login screen";
    }
}

}  // namespace
