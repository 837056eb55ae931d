/*
 * Drives the launch router from outside, by posted push notifications and opened links, and judges
 * it by the class of the top screen, the alert and the count of fitting-room notices. Pushes go
 * through the notification center, so SetUp has to call launch() before the first one; links are
 * handed straight to handleOpenURL(). Time is a test clock that moves when a test advances it,
 * which lets the last test look just before and just after the retry delay. The table tests tear
 * the fixture down and set it up again for each case, so no case inherits a screen or a session
 * from the one before.
 */
#include "shell/QYLaunchController.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "account/LoginVC.h"
#include "feeds/OmnibusDetailVC.h"
#include "feeds/SceneDetailOfGoddessVC.h"
#include "goods/detail/GoodsDetailOfSceneVC.h"
#include "homes/HomeManagerView.h"
#include "platform/uikit/ClassRegistry.h"
#include "shell/PushManager.h"
#include "shell/QYWebVC.h"
#include "shell/ShellTestFixture.h"

namespace {

using sys::ApplicationState;

class LaunchRoutingTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The fixture's own set-up comes first; launch() then starts the routing of the
        // notification that push() posts, without which the pushes would reach no router.
        QYLaunchController::sharedInstance()->launch();
    }

    static void push(const sys::Value& payload) {
        sys::NotificationCenter::defaultCenter().post(NOTI_PUSH_RECEIVEREMOTENOTI, nullptr,
                                                      sys::Dictionary{{"userinfo", payload}});
    }
    // The type is a Value and not a string, so that a case can send the number 5 where "5" is
    // expected. Without an alert text the payload has no "aps" entry at all, rather than an empty
    // one.
    static sys::Value payload(sys::Value type, const char* alertText = nullptr,
                              sys::Dictionary extra = {}) {
        sys::Dictionary p = std::move(extra);
        p.set("type", std::move(type));
        if (alertText) p.set("aps", sys::Dictionary{{"alert", alertText}});
        return p;
    }
    // Opens the tab's screen as its bar button would.
    void showTab(std::int64_t index) {
        HomeManagerView::forCurrentRole()->pushControllerToIndex(index);
        clock().advance(1);
    }
};

