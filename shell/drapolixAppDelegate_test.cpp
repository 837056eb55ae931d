/*
 * Launches the whole application delegate against a loopback HTTP service and checks what reaches
 * the window, the stored defaults and the platform singletons. A test usually puts a user on disk,
 * launches, then advances a clock by hand and drains the main loop, because the invitation, the
 * promotion, the animations and the logout hint are all timed. The user has to be stored before
 * the launch, which picks the first screen from it; a logout or a new sign-in afterwards exercises
 * the change of screens. Tests that care about order within the launch start the application
 * themselves, since the shared launch helper also runs the loop. A second fixture begins with
 * notifications not allowed, so that the first invitation must fetch its text and ask.
 */
#include "shell/drapolixAppDelegate.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "account/LoginVC.h"
#include "account/PhoneLoginVC.h"
#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "chat/AwardSendReporter.h"
#include "chat/ChatPermission.h"
#include "chat/FastReplyView.h"
#include "chat/LianxuPushManger.h"
#include "feeds/EssenceListVC.h"
#include "feeds/SceneListVC.h"
#include "goods/catalogue/GoodsFilterDisplayView.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsSelectView.h"
#include "goods/detail/GoodsShoppingCartOfChat.h"
#include "homes/ChatToolsOfGoddessView.h"
#include "homes/GoddessHomeVC.h"
#include "homes/GoddessHomeView.h"
#include "homes/GoddessManagerView.h"
#include "homes/HomeOfMensVC.h"
#include "homes/MensHomeView.h"
#include "homes/MensManagerView.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/Analytics.h"
#include "platform/kits/HotPatchService.h"
#include "platform/kits/PushService.h"
#include "platform/kits/ShareKit.h"
#include "platform/kits/TradeKit.h"
#include "platform/kits/im/IMClient.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageCache.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"
#include "rewards/CoinAnimationView.h"
#include "rewards/QYPayManager.h"
#include "rewards/ShareOfPointView.h"
#include "rewards/ShareView.h"
#include "shell/AppKeys.h"
#include "shell/HttpRequestEngine.h"
#include "shell/PushManager.h"
#include "shell/QYLaunchUrlView.h"
#include "shell/TNDataWrapper.h"
#include "summon/CallView.h"
#include "summon/GoddessActionVC.h"
#include "summon/MensDemandView.h"
#include "testing/FakeService.h"
#include "testing/FileReplacements.h"
#include "testing/LoopbackSocket.h"
#include "testing/SandboxTest.h"
#include "ui/QYAlertView.h"
#include "ui/QYIntroView.h"
#include "ui/TNActionSheet.h"
#include "ui/TNButtonItem.h"
#include "ui/TNListReplyCache.h"

namespace {

// The mask is expected on both registration roads, in the settings request of newer systems and in
// the type mask of older ones, so the two must ask for the same set.
constexpr unsigned kAllTypes = 7;
// Answered to a signed-in user's request, this body ends the session: the tests that use it then
// find nobody logged in and the login screen as the root.
constexpr const char* kExpired = R"({"errCode":1,"errMsg":"登录已过期"})";

// Holds what the launch tests share: a service of their own, the delegate under test, and helpers
// that act as a stored user, a sign-in or a finger would. The helpers that look at the window go
// through the delegate member, so they need a launch first.
class StartUpTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        // The base set-up comes first, so the host and the notification settings given here are
        // the last word before a launch reads them.
        SandboxTest::SetUp();
        sys::Config::shared().setForTesting("api_host", service.baseUrl());
        // Notifications allowed unless a test says otherwise: the first invitation then only
        // records "first_push".
        app().setCurrentUserNotificationSettingsForTesting({kAllTypes, {}});
    }

    void TearDown() override {
        // The expired-file sweep of the start-up runs on the global queue.
        sys::DispatchQueue::global().waitUntilIdle();
        // The base goes last: a sweep still queued would otherwise work on cache files while the
        // base puts its state away, and could reach into the next test or the next row of a table.
        SandboxTest::TearDown();
    }

    static sys::Application& app() { return sys::Application::shared(); }
    static sys::UserDefaults& defaults() { return sys::UserDefaults::standard(); }

    // Leaves a signed-in user on disk, as a previous run would have, and forgets it in memory.
    static void storeUser(std::int64_t gender, const std::string& uid = "42") {
        // The stored user carries just an id, a token and a gender. Tests that need an IM password
        // build their user by hand instead.
        auto user = std::make_shared<UserInfo>();
        user->setUserID(uid);
        // The token follows from the id, so "42" gives "token-42"; the invitation test looks for
        // exactly that value in its request's query.
        user->setAccessToken("token-" + uid);
        user->setGender(gender);
        // A fatal failure here returns from this helper alone; the calling test goes on to its
        // next line.
        ASSERT_TRUE(UserCenter::sharedInstance().saveCurrentUser(user));
        // Dropping the copy in memory makes the launch read the user back from disk. Without this
        // step a broken reload would go unnoticed, as the user just saved would still be at hand.
        UserCenter::sharedInstance().resetForTesting();
    }

    // The login screen's road back to a role home.
    static void signIn(std::int64_t gender, const std::string& uid) {
        // Unlike the stored user, this one stays current in memory and no screen changes: the
        // caller still has to call the delegate's guide-finished method of the role to bring up a
        // home.
        auto user = std::make_shared<UserInfo>();
        user->setUserID(uid);
        user->setAccessToken("token-" + uid);
        user->setGender(gender);
        UserCenter::sharedInstance().saveCurrentUser(user);
    }

    // Returns with the loop drained, so work that the launch left for the first turn has run too.
    // Delayed steps have not: those wait for the clock to be advanced.
    std::shared_ptr<drapolixAppDelegate> launch() {
        delegate = std::make_shared<drapolixAppDelegate>();
        // A non-fatal check, because the fatal macros need a function returning void and this one
        // returns the delegate.
        EXPECT_TRUE(app().launch(delegate));
        loop().runUntilIdle();
        return delegate;
    }

    // Gives the bottom of the navigation stack, not the screen on top, so a pushed screen does not
    // change the answer. It is null when there is no navigator or its stack is empty.
    std::shared_ptr<sys::ViewController> rootScreen() const {
        const auto navigator = delegate->rootNavigatorController();
        if (!navigator || navigator->viewControllers().empty()) return nullptr;
        return navigator->viewControllers().front();
    }

    // The background icon each tab shows.
    static std::vector<std::string> tabIcons(const HomeManagerView& bar) {
        // A tab without a background image yields an empty name rather than being skipped, so
        // positions in the list stay those of the tabs.
        std::vector<std::string> names;
        for (const auto& item : bar.itemArray()) {
            const auto image = item->backgroundImage();
            names.push_back(image ? image->name() : "");
        }
        return names;
    }

    // Waits for every request to come back and for the run loop to settle.
    void settle() {
        // Two steps are needed: the network going quiet ends the transfers, and the drain after it
        // runs what their completions left on the main loop. The predicate looks at the engine's
        // whole manager, not at one request.
        ASSERT_TRUE(loop().runUntil(
            [] { return !HttpRequestEngine::sharedInstance().manager().isNetworkActive(); }));
        loop().runUntilIdle();
    }

    // A finger down and up at the view's centre, through the window's events.
    void tapOnWindow(const sys::ViewPtr& view) {
        ASSERT_TRUE(view) << "nothing to tap";
        // Converting to a null view gives window coordinates. The touch is then routed by what
        // lies at that point, so a view covering the target takes the tap, which is what the
        // callers want to find out.
        const sys::Point point = view->convertPoint(view->bounds().center(), nullptr);
        auto& events = sys::EventDispatch::sharedInstance();
        events.touchDown(delegate->window(), point);
        events.touchUp(point);
        loop().runUntilIdle();
    }

    // True only if the application is registered and exactly one settings request was made, for
    // all types and without categories. A second request, or a registration over the older road,
    // makes it false.
    bool registeredForNotifications() const {
        return app().isRegisteredForRemoteNotifications() &&
               app().userNotificationSettingsRequests() ==
                   std::vector<sys::UserNotificationSettings>{{kAllTypes, {}}};
    }

    // Belongs to the test object, so the set-up and tear-down called by hand between table rows do
    // not renew it: replies and recorded requests are not cleared there. Declared before the
    // delegate, it is also destroyed after it.
    testing::FakeService service;
    std::shared_ptr<drapolixAppDelegate> delegate;
};

