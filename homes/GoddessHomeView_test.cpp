/*
 * Tests the side panel inside a real home screen, with a scripted service in place of the network.
 * The fixture signs a goddess in, loads a full card and hands over the panel; each test then sends
 * new replies or calls the panel's tap targets, and checks the card's views by tag or the screen
 * that was pushed. Two tests hold a reply back while the session changes, to see whether a late
 * answer still has an effect.
 */
#include "homes/GoddessHomeView.h"

#include <gtest/gtest.h>

#include "account/ConfigVC.h"
#include "account/PeopleModelItem.h"
#include "account/SessionCases.h"
#include "chat/SmsListVC.h"
#include "homes/GoddessFansVC.h"
#include "homes/GoddessHomeVC.h"
#include "homes/GoddessProfileVC.h"
#include "homes/HomesTest.h"
#include "homes/NormalUserProfileVC.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationItem.h"
#include "shell/QYWebVC.h"
#include "ui/StarView.h"

namespace {

// Written out with a leading slash, which GoddessHomeView::kCardPath does not have.
constexpr const char* kCard = "/api/user/nv_user_list";

// Takes the inside of the data object, fields parted by commas without braces, and wraps it as a
// successful reply.
std::string card(const std::string& fields) {
    return R"({"errCode":200,"data":{)" + fields + "}}";
}

class GoddessHomeViewTest : public HomesTest {
protected:
    void SetUp() override {
        HomesTest::SetUp();
        // User and reply must both be ready before the home is made, because the panel reads the
        // one and requests the other as soon as it is created.
        signInGoddess();
        service.reply(
            "GET", kCard,
            card(R"("info_num":"80","msg":"本周热度","content":"多回复","multiple":"1.5",)"
                 R"("linkwebview":"http://127.0.0.1/mall","point_count":120,)"
                 R"("follow_num":"7","tags":["温柔","爱笑"],"vip":"1","percentage":"50",)"
                 R"("order_status":"1")"));
        home = sys::ViewController::make<GoddessHomeVC>();
        navigator->setViewControllers({home}, false);
        loop().runUntilIdle();
        panel = home->goddessHomeView();
        settle();
    }

    // Sends the card's request again with that reply.
    void reload(const std::string& reply) {
        service.reply("GET", kCard, reply);
        panel->requestData();
        settle();
    }

    std::string text(std::int64_t tag) const { return panel->label(tag)->text(); }
    bool hidden(std::int64_t tag) const { return panel->outlet(tag)->isHidden(); }
    // Tells only whether the cloud holds a view: 1 if it does, 0 if it is empty. The two tags of
    // the first reply also give 1.
    std::size_t tagWords() const {
        const auto& cloud = panel->outlet(205)->subviews();
        return cloud.empty() ? 0 : 1;
    }

    std::shared_ptr<GoddessHomeVC> home;
    std::shared_ptr<GoddessHomeView> panel;
};

// The reply gives point_count as a number and follow_num as a string, so this also shows that both
// forms end up as text.
TEST_F(GoddessHomeViewTest, TheCardShowsTheReply) {
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->superview(), window());
    EXPECT_EQ(text(203), "苏小暖");
    EXPECT_EQ(text(204), "资料完成度80%");
    EXPECT_EQ(text(206), "本周热度");
    EXPECT_EQ(text(207), "多回复");
    EXPECT_EQ(text(208), "x1.5");
    EXPECT_EQ(text(212), "(120)\n积分商城");
    EXPECT_EQ(text(213), "(7)\n我的粉丝");
    EXPECT_FALSE(hidden(214));
    EXPECT_FALSE(hidden(211));
    EXPECT_EQ(tagWords(), 1u);
    EXPECT_EQ(panel->pointUrl(), "http://127.0.0.1/mall");
    EXPECT_EQ(panel->outlet(209)->transform().a, 82) << "50 percent of 165, whole";
}