TEST_F(LaunchRoutingTest, PushesFollowTheStateTheAlertAndTheScreenOnTop) {
    struct Case {
        const char* name;
        ApplicationState state;
        sys::Value payload;
        std::optional<std::int64_t> tabFirst;  // the tab shown before the push
        bool asks;                             // an alert asks first ("前往" answers it)
        const char* top;                       // the top screen afterwards
        int dressRoomNews;
        std::int64_t gender = 1;
    };
    // Type, state and top screen decide together. Type "5" with an alert text asks while active,
    // but with the rank list already on top it does not; from the background it goes there at
    // once. Rows that end on "HomeOfMensVC" without an alert are pushes that open nothing: a type
    // with no route, a number as the type, a file URL, or the home that is already on top.
    const Case cases[] = {
        {"rank while active",
         ApplicationState::Active,
         payload("5", "新的排名"),
         {},
         true,
         "RankListVC",
         0},
        {"rank already on top", ApplicationState::Active, payload("5", "新的排名"),
         HomeTabIndexRankList, false, "RankListVC", 0},
        {"rank from background",
         ApplicationState::Background,
         payload("5"),
         {},
         false,
         "RankListVC",
         0},
        {"no alert text while active",
         ApplicationState::Active,
         payload("9", nullptr, {{"jid", "1"}}),
         {},
         false,
         "HomeOfMensVC",
         0},
        {"fitting room news while active",
         ApplicationState::Active,
         payload("2", "新衣"),
         {},
         false,
         "HomeOfMensVC",
         0},
        {"fitting room news from background",
         ApplicationState::Inactive,
         payload("2"),
         {},
         false,
         "HomeOfMensVC",
         1},
        {"home on top",
         ApplicationState::Active,
         payload("7", "回家"),
         {},
         false,
         "HomeOfMensVC",
         0},
        {"omnibus",
         ApplicationState::Background,
         payload("9", nullptr, {{"jid", "12"}}),
         {},
         false,
         "OmnibusDetailVC",
         0},
        {"scene for a man",
         ApplicationState::Background,
         payload("10", nullptr, {{"sid", "7"}}),
         {},
         false,
         "GoodsDetailOfSceneVC",
         0},
        {"web page",
         ApplicationState::Background,
         payload("4", nullptr, {{"url", "https://h.example/promo"}}),
         {},
         false,
         "QYWebVC",
         0},
        {"page of another scheme",
         ApplicationState::Background,
         payload("8", nullptr, {{"url", "file:///etc/passwd"}}),
         {},
         false,
         "HomeOfMensVC",
         0},
        {"type as a number",
         ApplicationState::Background,
         payload(5),
         {},
         false,
         "HomeOfMensVC",
         0},
        {"unknown type", ApplicationState::Background, payload("12"), {}, false, "HomeOfMensVC", 0},
        {"fitting room on top", ApplicationState::Active, payload("6", "新衣"),
         HomeTabIndexDressRoom, false, "MensCollectionListVC", 0},
        {"goddess's fitting room on top", ApplicationState::Active, payload("6", "新衣"),
         HomeTabIndexDressRoom, false, "GoddessDressRoomListVC", 0, 0},
        {"fitting room elsewhere", ApplicationState::Active, payload("6", "新衣"),
         HomeTabIndexRankList, true, "MensCollectionListVC", 0},
        // The man's message tab is a subclass of the message list.
        {"messages subclass on top", ApplicationState::Active, payload("11", "新消息"),
         HomeTabIndexMessage, false, "MensMessageListVC", 0},
        {"goddess's messages on top", ApplicationState::Active, payload("11", "新消息"),
         HomeTabIndexMessage, false, "MessageManagerVC", 0, 0},
        {"messages elsewhere", ApplicationState::Active, payload("11", "新消息"),
         HomeTabIndexRankList, true, "MensMessageListVC", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp once for the whole test, so the loop renews the fixture by
        // hand. The last case is left set up for the framework's own TearDown.
        TearDown();
        SetUp();
        signIn(c.gender);
        if (c.tabFirst) showTab(*c.tabFirst);
        // Bound by reference before the push and read after it: a copy would keep the earlier
        // number, and the case that expects one notice would fail.
        const int& news = count(NOTI_DRESSROOM_NEW);
        // Set last, because signing in and opening the first tab are preparation and belong to the
        // state the fixture starts in.
        app().setApplicationStateForTesting(c.state);

        push(c.payload);
        // Compares both ways, so an alert that shows up unasked fails as well. Being an assertion,
        // it also stops the test before a missing alert is dereferenced below.
        ASSERT_EQ(alert() != nullptr, c.asks);
        if (c.asks) {
            EXPECT_EQ(alert()->message(), c.payload["aps"]["alert"].asString());
            alert()->pressButtonWithTitle("前往");
        }
        // One second is shorter than kRetryDelay, so the screen seen next did not come from the
        // delayed push.
        clock().advance(1);
        EXPECT_EQ(topClass(), c.top);
        EXPECT_EQ(news, c.dressRoomNews);
    }
}

TEST_F(LaunchRoutingTest, CancelDoesNothingAndGoddessesGetTheirSceneScreen) {
    signIn(0);
    push(payload("6", "新衣服"));
    ASSERT_NE(alert(), nullptr);
    alert()->pressButtonWithTitle("取消");
    clock().advance(1);
    EXPECT_EQ(topClass(), "GoddessHomeVC");

    // In the background the push goes through without an alert, so no button has to be pressed.
    // Type "10" with the same sid opens GoodsDetailOfSceneVC for gender 1 in the table above;
    // gender 0 gets her own screen.
    app().setApplicationStateForTesting(ApplicationState::Background);
    push(payload("10", nullptr, {{"sid", "7"}}));
    clock().advance(1);
    const auto scene =
        std::dynamic_pointer_cast<SceneDetailOfGoddessVC>(navigator()->topViewController());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->sid(), "7");
}