TEST_F(StartUpTest, FirstScreenBarAndInvitationByStoredUser) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> gender;
        std::optional<bool> storedShake;
        const char* rootClass;
        const char* barClass;  // none: no bar
    };
    // An empty gender stores no user at all, which leads to the login screen without a bar. The
    // last row stores false for vibration, to show that the start-up leaves an existing choice
    // alone.
    const Case cases[] = {
        {"signed-in man", 1, std::nullopt, "HomeOfMensVC", "MensManagerView"},
        {"signed-in goddess", 0, std::nullopt, "GoddessHomeVC", "GoddessManagerView"},
        {"no user", std::nullopt, std::nullopt, "LoginVC", nullptr},
        {"vibration switched off", 1, false, "HomeOfMensVC", "MensManagerView"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp before the body, so each row first undoes the state
        // in force and then sets up anew. The last row's set-up is left for the framework's own
        // TearDown, which keeps the pairs balanced.
        TearDown();
        SetUp();
        if (c.gender) storeUser(*c.gender);
        if (c.storedShake) defaults().setBool(*c.storedShake, kConfigShakeKey);
        // The reference is taken before the launch and read after it, so posts made while
        // launching are counted.
        const int& active = count(kAppDidBecomeActiveNotification);

        launch();

        ASSERT_NE(rootScreen(), nullptr);
        EXPECT_EQ(rootScreen()->className(), c.rootClass);
        EXPECT_EQ(delegate->window()->rootViewController(), delegate->rootNavigatorController());
        EXPECT_TRUE(delegate->window()->isKeyWindow());
        EXPECT_EQ(active, 1) << "only the platform's activation posts at launch";
        // Cleared at launch; signed in, the bar's refresh on activation shows the unread count.
        EXPECT_EQ(app().applicationIconBadgeNumber(), c.barClass ? 0 : -1);
        EXPECT_FALSE(app().isStatusBarHidden());
        // Rows without a stored value read true, the value filled in at start-up; the row that
        // stored false must still read false.
        EXPECT_EQ(defaults().boolForKey(kConfigShakeKey), c.storedShake.value_or(true));
        EXPECT_TRUE(defaults().boolForKey(kConfigVoiceKey));
        EXPECT_EQ(sys::ImageCache::shared().maxMemoryCountLimit(), 100u);
        // The limits are written out rather than taken from the delegate's constants, so a changed
        // constant shows up here. 209715200 is 200 × 1024 × 1024 bytes.
        EXPECT_EQ(sys::ImageCache::shared().maxCacheSize(), 209715200u);
        EXPECT_EQ(delegate->recordAudio(), nullptr) << "the start-up sets no recorder";

        const auto bar = delegate->managerView();
        if (c.barClass) {
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->className(), c.barClass);
            EXPECT_EQ(bar->superview(), delegate->window());
            // The bar sits at the bottom edge of a 320 × 568 window: with its height of 57 the top
            // comes out at 568 - 57 = 511.
            EXPECT_EQ(bar->frame(), (sys::Rect{0, 568 - bar->managerViewHeight(), 320,
                                               bar->managerViewHeight()}));
            EXPECT_EQ(bar->managerViewHeight(), HomeManagerView::kBarHeight);
            EXPECT_TRUE(bar->isVisibleInHierarchy());
            EXPECT_EQ(tabIcons(*bar), (std::vector<std::string>{"icon_home_h", "icon_rank",
                                                                "icon_dressroom", "icon_message"}));
        } else {
            EXPECT_EQ(bar, nullptr);
            EXPECT_TRUE(delegate->window()->findAll<HomeManagerView>().empty());
        }

        // The two advances straddle the 3 s delay: at 2.99 s nothing may be recorded yet, at 3.01
        // s the first invitation has run if a home was installed.
        clock().advance(2.99);
        EXPECT_TRUE(defaults().objectForKey(kFirstPushKey).isNone());
        clock().advance(0.02);
        EXPECT_EQ(defaults().objectForKey(kFirstPushKey).isNone(), c.barClass == nullptr)
            << "the invitation runs 3 s after a role home is installed, never for the login";
        // Notifications already on: the first invitation neither asks nor registers.
        EXPECT_FALSE(app().isRegisteredForRemoteNotifications());
        // The configuration text is not fetched either, because the first invitation stops after
        // recording its key when notifications are already allowed.
        EXPECT_TRUE(app().userNotificationSettingsRequests().empty());
        EXPECT_TRUE(service.requests("GET", drapolixAppDelegate::kPushMessagePath).empty());
    }
}

TEST_F(StartUpTest, ActiveAndBackgroundArePostedOncePerChange) {
    launch();
    // Both counters are taken after the launch, so its own activation is not in them and they
    // start from 0.
    const int& active = count(kAppDidBecomeActiveNotification);
    const int& background = count(kAppEnterBackgroundNotification);

    // Calling the delegate directly plays a callback repeated without a change of state. One is
    // posted per change, so the pairs of calls below count once each.
    delegate->applicationDidBecomeActive(app());
    EXPECT_EQ(active, 0) << "already active since launch";
    delegate->applicationDidEnterBackground(app());
    delegate->applicationDidEnterBackground(app());
    EXPECT_EQ(background, 1);
    delegate->applicationDidBecomeActive(app());
    delegate->applicationDidBecomeActive(app());
    EXPECT_EQ(active, 1);
    // The same changes now come through the application. Each adds exactly one post, taking both
    // counters from 1 to 2, so the two entrances do not post twice for one change.
    app().enterBackground();
    app().becomeActive();
    EXPECT_EQ(background, 2);
    EXPECT_EQ(active, 2);
}

TEST_F(StartUpTest, LogoutShowsTheLoginScreenWithoutAVisibleBar) {
    storeUser(1);
    launch();
    const auto mensBar = delegate->managerView();
    // Holding the home keeps it alive after the window has dropped it, so its appearance state can
    // still be read at the end.
    const auto home = rootScreen();

    UserCenter::sharedInstance().logout();
    loop().runUntilIdle();

    ASSERT_NE(rootScreen(), nullptr);
    EXPECT_EQ(rootScreen()->className(), "LoginVC");
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->rootNavigatorController());
    EXPECT_EQ(home->appearanceState(), sys::AppearanceState::Disappeared);
    // The loop passes both when the bar has been taken off the window and when it is still there
    // but hidden; what counts is that no bar can be seen over the login screen.
    for (const auto& bar : delegate->window()->findAll<HomeManagerView>()) {
        EXPECT_FALSE(bar->isVisibleInHierarchy()) << bar->className();
    }
    EXPECT_EQ(delegate->managerView(), mensBar) << "the bar waits for the next role home";
}

TEST_F(StartUpTest, TheLoginScreenAfterAnExpiredLoginIsNotCoveredByASpinner) {
    storeUser(1);
    launch();
    // A tip may lie over a freshly loaded home. It is tapped away first, so that the spinner is
    // the one thing added over the screens when the login expires.
    if (const auto tip = delegate->window()->findFirst<QYIntroView>()) {
        sys::EventDispatch::sharedInstance().tap(tip);
        loop().runUntilIdle();
    }
    service.reply("GET", "/api/goods/advice", R"({"errCode":1,"errMsg":"登录已过期"})");
    // A screen covers the window while it waits; the engine calls neither of its blocks.
    const auto window = delegate->window();
    // Nothing in this test takes the spinner down. A screen would do so in its reply blocks, and
    // neither of those runs for an expired login, so the logout itself has to uncover the window.
    sys::ProgressHUD::showHUDAddedTo(window, true);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        "/api/goods/advice", HttpRequestEngine::kGet, 0, sys::Value(), nullptr,
        [](const auto&, const sys::Value&) { FAIL(); },
        [](const auto&, const sys::Error&) { FAIL(); });
    ASSERT_TRUE(loop().runUntil(
        [] { return !HttpRequestEngine::sharedInstance().manager().isNetworkActive(); }));
    loop().runUntilIdle();
    clock().advance(2);  // the logout follows the hint
    loop().runUntilIdle();
    ASSERT_FALSE(UserCenter::hasLogin());
    ASSERT_EQ(rootScreen()->className(), "LoginVC");
    const sys::ViewPtr login = rootScreen()->view();
    // Asks which view a touch at the middle of the login screen would reach; a spinner left over
    // the window would be the answer instead of the login view's own content.
    const sys::ViewPtr touched =
        window->hitTest(login->convertPoint(login->bounds().center(), nullptr));
    ASSERT_TRUE(touched);
    EXPECT_TRUE(touched->isDescendantOf(login.get()))
        << "a touch reaches the login screen, not " << touched->className();
}