TEST_F(GoddessHomeViewTest, MissingValuesGiveEmptyTextsAndKeepTagsAndBar) {
    // Each value is unusable in its own way: tags is a string where an array is needed, vip is not
    // "1", and the percentage is below zero. The fields left out check the empty texts.
    reload(card(R"("tags":"none","vip":"true","percentage":"-3")"));
    EXPECT_EQ(text(204), "资料完成度%");
    EXPECT_EQ(text(208), "x");
    EXPECT_EQ(text(213), "()\n我的粉丝");
    EXPECT_TRUE(hidden(214));
    EXPECT_TRUE(hidden(211));
    EXPECT_EQ(tagWords(), 1u) << "the old cloud stays";
    EXPECT_EQ(panel->outlet(209)->transform().a, 82) << "the bar stays";

    // The bar moves again once usable values arrive: 100 gives the full 165, and 33 gives 54
    // because 54.45 loses its fraction.
    for (const auto& [percent, scale] : {std::pair{"100", 165.0}, std::pair{"33", 54.0}}) {
        reload(card(std::string(R"("percentage":")") + percent + "\""));
        EXPECT_EQ(panel->outlet(209)->transform().a, scale) << percent;
    }
}

TEST_F(GoddessHomeViewTest, AFailedLoadShowsItsTextAndKeepsTheCard) {
    // An errCode of 5 is handled as a failure although the service did answer, and its errMsg is
    // the text in the alert.
    reload(R"({"errCode":5,"errMsg":"服务忙"})");
    EXPECT_TRUE(shows("服务忙"));
    EXPECT_EQ(text(212), "(120)\n积分商城");
}

// A card answered after the session that asked ended shows nobody its failure, and its values
// never reach a panel still there.
TEST_F(GoddessHomeViewTest, ACardOfAnEndedSessionShowsNothing) {
    // Each case changes the session between request and reply, and its stands value says whether
    // the reply should still count. Every case runs once with a good reply and once with a failed
    // one, as these take different callbacks.
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { signIn("2002", "林晚", 0); })) {
        SCOPED_TRACE(c.name);
        for (const bool fails : {false, true}) {
            // Needed in every round, because the round before may have ended the session.
            signInGoddess();
            service.reply("GET", kCard,
                          fails ? R"({"errCode":5,"errMsg":"服务忙"})" : card(R"("msg":"晚到的")"));
            service.hold("GET", kCard);
            panel->requestData();
            // Waits until the request has really reached the service. Otherwise the session could
            // change before the request was made, and the reply would not be late.
            ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", kCard) == 1; }));
            c.meanwhile();
            service.release("GET", kCard);
            settle();
            if (fails) {
                EXPECT_EQ(shows("服务忙"), c.stands);
            } else {
                EXPECT_EQ(text(206) == "晚到的", c.stands);
            }
            clock().advance(2);
            loop().runUntilIdle();
            // Asks for the usual text again, so that a late text shown in one round is not
            // mistaken for a new one in the next.
            reload(card(R"("msg":"本周热度")"));
        }
    }
}

TEST_F(GoddessHomeViewTest, TheFuncZoneOpensThePointMallUpToItsMiddleAndHerFansBeyond) {
    // The exact middle and one point beyond it are tried, since the middle itself still belongs to
    // the mall.
    const double middle = panel->outlet(303)->bounds().width() / 2;
    panel->openFunc(middle);
    EXPECT_TRUE(std::dynamic_pointer_cast<QYWebVC>(topAfterPush()));
    EXPECT_TRUE(hidden(211)) << "the order marker goes once the mall is opened";

    panel->openFunc(middle + 1);
    const auto fans = std::dynamic_pointer_cast<GoddessFansVC>(topAfterPush());
    ASSERT_TRUE(fans);
    EXPECT_EQ(fans->title(), "苏小暖的粉丝");
    EXPECT_EQ(fans->uid(), kGoddessID);
    // The list carries the ID of the signed-in goddess, which makes it her own.
    EXPECT_TRUE(fans->navigationItem()->rightBarButtonItem()) << "her own list can search";
}

TEST_F(GoddessHomeViewTest, TheScreensThePanelOpensHaveADarkStatusBar) {
    auto& app = sys::Application::shared();
    home->showLeftView();
    // Gives the panel time to slide in; the light status bar is expected only once it is open.
    clock().advance(1);
    loop().runUntilIdle();
    ASSERT_EQ(app.statusBarStyle(), sys::StatusBarStyle::LightContent) << "over the dark panel";
    const std::vector<PanelScreen> cases{
        {"我的粉丝", [&] { panel->openFunc(panel->outlet(303)->bounds().width()); }},
        {"邀请好友",
         [&] {
             panel->didSelectRowAtIndexPath(*panel->tableView(), sys::IndexPath::forRow(0, 0));
         }},
    };
    expectDarkStatusBarOver(cases, home);
}