TEST_F(LaunchRoutingTest, LinksRouteTheirQueryAsWrittenForASignedInUserOnly) {
    auto& router = *QYLaunchController::sharedInstance();
    router.handleOpenURL("drapolix://?type=9&jid=12");
    clock().advance(1);
    EXPECT_EQ(topClass(), "") << "signed out: nothing";

    signIn(1);
    // Each link fails for its own reason: a foreign scheme; a url value with a second "=", whose
    // pair is dropped and leaves type 4 without a page; no query; and no type.
    for (const char* url : {"other://?type=9&jid=12", "drapolix://?type=4&url=http://a.b/c=d",
                            "drapolix://", "drapolix://?jid=12"}) {
        router.handleOpenURL(url);
    }
    // Three seconds, past the retry, so a screen that had merely been put off would be on top by
    // now.
    clock().advance(QYLaunchController::kRetryDelay + 1);
    EXPECT_EQ(topClass(), "HomeOfMensVC")
        << "none of these, and not the link that came before he signed in";

    router.handleOpenURL("drapolix://?type=9&jid=%E4%B8%AD");
    EXPECT_EQ(alert(), nullptr) << "links never ask";
    clock().advance(1);
    const auto omnibus =
        std::dynamic_pointer_cast<OmnibusDetailVC>(navigator()->topViewController());
    ASSERT_NE(omnibus, nullptr);
    EXPECT_EQ(omnibus->jid(), "%E4%B8%AD") << "no percent-decoding";
}

TEST_F(LaunchRoutingTest, QueryParsingKeepsPairsOfExactlyTwoPieces) {
    // Traced by part: "a=1" is stored and later replaced by "a=4"; "b=2=3" has three pieces and
    // "c" has one, so both go; "d=%20x" keeps its escape; "=e" has two pieces and is kept under
    // the empty key.
    const auto parsed = QYLaunchController::parameterAnalysis("a=1&b=2=3&c&a=4&d=%20x&=e");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(sys::Value(*parsed),
              (sys::Value(sys::Dictionary{{"a", "4"}, {"d", "%20x"}, {"", "e"}})));
    EXPECT_FALSE(QYLaunchController::parameterAnalysis(""));
    // A value that is not a string gives none, just like the empty query.
    EXPECT_FALSE(QYLaunchController::parameterAnalysis(sys::Value(3)));
}

// A screen that finds no stack waits two seconds for the role home of the session its link
// came under: it is built for him, so it never lands on the login screen or another man's home.
TEST_F(LaunchRoutingTest, WithoutAStackTheScreenWaitsTwoSecondsForItsOwnSessionsHome) {
    struct Case {
        const char* name;
        std::function<void(const std::shared_ptr<sys::ViewController>& home)> meanwhile;
        const char* topThen;  // after the retry; "" with no stack
    };
    const auto showLogin = [this] { delegate->installRoot(std::make_shared<LoginVC>()); };
    const Case cases[] = {
        {"his home comes back", [this](const auto& home) { delegate->installRoot(home); },
         "OmnibusDetailVC"},
        {"no stack comes", [](const auto&) {}, ""},
        {"the login screen comes while he is signed in", [&](const auto&) { showLogin(); },
         "LoginVC"},
        {"he signs out to the login screen",
         [&](const auto&) {
             UserCenter::sharedInstance().logout();
             showLogin();
         },
         "LoginVC"},
        {"another man signs in to his home",
         [this](const auto&) {
             // The second man has the same gender, so his home has the same class as the first
             // one's. What tells them apart is the session, and the omnibus must not land on his
             // home.
             UserCenter::sharedInstance().logout();
             signIn(1, "43");
         },
         "HomeOfMensVC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        signIn(1);
        // Taken before dropRoot(), after which there is no navigator to ask. The pointer also
        // keeps the home alive, so the first case can install the very same one again.
        const auto home = navigator()->viewControllers().front();
        delegate->dropRoot();
        QYLaunchController::sharedInstance()->handleOpenURL("drapolix://?type=9&jid=3");
        c.meanwhile(home);
        const std::string before = topClass();
        // The check falls 1.99 seconds after the link; the next step brings the clock to 2.49,
        // beyond the retry at 2. The top screen before it is whatever the case itself installed,
        // or "" without a stack.
        clock().advance(QYLaunchController::kRetryDelay - 0.01);
        EXPECT_EQ(topClass(), before) << "nothing before the retry";
        clock().advance(0.5);
        EXPECT_EQ(topClass(), c.topThen);
    }
}

}  // namespace