TEST_F(StartUpTest, LogoutRemovesTheCachedListsOfTheUser) {
    storeUser(1);
    launch();
    const auto listFile = TNListReplyCache::pathForName("FeedScreen");
    TNListReplyCache::sharedInstance().store(listFile, sys::Value::dictionary({{"errCode", 200}}));
    // The store writes in the background, so the file is waited for. Loading it once here proves
    // that it existed; otherwise its absence after the logout would show nothing.
    TNListReplyCache::sharedInstance().waitUntilIdle();
    ASSERT_TRUE(TNListReplyCache::load(listFile));

    UserCenter::sharedInstance().logout();
    // The removal is awaited in the same way as the store, before looking at the disk.
    TNListReplyCache::sharedInstance().waitUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(listFile));
}

TEST_F(StartUpTest, LogoutEmptiesTheChatCartForWhoeverSignsInNext) {
    storeUser(0, "31");
    launch();
    auto man = std::make_shared<UserInfo>();
    man->setUserID("5");
    auto& cart = GoodsShoppingCartOfChat::sharedInstance();
    // Picks are made for a particular man, and the next goddess below prepares for the same one.
    // Picks surviving under his id would therefore reappear and give a count of 1 instead of 0.
    cart.preparePickingFor(man, {});
    auto goods = std::make_shared<GoodsItem>();
    goods->setGid("901");
    cart.saveGoods(goods);

    UserCenter::sharedInstance().logout();
    signIn(0, "32");
    cart.preparePickingFor(man, {});

    EXPECT_EQ(cart.goodsCountOfShoppingCart(), 0U) << "the picks of the goddess before";
}

TEST_F(StartUpTest, GoddessLoginAfterAMansLogoutSwapsTheBar) {
    storeUser(1);
    launch();
    const auto mensBar = delegate->managerView();
    UserCenter::sharedInstance().logout();
    // Taken after the logout, so the post made at launch is left out and the expected 1 comes from
    // installing the goddesses' home alone.
    const int& active = count(kAppDidBecomeActiveNotification);

    signIn(0, "77");
    // False marks a home installed after a sign-in rather than at launch. The activation is then
    // posted at once, as the platform will send none for an application that is already active.
    delegate->onGoddessGuideFinishedIsFirstStart(false);
    loop().runUntilIdle();

    EXPECT_EQ(rootScreen()->className(), "GoddessHomeVC");
    // The bar of the other role must leave the window altogether, not just be hidden, or two bars
    // would lie at the same place.
    EXPECT_EQ(mensBar->superview(), nullptr);
    const auto bar = delegate->managerView();
    EXPECT_EQ(bar, GoddessManagerView::sharedInstance());
    EXPECT_EQ(bar->superview(), delegate->window());
    EXPECT_EQ(bar->frame(), (sys::Rect{0, 511, 320, 57}));
    EXPECT_TRUE(bar->isVisibleInHierarchy());
    EXPECT_EQ(active, 1) << "posted at once for the user who has just signed in";
}

TEST_F(StartUpTest, SameRoleAgainKeepsItsBarWhereItIs) {
    storeUser(1);
    launch();
    const auto bar = delegate->managerView();
    // The odd position is a marker. A bar laid out afresh would return to y = 511, so finding it
    // still at 400 shows that the same role's bar was kept as it was.
    bar->setFrame({0, 400, 320, 57});
    UserCenter::sharedInstance().logout();

    signIn(1, "43");
    delegate->onUserGuideFinishedIsFirstStart(false);

    EXPECT_EQ(delegate->managerView(), bar);
    EXPECT_EQ(bar->frame(), (sys::Rect{0, 400, 320, 57})) << "not re-framed";
    // The last subview is the frontmost one. The new root is added to the window on the way, so
    // the kept bar has to be brought in front of it again.
    EXPECT_EQ(delegate->window()->subviews().back(), bar) << "in front of the new root";
    EXPECT_TRUE(bar->isVisibleInHierarchy());
}

// Another man signing in over a session that never logged out (a sign-in screen reached while
// signed in) starts the window over as a logout does: the share panel the man before left open
// leaves with his home, and a tap where its button lay shares nothing for the next man.
TEST_F(StartUpTest, ASignInStartsTheWindowOverAsALogoutDoes) {
    storeUser(1, "42");
    launch();
    // The tip is cleared so that the panel, and later the touch at its button, are not caught by
    // it.
    if (const auto tip = delegate->window()->findFirst<QYIntroView>()) {
        sys::EventDispatch::sharedInstance().tap(tip);
        loop().runUntilIdle();
    }
    const auto hisHome = rootScreen();
    std::vector<std::int64_t> shared;
    const auto panel = ShareView::create(sys::Screen::main().bounds(), nullptr,
                                         [&](std::int64_t type) { shared.push_back(type); });
    panel->shareViewShow(true, false);
    loop().runUntilIdle();
    const auto friends = panel->viewWithTag(ShareView::kWeChatFriendsTag);
    ASSERT_TRUE(friends && friends->window());
    // The point is worked out while the panel is still on the window. Once the window has started
    // over, the button has no place there to convert from.
    const sys::Point where = friends->convertPoint(friends->bounds().center(), nullptr);

    // This is a complete sign-in with no logout before it: user 43 replaces user 42 directly. The
    // delegate notices the change when the role home is installed next, and clears the window
    // then.
    UserCenter::sharedInstance().finishLogin(
        TNDataWrapper::dataWrapperWithObject(sys::Value::dictionary(
            {{"data", sys::Value::dictionary(
                          {{"uid", "43"}, {"token", "token-43"}, {"isFirst", "0"}, {"sex", 1}})}})),
        nullptr);
    delegate->onUserGuideFinishedIsFirstStart(false);
    loop().runUntilIdle();

    EXPECT_EQ(panel->window(), nullptr);
    EXPECT_EQ(hisHome->appearanceState(), sys::AppearanceState::Disappeared);
    EXPECT_EQ(rootScreen()->className(), "HomeOfMensVC");
    EXPECT_EQ(delegate->managerView()->superview(), delegate->window());
    auto& events = sys::EventDispatch::sharedInstance();
    // The touch is sent to the old place of the button, whatever lies there now. The panel's block
    // must not run, as it belongs to the man before.
    events.touchDown(delegate->window(), where);
    events.touchUp(where);
    loop().runUntilIdle();
    EXPECT_TRUE(shared.empty()) << "the man before's panel shared for the next man";
}

// A user who has just signed in opens the home's side panel: it slides in over the whole window,
// the tab bar too, so the middle tab under it opens nothing.
TEST_F(StartUpTest, AnOpenSidePanelCoversTheTabBarInBothRoles) {
    // No user is stored, so the start is the login screen. Each pass then logs out, signs in and
    // installs a home; for the second role this also leaves the first one's home and bar behind.
    launch();
    for (const std::int64_t gender : {1, 0}) {
        SCOPED_TRACE(gender);
        UserCenter::sharedInstance().logout();
        loop().runUntilIdle();
        signIn(gender, gender == 1 ? "43" : "77");
        if (gender == 1) {
            delegate->onUserGuideFinishedIsFirstStart(false);
        } else {
            delegate->onGoddessGuideFinishedIsFirstStart(false);
        }
        loop().runUntilIdle();
        const auto home = std::dynamic_pointer_cast<HomeVC>(rootScreen());
        ASSERT_TRUE(home);
        home->showLeftView();
        // One second of clock lets the slide finish before the panel's frame is compared with the
        // whole window.
        clock().advance(1);
        loop().runUntilIdle();
        const auto men = std::dynamic_pointer_cast<HomeOfMensVC>(home);
        const auto women = std::dynamic_pointer_cast<GoddessHomeVC>(home);
        // One of the two casts succeeds for the role at hand, and its view is the side panel. A
        // root of neither class leaves this null and stops the test at the assertion below.
        const sys::ViewPtr panel = men ? sys::ViewPtr(men->mensHomeView())
                                       : sys::ViewPtr(women ? women->goddessHomeView() : nullptr);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->frame(), delegate->window()->bounds());

        const auto bar = delegate->managerView();
        // The middle of the bar is where its central button lies: it would open the grab screen
        // for a goddess and the summon panel for a man.
        const sys::Point middle = bar->convertPoint(bar->bounds().center(), nullptr);
        // The hit is looked up first to say which view takes the touch; the real touch afterwards
        // shows that nothing opened from it, neither pushed, presented nor laid on the window.
        const auto hit = delegate->window()->hitTest(middle);
        EXPECT_TRUE(hit && hit->isDescendantOf(panel.get())) << "the panel takes the tap";
        auto& events = sys::EventDispatch::sharedInstance();
        events.touchDown(delegate->window(), middle);
        events.touchUp(middle);
        clock().advance(1);
        loop().runUntilIdle();
        const auto navigator = delegate->rootNavigatorController();
        EXPECT_EQ(navigator->viewControllers().size(), 1u);
        EXPECT_FALSE(navigator->presentedViewController()) << "no grab screen";
        EXPECT_FALSE(delegate->window()->findByText("按住 说出你想买的衣服")) << "no summon panel";
    }
}