TEST_F(GoddessHomeViewTest, CustomerServiceOpensItsChatAlsoWhenTheLookUpFails) {
    auto& table = *panel->tableView();
    EXPECT_EQ(panel->numberOfRowsInSection(table, 0), 5);
    // The name in this reply differs from the built-in one, so the chat's title shows which of the
    // two was used.
    service.reply("GET", GoddessHomeView::kUserInfoPath,
                  R"({"errCode":200,"data":{"uid":"31","nickname":"小助手","avatar":""}})");
    panel->didSelectRowAtIndexPath(table, sys::IndexPath::forRow(1, 0));
    settle();
    auto chat = std::dynamic_pointer_cast<SmsListVC>(topAfterPush());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->title(), "小助手");

    // A plain 500 makes the look-up fail, and the chat must then open under the fixed name.
    service.reply("GET", GoddessHomeView::kUserInfoPath, "down", 500, "text/plain");
    panel->didSelectRowAtIndexPath(table, sys::IndexPath::forRow(1, 0));
    settle();
    chat = std::dynamic_pointer_cast<SmsListVC>(topAfterPush());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->title(), "客服");

    panel->didSelectRowAtIndexPath(table, sys::IndexPath::forRow(4, 0));
    EXPECT_TRUE(std::dynamic_pointer_cast<ConfigVC>(topAfterPush()));
}

// The customer-service look-up answered after its session ended opens no chat: not over the
// login screen, not in the next person's session, whether the look-up succeeds or fails.
TEST_F(GoddessHomeViewTest, ALateCustomerServiceLookUpOpensNoChat) {
    // Searches the whole stack, as a chat could also lie beneath another screen.
    const auto chatOpen = [&] {
        for (const auto& screen : navigator->viewControllers())
            if (std::dynamic_pointer_cast<SmsListVC>(screen)) return true;
        return false;
    };
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { signIn("2002", "林晚", 0); })) {
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fails ? ", the look-up fails" : ""));
            signInGoddess();
            // Removes a chat opened in the round before, which chatOpen would otherwise find
            // again.
            navigator->popToRootViewControllerAnimated(false);
            loop().runUntilIdle();
            if (fails) {
                service.reply("GET", GoddessHomeView::kUserInfoPath, "down", 500, "text/plain");
            } else {
                service.reply("GET", GoddessHomeView::kUserInfoPath,
                              R"({"errCode":200,"data":{"uid":"31","nickname":"小助手"}})");
            }
            // Held only for this look-up, so the session can change while the answer is
            // outstanding.
            service.hold("GET", GoddessHomeView::kUserInfoPath);
            panel->didSelectRowAtIndexPath(*panel->tableView(), sys::IndexPath::forRow(1, 0));
            ASSERT_TRUE(loop().runUntil(
                [&] { return service.waiting("GET", GoddessHomeView::kUserInfoPath) == 1; }));
            c.meanwhile();
            service.release("GET", GoddessHomeView::kUserInfoPath);
            settle();
            topAfterPush();
            EXPECT_EQ(chatOpen(), c.stands);
        }
    }
}

TEST_F(GoddessHomeViewTest, PeopleListsOpenTheProfileByTheRowsGender) {
    auto fans = sys::ViewController::make<GoddessFansVC>();
    // An ID other than the signed-in user's, and no name set: the title falls back to the one
    // without a nickname, and the search button is absent.
    fans->setUid("2002");
    navigator->pushViewController(fans, false);
    EXPECT_EQ(fans->title(), "我的粉丝");
    EXPECT_FALSE(fans->navigationItem()->rightBarButtonItem()) << "another goddess's fans";
    struct Case {
        std::int64_t gender;
        bool goddessPage;
    };
    // Only gender 0 leads to the goddess page. 1 and 2 both lead to the normal one, so the test is
    // for zero and not for one particular other value.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}}) {
        auto person = std::make_shared<PeopleModelItem>();
        person->setUserID("9");
        person->setGender(c.gender);
        fans->TNBaseTableViewControllerItemSelected(person, sys::IndexPath::forRow(0, 0));
        const auto page = topAfterPush();
        EXPECT_EQ(std::dynamic_pointer_cast<GoddessProfileVC>(page) != nullptr, c.goddessPage);
        EXPECT_EQ(std::dynamic_pointer_cast<NormalUserProfileVC>(page) != nullptr, !c.goddessPage);
        // Back to the list, so that the next round's top screen is the page it pushed itself.
        navigator->popToViewController(fans, false);
    }
}

}  // namespace