TEST_F(StartUpTest, LaterInvitationsRegisterDirectly) {
    struct Case {
        const char* systemVersion;
        bool settingsRoad;  // system 8 and later
    };
    // The two versions lie on either side of 8: 9.3 must go through the settings request, 7.1
    // through the older call with a type mask.
    for (const Case& c : {Case{"9.3", true}, Case{"7.1", false}}) {
        SCOPED_TRACE(c.systemVersion);
        TearDown();
        SetUp();
        // The setting decides, whatever kernel the machine runs.
        sys::Config::shared().setForTesting("system_version", c.systemVersion);
        // The kernel's release starts with 6, which would mean the older road if it were read as
        // the system version; the configured version must win.
        app().adoptMachineIdentity({"6.1.0-18-amd64", "x86_64"});
        // With the key already there the run counts as a later one. Registering then happens
        // although this fixture has notifications allowed, since the settings are looked at on the
        // first run only.
        defaults().setBool(true, kFirstPushKey);
        storeUser(0);
        launch();

        clock().advance(3);

        EXPECT_EQ(registeredForNotifications(), c.settingsRoad);
        // The roads exclude each other: with settings the old mask stays 0, without them it is 7
        // and the settings request is missing, which makes the helper above answer false.
        EXPECT_EQ(app().requestedRemoteNotificationTypes(), c.settingsRoad ? 0u : kAllTypes);
        EXPECT_TRUE(service.requests("GET", drapolixAppDelegate::kPushMessagePath).empty());
    }
}

// A logout by an expired login clears the window of everything the session had open: the
// login screen is alone there, nothing of before shows later, and it takes the taps.
TEST_F(StartUpTest, AnExpiredLoginLeavesTheLoginScreenAloneOnTheWindow) {
    // Lays a panel on the window as the screen that owns it does, and slides it in.
    const auto panel = [this](auto view) {
        delegate->window()->addSubview(view);
        view->viewShow(true, true);
        return sys::ViewPtr(view);
    };
    // Does nothing when the bar has no such button. The case then has no view to hand back and
    // fails as not opened, rather than crashing here.
    const auto tapTheBarsCentre = [this] {
        const auto button = delegate->managerView()->findFirst<CallView>();
        if (button) tapOnWindow(button);
    };
    // The gate's alert with its `confirm` button.
    const auto askToChat = [this](const char* status, const char* confirm) {
        // The status in the reply decides which alert the gate shows: "1" offers 发起, "0" offers
        // 前往. The block for a granted chat fails the test, as the gate must ask and not let the
        // user through.
        service.reply(
            "GET", ChatPermission::kCheckPath,
            std::string(R"({"errCode":200,"data":{"msg":"聊吗","call_nums":"3","user_status":")") +
                status + R"("}})");
        UserInfo goddess;
        goddess.setUserID("7");
        goddess.setGender(0);
        ChatPermission::requestChatpermissionWithUser(goddess, "1", [] { FAIL(); });
        settle();
        const auto alerts = sys::AlertView::visibleAlerts();
        // Index 1 is the second button, the confirming one. Any other title, or no alert, gives
        // null, so a wrong alert counts as not opened.
        const bool asks = !alerts.empty() && alerts.front()->buttonTitleAtIndex(1) == confirm;
        return asks ? sys::ViewPtr(alerts.front()) : nullptr;
    };
    struct Case {
        const char* name;
        std::int64_t gender;
        // Opens it and answers what must be on the window before the logout.
        std::function<sys::ViewPtr()> open;
        // Its own request meets the expired login; otherwise the test sends one.
        bool expiresByItself = false;
    };
    const sys::Rect screen = sys::Screen::main().bounds();
    // The table is built once, but its functions run after each row's own launch. They capture by
    // reference and so find the delegate of that row, not one from the time of building.
    const Case cases[] = {
        {"the grab screen over her home", 0,
         [&] {
             // The expired reply has to be in place before the tap, because the grab screen sends
             // its request as it opens. This row therefore needs no extra request to end its
             // session.
             service.reply("GET", GoddessActionVC::kInfoPath, kExpired);
             tapTheBarsCentre();
             clock().advance(sys::ViewController::kTransitionDuration);
             const auto top = delegate->rootNavigatorController()->presentedViewController();
             return top ? top->view() : nullptr;
         },
         true},
        {"the chat gate's 发起", 1, [&] { return askToChat("1", "发起"); }},
        {"the chat gate's 前往", 1, [&] { return askToChat("0", "前往"); }},
        {"an alert and one waiting behind it", 1,
         [&] {
             // Two alerts are queued and the second waits for the first to go. Ending the session
             // must neither answer the first nor let the second come up over the login screen.
             const auto shown = std::make_shared<sys::AlertView>(
                 "", "one", sys::AlertButton{"好", [] { FAIL(); }});
             shown->show();
             std::make_shared<sys::AlertView>("", "two", sys::AlertButton{"好", [] { FAIL(); }})
                 ->show();
             return sys::ViewPtr(shown);
         }},
        {"an action sheet", 1,
         [&] {
             const auto sheet = TNActionSheet::create(
                 "分享", nullptr, nullptr, TNButtonItem::itemWithTitle("取消", [] { FAIL(); }), {});
             sheet->show();
             return sys::ViewPtr(sheet);
         }},
        {"the push invitation", 1,
         [&] {
             // The answer block fails the test here and in the neighbouring rows: being cleared
             // away by a logout must not be taken for a choice the user made.
             const auto alert = QYAlertView::createWithContent("开启推送", [](bool) { FAIL(); });
             alert->viewShow(true);
             return sys::ViewPtr(alert);
         }},
        {"the share panel", 1,
         [&] {
             const auto share = ShareView::create(screen, nullptr, [](std::int64_t) { FAIL(); });
             share->shareViewShow(true, true);
             return sys::ViewPtr(share);
         }},
        {"the points' share card", 1,
         [&] {
             const auto card = ShareOfPointView::create(ShareModel(), "1", "分享", "得积分",
                                                        [](std::int64_t, bool) { FAIL(); });
             card->shareViewShow(true);
             return sys::ViewPtr(card);
         }},
        {"the chat's tools panel", 0,
         [&] { return panel(sys::View::make<ChatToolsOfGoddessView>(screen)); }},
        {"the chat's fast replies", 1,
         [&] { return panel(sys::View::make<FastReplyView>(screen)); }},
        {"the goods filter", 1,
         [&] { return panel(sys::View::make<GoodsFilterDisplayView>(screen)); }},
        {"the favourites panel", 1,
         [&] {
             return panel(sys::View::make<GoodsSelectView>(
                 screen, std::vector<std::shared_ptr<GoodsItem>>{}));
         }},
        {"the summon sheet", 1,
         [&] {
             tapTheBarsCentre();
             return sys::ViewPtr(delegate->window()->findFirst<MensDemandView>());
         }},
        {"a reply's coins", 1,
         [&] {
             // The coins come from the common part of the reply and are shown by the engine
             // itself, which is why both of the request's blocks can be null.
             service.reply(
                 "GET", "/api/test/points",
                 R"({"errCode":200,"data":{},"common":{"point":"5","point_msg":"签到"}})");
             HttpRequestEngine::sharedInstance().makeRequestFromUrl(
                 "/api/test/points", HttpRequestEngine::kGet, 0, sys::Value(), nullptr, nullptr,
                 nullptr);
             settle();
             return sys::ViewPtr(delegate->window()->findFirst<CoinAnimationView>());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        storeUser(c.gender);
        launch();
        if (const auto tip = delegate->window()->findFirst<QYIntroView>()) {
            sys::EventDispatch::sharedInstance().tap(tip);
            loop().runUntilIdle();
        }
        const auto home = rootScreen();
        const sys::ViewPtr opened = c.open();
        // Being on the window beforehand matters: a panel that never opened would pass the checks
        // after the logout without testing them.
        ASSERT_TRUE(opened && opened->window()) << "it did not open";
        // Rows that do not expire by themselves get a request of their own. Both its blocks fail
        // the test, since an expired login is handled by the engine and never reaches the caller.
        if (!c.expiresByItself) {
            service.reply("GET", "/api/test/expired", kExpired);
            HttpRequestEngine::sharedInstance().makeRequestFromUrl(
                "/api/test/expired", HttpRequestEngine::kGet, 0, sys::Value(), nullptr,
                [](const auto&, const sys::Value&) { FAIL(); },
                [](const auto&, const sys::Error&) { FAIL(); });
        }
        settle();
        // The logout follows a hint shown for a moment, so the reply alone does not end the
        // session; the clock has to move past that delay.
        clock().advance(1.5);
        loop().runUntilIdle();
        ASSERT_FALSE(UserCenter::hasLogin());
        ASSERT_EQ(rootScreen()->className(), "LoginVC");
        const auto window = delegate->window();
        // Compares the window's children with the navigator's view, one child and that one, and
        // lists their classes on failure so that the leftover can be recognised.
        const auto expectTheLoginScreenAlone = [&](const char* when) {
            const sys::ViewPtr login = delegate->rootNavigatorController()->view();
            std::string onWindow;
            for (const auto& view : window->subviews()) onWindow += view->className() + " ";
            EXPECT_TRUE(window->subviews().size() == 1 && window->subviews().front() == login)
                << when << ", on the window: " << onWindow;
        };
        expectTheLoginScreenAlone("at the logout");
        EXPECT_EQ(opened->window(), nullptr);
        EXPECT_EQ(home->appearanceState(), sys::AppearanceState::Disappeared);
        // Whatever the session's views had scheduled has had its time.
        clock().advance(10);
        loop().runUntilIdle();
        expectTheLoginScreenAlone("later");

        tapOnWindow(window->findByText("手机号登录"));
        clock().advance(sys::ViewController::kTransitionDuration);
        loop().runUntilIdle();
        // Confirming with no number entered makes the phone login show its wrong-number text. That
        // text is the proof that touches get through to the screen on top and are not swallowed by
        // an invisible leftover.
        tapOnWindow(window->findByText("确定"));
        EXPECT_TRUE(window->findByText(PhoneLoginVC::kWrongNumber))
            << "the tap on 确定 did not reach the phone login";
    }
}

// Repeats the launch set-up with notifications off, which sends the first invitation down its
// longer road: fetch the texts, show the alert, register on agreement.
class PushInvitationTest : public StartUpTest {
protected:
    void SetUp() override {
        StartUpTest::SetUp();
        // Set after the base set-up, which allows everything; the empty settings replace that.
        app().setCurrentUserNotificationSettingsForTesting({});
    }

    // Launches, lets the invitation run and waits for the configuration reply.
    void launchAndInvite() {
        launch();
        clock().advance(3);
        // Ends on either outcome: an alert when the reply came, a registration when the request
        // failed. A user of neither gender gets neither, so such a test must wait on the request
        // itself.
        ASSERT_TRUE(loop().runUntil(
            [&] { return alert() != nullptr || app().isRegisteredForRemoteNotifications(); }));
    }

    // This and the two lookups after it search the window anew on each call, so they turn null
    // once the pop-up has closed and need a launched delegate.
    std::shared_ptr<QYIntroView> tip() const {
        return delegate->window()->findFirst<QYIntroView>();
    }
    std::shared_ptr<QYLaunchUrlView> promotion() const {
        return delegate->window()->findFirst<QYLaunchUrlView>();
    }

    std::shared_ptr<QYAlertView> alert() const {
        return delegate->window()->findFirst<QYAlertView>();
    }
    // The pop-up (or screen) a finger in the middle of the window reaches: the window's child
    // holding the view hit there, or the tip (which lies over the home's stack).
    sys::ViewPtr topmost() const {
        // Climbs from the view hit in the middle until it meets a direct child of the window. A
        // hit on the alert's label, for example, ends at the alert. The tip lies deeper, inside
        // the home's stack, so the climb stops at it early; otherwise it would end at the
        // navigator's view.
        const auto window = delegate->window();
        for (auto hit = window->hitTest(window->bounds().center()); hit; hit = hit->superview()) {
            if (std::dynamic_pointer_cast<QYIntroView>(hit) || hit->superview() == window)
                return hit;
        }
        return nullptr;
    }

    void answer(const char* identifier) {
        // The button's action is sent directly, without a touch being routed. An alert has to be
        // on the window, as it is dereferenced before the button is checked.
        const auto button =
            std::dynamic_pointer_cast<sys::Button>(alert()->findByIdentifier(identifier));
        ASSERT_NE(button, nullptr);
        button->sendActions(sys::ControlEvent::TouchUpInside);
    }
};

TEST_F(PushInvitationTest, FirstInvitationAsksWithTheServiceTextForTheRole) {
    struct Case {
        std::int64_t gender;
        const char* body;
        const char* shown;
    };
    // The first two rows give one reply to both roles, each picking its own text. The last two
    // show when the built-in text steps in: a number where a string is expected, and an empty
    // string.
    const Case cases[] = {
        {1, R"({"errCode":200,"data":{"mem_push_msg":"他","goddess_push_msg":"她"}})", "他"},
        {0, R"({"errCode":200,"data":{"mem_push_msg":"他","goddess_push_msg":"她"}})", "她"},
        {1, R"({"errCode":200,"data":{"mem_push_msg":7}})",
         drapolixAppDelegate::kDefaultMensPushMessage},
        {0, R"({"errCode":200,"data":{"goddess_push_msg":""}})",
         drapolixAppDelegate::kDefaultGoddessPushMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        TearDown();
        SetUp();
        service.reply("GET", drapolixAppDelegate::kPushMessagePath, c.body);
        storeUser(c.gender);

        launchAndInvite();

        // The key is recorded when the invitation runs, not when it is answered, so an alert left
        // unanswered still counts as the first invitation.
        EXPECT_TRUE(defaults().boolForKey(kFirstPushKey));
        ASSERT_NE(alert(), nullptr);
        EXPECT_FALSE(alert()->isHidden());
        EXPECT_EQ(alert()->contentLabel()->text(), c.shown);
        EXPECT_FALSE(app().isRegisteredForRemoteNotifications()) << "not before the answer";
        EXPECT_EQ(service.lastRequest().queryValue("token"), "token-42");
    }
}

// The invitation falls due 3 s after the home came, for the session that signed in: once that
// session has ended it asks nobody.
TEST_F(PushInvitationTest, AnInvitationFallingDueAfterItsSessionAsksNobody) {
    // Each case changes the session in its own way, or leaves it, and says in its flag whether the
    // session still stands. The function passed in is the sign-in of somebody else, a goddess with
    // another id.
    for (const accounttest::SessionCase& c : accounttest::sessionCases([] { signIn(0, "43"); })) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        service.reply("GET", drapolixAppDelegate::kPushMessagePath, R"({"errCode":200})");
        storeUser(1);
        launch();
        // The session changes 1 s after the home came. The full delay then follows, so the clock
        // stands at 4 s, past the moment the invitation was due.
        clock().advance(1);
        c.meanwhile();
        clock().advance(drapolixAppDelegate::kPushInvitationDelay);
        loop().runUntilIdle();
        EXPECT_EQ(defaults().objectForKey(kFirstPushKey).isNone(), !c.stands)
            << "the first invitation is asked for only in the session it was due to";
        // An invitation that did run has a request under way; it is let finish here, so that its
        // reply does not arrive in the next row.
        ASSERT_TRUE(loop().runUntil(
            [&] { return !HttpRequestEngine::sharedInstance().manager().isNetworkActive(); }));
        loop().runUntilIdle();
    }
}

// The invitation's answer belongs to the session that asked for it.
TEST_F(PushInvitationTest, AnAnswerAfterTheSessionEndedInvitesNobody) {
    for (const accounttest::SessionCase& c : accounttest::sessionCases([] { signIn(0, "43"); })) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        service.reply("GET", drapolixAppDelegate::kPushMessagePath,
                      R"({"errCode":200,"data":{"mem_push_msg":"他","goddess_push_msg":"她"}})");
        // Holding the reply keeps the request in flight, which leaves room to change the session
        // between question and answer.
        service.hold("GET", drapolixAppDelegate::kPushMessagePath);
        storeUser(1);
        launch();
        clock().advance(3);
        // Waits until the service has the request in hand. Changing the session earlier would test
        // the invitation before its request instead of the late answer.
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.waiting("GET", drapolixAppDelegate::kPushMessagePath) == 1; }));
        c.meanwhile();
        service.release("GET", drapolixAppDelegate::kPushMessagePath);
        ASSERT_TRUE(loop().runUntil(
            [&] { return !HttpRequestEngine::sharedInstance().manager().isNetworkActive(); }));
        loop().runUntilIdle();
        // The reply is the same in all cases; whether the alert appears depends on the session
        // alone. Nothing is registered in either event, as nobody has agreed.
        EXPECT_EQ(alert() != nullptr, c.stands);
        EXPECT_FALSE(app().isRegisteredForRemoteNotifications());
    }
}

TEST_F(PushInvitationTest, TheHomesTipThePromotionAndTheInvitationStackNewestOnTop) {
    service.reply("GET", drapolixAppDelegate::kPushMessagePath, R"({"errCode":200})");
    // The promotion is carried by the common part of the essence list's first page, so loading the
    // home is enough to bring it.
    service.reply("GET", EssenceListVC::kPath,
                  R"({"errCode":200,"data":{"list":[]},"common":{"url_info":{)"
                  R"("share_url":"http://h.example/promo","imageurl":"http://h.example/p.png"}}})");
    storeUser(0);
    launch();
    ASSERT_TRUE(tip());
    EXPECT_FALSE(tip()->isHidden()) << "the tip shows as the home loads";
    EXPECT_EQ(topmost(), tip());
    ASSERT_TRUE(loop().runUntil([&] { return promotion() != nullptr; }));
    // The promotion falls due 2 s after its reply, the invitation 3 s after the home came.
    clock().advance(2 + QYLaunchUrlView::kDropDuration);
    // A top edge at 0 means the drop has finished; the clock was moved by the waiting time plus
    // the length of the drop.
    EXPECT_EQ(promotion()->frame().y(), 0) << "dropped in over the tip";
    EXPECT_EQ(topmost(), promotion());
    // Together the advances make 3 s plus the drop, so the invitation is now due as well. Its
    // request still has to travel, hence the wait that follows.
    clock().advance(1);
    ASSERT_TRUE(loop().runUntil([&] { return alert() != nullptr; }));
    EXPECT_FALSE(alert()->isHidden());
    EXPECT_EQ(topmost(), alert()) << "the invitation over both";

    answer(QYAlertView::kCancelButtonIdentifier);
    EXPECT_EQ(topmost(), promotion()) << "each closes on its own, the newest first";
    promotion()->close();
    // The extra hundredth takes the clock past the end of the closing animation, after which the
    // view is gone from the window.
    clock().advance(QYLaunchUrlView::kCloseDuration + 0.01);
    EXPECT_EQ(promotion(), nullptr);
    EXPECT_EQ(topmost(), tip());
    sys::EventDispatch::sharedInstance().tap(tip());
    EXPECT_EQ(tip(), nullptr);
}

TEST_F(PushInvitationTest, AgreeRegistersCancelDoesNot) {
    for (const bool agree : {true, false}) {
        SCOPED_TRACE(agree);
        TearDown();
        SetUp();
        service.reply("GET", drapolixAppDelegate::kPushMessagePath, R"({"errCode":200})");
        storeUser(1);
        launchAndInvite();
        ASSERT_NE(alert(), nullptr);

        answer(agree ? QYAlertView::kAgreeButtonIdentifier : QYAlertView::kCancelButtonIdentifier);

        EXPECT_EQ(alert(), nullptr) << "either answer removes the alert";
        // Only agreeing leads to a registration; cancelling must leave the application
        // unregistered and without a settings request.
        EXPECT_EQ(registeredForNotifications(), agree);
    }
}

TEST_F(PushInvitationTest, FailedRequestRegistersAtOnce) {
    // With status 500 there are no texts to ask with, and the delegate registers straight away
    // instead of showing the alert.
    service.reply("GET", drapolixAppDelegate::kPushMessagePath, "oops", 500);
    storeUser(1);

    launchAndInvite();

    EXPECT_TRUE(registeredForNotifications());
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(PushInvitationTest, UserOfNeitherGenderGetsNothing) {
    service.reply("GET", drapolixAppDelegate::kPushMessagePath, R"({"errCode":200})");
    // Gender 5 is neither 1 nor 0. The launch treats it like a goddess and installs her home, but
    // the invitation has no text for it and so shows nothing.
    storeUser(5);
    launch();
    clock().advance(3);
    // Waits for the request to be received and for its operation to leave the queue. Neither an
    // alert nor a registration will come, so neither can serve as the signal.
    ASSERT_TRUE(loop().runUntil([&] {
        return service.requests("GET", drapolixAppDelegate::kPushMessagePath).size() == 1 &&
               HttpRequestEngine::sharedInstance().manager().operations().empty();
    }));

    EXPECT_EQ(rootScreen()->className(), "GoddessHomeVC");
    EXPECT_EQ(alert(), nullptr);
    EXPECT_FALSE(app().isRegisteredForRemoteNotifications());
}

TEST_F(StartUpTest, StartUpWiresEveryOutsideServiceAndManager) {
    storeUser(1);
    launch();
    EXPECT_EQ(sys::NotificationCenter::defaultCenter().observerCount(NOTI_PUSH_RECEIVEREMOTENOTI),
              1u)
        << "the launch router";
    EXPECT_TRUE(sys::PushService::shared().isStarted());
    EXPECT_TRUE(sys::IMClient::shared().isRegistered());
    // The start-up turns the kit's crash handler off, and the order test below uses that switch to
    // tell whether the trade kit's step has run.
    EXPECT_FALSE(sys::TradeKit::shared().isCrashHandlerEnabled());
    EXPECT_EQ(sys::Analytics::shared().appKey(), AppKeys::analyticsAppKey());
    EXPECT_TRUE(sys::Analytics::shared().crashReportEnabled());
    EXPECT_TRUE(sys::ShareKit::shared().isRegistered());
    EXPECT_EQ(sys::ShareKit::shared().connections().size(), 2u) << "WeChat friends and moments";
    EXPECT_EQ(sys::HotPatchService::shared().appKey(), AppKeys::hotPatchAppKey());
    EXPECT_TRUE(sys::Reachability::sharedManager().isMonitoring());
    EXPECT_GE(
        sys::NotificationCenter::defaultCenter().observerCount(kAppDidBecomeActiveNotification), 1u)
        << "the app-state reports";
    // Ends the trade kit's initialisation, which the launch began, with an error, so that it is
    // not left open when the test finishes.
    sys::TradeKit::shared().finishInit(sys::Error{"offline", 3});
}

// The wiring runs in its order within the launch: the push service routes its launch payload
// once the launch router listens and before the IM service is set up.
TEST_F(StartUpTest, TheWiringRunsInItsOrder) {
    storeUser(1);
    // The defaults are the opposite of what is expected at that moment, so a field left unfilled
    // would fail its check.
    struct Seen {
        std::size_t routers = 0;
        bool imRegistered = true;
        bool tradeCrashHandler = false;
    };
    std::optional<Seen> atPush;
    auto& center = sys::NotificationCenter::defaultCenter();
    // The push service posts this while it starts, so the observer works as a probe: it records
    // which of the other services are already set up at that point. It has to be added before the
    // launch.
    center.addObserver(this, NOTI_PUSH_RECEIVEREMOTENOTI, [&](const sys::Notification&) {
        if (atPush) return;
        // One is taken off the count for the probe itself, leaving the launch router.
        atPush = Seen{center.observerCount(NOTI_PUSH_RECEIVEREMOTENOTI) - 1,
                      sys::IMClient::shared().isRegistered(),
                      sys::TradeKit::shared().isCrashHandlerEnabled()};
    });
    delegate = std::make_shared<drapolixAppDelegate>();
    ASSERT_TRUE(app().launch(
        delegate, sys::Dictionary{{sys::kApplicationLaunchOptionsRemoteNotificationKey,
                                   sys::Dictionary{{"source", "vexro"}, {"type", "1"}}}}));
    ASSERT_TRUE(atPush) << "the push service routed its launch payload within the launch";
    EXPECT_EQ(atPush->routers, 1u) << "the launch router listens already";
    EXPECT_FALSE(atPush->imRegistered) << "the IM service comes after the push service";
    // Still enabled here means the trade kit has not started yet, since its step switches the
    // handler off.
    EXPECT_TRUE(atPush->tradeCrashHandler) << "the trade kit comes after the IM service";
    EXPECT_TRUE(sys::IMClient::shared().isRegistered());
    EXPECT_GE(center.observerCount(kAppDidBecomeActiveNotification), 1u) << "the app-state reports";
    // The observer's block refers to local variables, so it must be gone before the function
    // returns.
    center.removeObserver(this);
    sys::TradeKit::shared().finishInit(sys::Error{"offline", 3});
}

// One request to the service, answered: its threads have all started by then.
void roundTrip(int port) {
    const int fd = testing::connectToLoopback(port);
    ASSERT_GE(fd, 0);
    // With HTTP/1.0 the server closes the connection after its reply, and that close is what ends
    // the reading loop below.
    const std::string_view request = "GET /ready HTTP/1.0\r\n\r\n";
    // MSG_NOSIGNAL turns a connection closed by the peer into an error return, where the default
    // would be a signal that ends the process.
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    char reply[512];
    while (::recv(fd, reply, sizeof reply, 0) > 0) {
    }
    ::close(fd);
}

// Threads of this process now.
std::size_t threadCount() {
    // Linux keeps one entry per thread in this directory, the main thread included, so the number
    // of entries is the number of threads.
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                      std::filesystem::directory_iterator()));
}

bool loginAsked() {
    const auto asked = sys::IMClient::shared().requests();
    // Matches by prefix, as the recorded calls carry their arguments; the bracket keeps other
    // calls whose names merely begin alike from counting.
    return std::any_of(asked.begin(), asked.end(),
                       [](const std::string& call) { return call.starts_with("login("); });
}

// The end stops every thread the app started (the IM stream's, the HTTP workers', the queues',
// the link watcher's), each joined before terminate() returns; afterwards nothing starts one.
TEST_F(StartUpTest, TheEndStopsEveryThreadTheAppStarted) {
    auto user = std::make_shared<UserInfo>();
    user->setUserID("42");
    user->setAccessToken("token-42");
    user->setGender(2);
    user->setImPassword("im-secret");
    ASSERT_TRUE(UserCenter::sharedInstance().saveCurrentUser(user));
    UserCenter::sharedInstance().resetForTesting();

    // Has the service start its own threads before the baseline is taken; started later, they
    // would be counted as the app's.
    roundTrip(service.port());
    const std::size_t before = threadCount();
    delegate = std::make_shared<drapolixAppDelegate>();
    ASSERT_TRUE(app().launch(delegate));
    loop().runUntilIdle();
    // The round trip above was the first request, so a count over 1 means that one of the app's
    // own requests has arrived and its workers are running.
    ASSERT_TRUE(loop().runUntil([&] { return service.requestCount() > 1; }));
    // Without this a launch that started no threads would pass the final comparison.
    ASSERT_GT(threadCount(), before);

    app().terminate();
    // At most, not exactly: a thread already running at the baseline may end along with the
    // others.
    EXPECT_LE(threadCount(), before) << "every thread the app started has ended";
    bool failed = false;
    sys::HttpClient::shared().get("/api/after/the/end", {}, nullptr,
                                  [&](const auto&, const sys::Error&) { failed = true; });
    // Work handed to a queue after the end must not revive its thread. Whether the work runs is
    // left open; just the number of threads is checked.
    sys::DispatchQueue::global().async(sys::unbound([] {}));
    loop().runUntilIdle();
    EXPECT_TRUE(failed) << "a request after the end fails at once";
    EXPECT_LE(threadCount(), before) << "and starts no thread";
}

// The IM login (its digest opens libcrypto) waits for the main loop's first turn, after the
// launch's first frame.
TEST_F(StartUpTest, TheIMLoginStartsOnTheLoopsFirstTurn) {
    auto user = std::make_shared<UserInfo>();
    user->setUserID("42");
    user->setAccessToken("token-42");
    user->setGender(1);
    user->setImPassword("im-secret");
    ASSERT_TRUE(UserCenter::sharedInstance().saveCurrentUser(user));
    UserCenter::sharedInstance().resetForTesting();

    delegate = std::make_shared<drapolixAppDelegate>();
    // Launches without draining the loop, which allows a look at the state between the end of the
    // launch and the first turn.
    ASSERT_TRUE(app().launch(delegate));
    EXPECT_FALSE(loginAsked()) << "no IM login before the first frame";
    EXPECT_EQ(rootScreen()->className(), "HomeOfMensVC") << "the first frame's screen is there";

    loop().runUntilIdle();
    EXPECT_TRUE(loginAsked());
    EXPECT_TRUE(sys::PushService::shared().isStarted());
}

// The last steps of the wiring run within the launch, before it returns: the picture cache
// keeps at most 100 pictures in memory and 200 MiB on disk, its expired files are swept, and
// the app hears the network come back.
TEST_F(StartUpTest, TheLastWiringStepsRunWithinTheLaunch) {
    namespace fs = std::filesystem;
    constexpr std::uintmax_t kMiB = 1024 * 1024;
    auto& pictures = sys::ImageCache::shared();
    const auto blank = [] {
        return sys::Image::withPixels(sys::PixelBuffer(2, 2, sys::Color::whiteColor()));
    };
    // Files of an earlier run, `age` seconds old, of `size` bytes (sparse: no disk is used).
    const auto leave = [&](const std::string& key, double age, std::uintmax_t size) {
        pictures.storeImage(blank(), sys::Data(10, 0x5a), key);
        ASSERT_TRUE(pictures.diskImageExists(key));
        const fs::path file = pictures.cachePathForKey(key);
        // The order counts: resizing changes the file's modification time, so the time is set back
        // afterwards. The picture stored first gives the cache a file under its own name for the
        // key.
        fs::resize_file(file, size);
        using namespace std::chrono;
        // The age is counted back from the loop's date, not from the system clock.
        const duration<double> at(loop().date().secondsSince1970 - age);
        fs::last_write_time(file, file_clock::from_sys(system_clock::time_point(
                                      duration_cast<system_clock::duration>(at))));
    };
    const double week = pictures.maxCacheAge();
    leave("expired", week + 60, 10);
    // "expired" goes by age, being 60 s over the limit. The others add up to 100 + 100 + 1 = 201
    // MiB, over the 200 allowed; dropping the oldest leaves 101, so the other two stay.
    leave("oldest", 3 * 3600, 100 * kMiB);
    leave("older", 2 * 3600, 100 * kMiB);
    leave("newest", 3600, 1 * kMiB);
    // Storing the files also put their pictures in memory. They are cleared so that the count of
    // 100 below starts from nothing.
    pictures.clearMemory();

    const std::uint64_t turnsBefore = loop().tasksRun();
    delegate = std::make_shared<drapolixAppDelegate>();
    ASSERT_TRUE(app().launch(delegate));
    // Stores 101 pictures, 0 to 100, against a limit of 100, so exactly the first must go. They
    // are kept off the disk, or they would disturb the file count checked next.
    for (int i = 0; i <= 100; ++i) pictures.storeImage(blank(), "seen-" + std::to_string(i), false);
    EXPECT_FALSE(pictures.imageFromMemoryCache("seen-0")) << "the 101st pushed out the first";
    EXPECT_TRUE(pictures.imageFromMemoryCache("seen-1"));
    sys::DispatchQueue::global().waitUntilIdle();
    EXPECT_EQ(pictures.getDiskCount(), 2u) << "counted once the sweep's disk work is done";
    const auto kept = [&](const char* key) { return fs::exists(pictures.cachePathForKey(key)); };
    EXPECT_FALSE(kept("expired")) << "the sweep went out with the launch";
    EXPECT_FALSE(kept("oldest")) << "201 MiB is over the limit";
    EXPECT_TRUE(kept("older"));
    EXPECT_TRUE(kept("newest"));
    // An unchanged task count shows that the limits and the sweep came from the launch itself and
    // not from work left for the loop.
    EXPECT_EQ(loop().tasksRun(), turnsBefore) << "no task of the main loop ran meanwhile";

    // Signed in with the IM account logged out: a network that comes back logs it in.
    loop().runUntilIdle();
    // The launch had no user, so no IM login was made. Signing in by itself asks for none either,
    // which leaves the return of the network as its cause.
    signIn(1, "42");
    ASSERT_FALSE(loginAsked());
    sys::Reachability::sharedManager().setStatusForTesting(sys::Reachability::Status::ViaWiFi);
    loop().runUntilIdle();
    EXPECT_TRUE(loginAsked());
}

// A first launch on a new home fills in the message sound and vibration, together, during its
// start-up, before its first frame; the home's first-time flags are the other write. The first
// pages of the home's two lists, each of which notes when it was refreshed as it ends, are
// held until the first turn has run.
TEST_F(StartUpTest, AFirstLaunchWritesItsSettingsBeforeItsFirstFrame) {
    const std::vector<std::string> firstPages = {EssenceListVC::kPath, SceneListVC::kPath};
    // Held before the launch so that neither list can finish and write its refresh time, which
    // would add to the writes counted here.
    for (const std::string& page : firstPages) service.hold("GET", page);
    storeUser(1);
    const std::filesystem::path file = sys::Paths::preferences() / "drapolix.plist";
    ASSERT_FALSE(std::filesystem::exists(file));
    // The preferences directory is made first, since the watcher is set on a file that does not
    // exist yet.
    std::filesystem::create_directories(file.parent_path());
    testing::FileReplacements writes(file);
    delegate = std::make_shared<drapolixAppDelegate>();
    ASSERT_TRUE(app().launch(delegate));
    // One write covers sound and vibration together, the other the home's first-time flags; two
    // separate writes for the settings would make 3.
    EXPECT_EQ(writes.count(), 2);
    EXPECT_TRUE(defaults().boolForKey(kConfigVoiceKey));
    EXPECT_TRUE(defaults().boolForKey(kConfigShakeKey));
    EXPECT_TRUE(defaults().boolForKey("introHomeOfMensVC"));

    // Both requests waiting at the service shows that the home did ask for its lists, so the later
    // count was not taken before they went out.
    ASSERT_TRUE(loop().runUntil([&] {
        return std::all_of(firstPages.begin(), firstPages.end(),
                           [&](const std::string& page) { return service.waiting("GET", page); });
    }));
    loop().runUntilIdle();
    EXPECT_EQ(writes.count(), 2) << "nothing left for the first turn";
    for (const std::string& page : firstPages) service.release("GET", page);
}

TEST_F(StartUpTest, RedPacketReportsLeftByAnEarlierRunGoOutAtTheStart) {
    storeUser(1);
    // The pending list is put in the defaults before the launch, as an earlier run that ended
    // before reporting would leave it.
    defaults().setObject(sys::Value::array({"C3"}), AwardSendReporter::kPendingKey);
    service.reply("GET", AwardSendReporter::kSendSuccessPath, R"({"errCode":200,"data":{}})");
    launch();
    ASSERT_TRUE(loop().runUntil(
        [&] { return AwardSendReporter::sharedInstance().pendingOrders().empty(); }));
    const auto reports = service.requests("GET", AwardSendReporter::kSendSuccessPath);
    // One report, not more: the start must not send the same order twice. The successful reply is
    // also what empties the pending list.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].queryValue("order_id"), "C3");
}

TEST_F(StartUpTest, OpenedURLsReachEveryHandlerInTurnAndAlwaysSucceed) {
    storeUser(1);
    launch();
    auto& shareKit = sys::ShareKit::shared();

    // A link: the share kit has had it before the router acts on it.
    std::size_t offeredBeforeRoute = 0;
    // The observer runs at the moment the router acts on the link and notes how many URLs the
    // share kit has been offered by then. 1 proves the order; 0 would mean the router came first.
    sys::NotificationCenter::defaultCenter().addObserver(
        this, NOTI_DRESSROOM_NEW,
        [&](const sys::Notification&) { offeredBeforeRoute = shareKit.offeredURLs().size(); });
    EXPECT_TRUE(app().receiveOpenURL("drapolix://?type=2"));
    EXPECT_EQ(offeredBeforeRoute, 1u);

    // WeChat's answer to a payment: seen by the share kit first, then the payment manager.
    std::vector<std::string> order;
    // The payment has to be under way before the URL arrives. The return key matches the prepay id
    // "wx1", and ret=0 gives the paid outcome.
    QYPayManager::sharedInstance()->wechatPay(
        sys::Value::dictionary({{"partnerid", "p"},
                                {"prepayid", "wx1"},
                                {"package", "Sign=WXPay"},
                                {"noncestr", "n"},
                                {"timestamp", "1412000000"},
                                {"sign", "s"}}),
        [&](const QYPayManager::Outcome& outcome) {
            const bool success = outcome.kind == QYPayManager::Outcome::Kind::Paid;
            order.push_back(std::string("paid ") + (success ? "yes" : "no") + " after " +
                            std::to_string(shareKit.offeredURLs().size()) + " offers");
        });
    EXPECT_TRUE(app().receiveOpenURL(AppKeys::weChatAppId() + "://pay/?returnKey=wx1&ret=0"));
    // The 2 counts the link opened before and this URL, so the share kit had already seen it when
    // the payment's block ran.
    EXPECT_EQ(order, (std::vector<std::string>{"paid yes after 2 offers"}));

    const std::string tradeReturn = "mallkit" + AppKeys::tradeAppKey() + "://back";
    EXPECT_TRUE(app().receiveOpenURL(tradeReturn));
    // The trade kit lists its own return address alone, although the link and the payment answer
    // were opened earlier.
    EXPECT_EQ(sys::TradeKit::shared().handledURLs(), (std::vector<std::string>{tradeReturn}));
    // A scheme that belongs to no handler is still reported as opened.
    EXPECT_TRUE(app().receiveOpenURL("other://anything"));
}

TEST_F(StartUpTest, NotificationsGoToTheirOwnersAndClearTheBadge) {
    storeUser(1);
    launch();
    int routed = 0;
    sys::NotificationCenter::defaultCenter().addObserver(
        this, NOTI_PUSH_RECEIVEREMOTENOTI, [&](const sys::Notification&) { ++routed; });
    const int& unread = count(NOTI_UNREADMESSAGECHANGE);

    // A badge of 3 is set before each payload, so that the -1 afterwards comes from the handling
    // and not from the launch.
    app().setApplicationIconBadgeNumber(3);
    app().receiveRemoteNotification(sys::Dictionary{{"source", "vexro"}, {"type", "1"}});
    EXPECT_EQ(app().applicationIconBadgeNumber(), -1);
    EXPECT_EQ(routed, 1);
    EXPECT_EQ(unread, 0);

    app().setApplicationIconBadgeNumber(3);
    // This payload lacks the push service's source entry and therefore goes to the IM glue: the
    // routed count stays at 1 while the unread count changes.
    app().receiveRemoteNotification(sys::Dictionary{{"aps", sys::Dictionary{{"alert", "新消息"}}}});
    EXPECT_EQ(app().applicationIconBadgeNumber(), -1);
    EXPECT_EQ(routed, 1) << "the IM service's payload is the IM glue's";
    loop().runUntilIdle();  // the unread change is posted on the run loop
    EXPECT_EQ(unread, 1);
    const auto asked = sys::IMClient::shared().requests();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "receiveRemoteNotification()"), asked.end());

    app().receiveDeviceToken({0xde, 0xad, 0xbe, 0xef});
    // The token is kept as lowercase hex without separators: the bytes de, ad, be and ef become
    // "deadbeef".
    EXPECT_EQ(PushManager::sharePushManager()->deviceToken(), "deadbeef");
    // The list of calls is read again, as the earlier one is a copy from before the token arrived.
    const auto after = sys::IMClient::shared().requests();
    EXPECT_NE(std::find(after.begin(), after.end(), "registerDeviceToken()"), after.end());
}

}  // namespace
