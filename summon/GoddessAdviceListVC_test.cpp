/*
 * Drives the advice list against a scripted service and a clock moved by hand, from the choice of
 * a row to the chat, the alert or the profile that follows. The fixture pushes one list onto the
 * navigator, and choose() carries a request through to the end of its HUD, after which a test
 * looks at the top screen or the visible alert. Time matters throughout: screens are checked once
 * the transition has passed, and the goods arrive only after kMessageDelay. The last two tests
 * change the session before the answer and after it.
 */
#include "summon/GoddessAdviceListVC.h"

#include <gtest/gtest.h>

#include "account/PeopleModelItem.h"
#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "chat/MessageModel.h"
#include "chat/SmsListVC.h"
#include "homes/NormalUserProfileVC.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/ProgressHUD.h"
#include "summon/GoddessAdviceSearchVC.h"
#include "summon/SummonTest.h"
#include "ui/TNListModel.h"

namespace {

// The chat's rows, as its list shows them.
std::vector<std::shared_ptr<MessageModel>> rows(const SmsListVC& chat) {
    std::vector<std::shared_ptr<MessageModel>> out;
    for (const auto& item : chat.model()->modelItemArray()) {
        out.push_back(std::static_pointer_cast<MessageModel>(item));
    }
    return out;
}

// Stands for a row the man taps; the friends list served to the fixture is empty, so rows are
// built by hand and passed straight to the selection method.
std::shared_ptr<PeopleModelItem> person(const std::string& uid, std::int64_t gender) {
    auto item = std::make_shared<PeopleModelItem>();
    item->setUserID(uid);
    item->setNickName("女神" + uid);
    item->setGender(gender);
    return item;
}

class GoddessAdviceTest : public SummonTest {
protected:
    void SetUp() override {
        SummonTest::SetUp();
        // Both replies have to be in place before the push below, since showing the list sends its
        // friends request.
        service.reply("GET", "/api/user/my_friends",
                      R"({"errCode":200,"errMsg":"","data":{"nextpage":"0","list":[]}})");
        service.reply("GET", "/api/tools/lack_info", R"({"errCode":200,"errMsg":"","data":{}})");
        list = sys::ViewController::make<GoddessAdviceListVC>();
        list->setUid(kManID);
        list->setGids("11,12,13");
        navigator->pushViewController(list, false);
        loop().runUntilIdle();
    }

    // Chooses the goddess of a row and waits for the service's answer.
    void choose(const std::string& reply) {
        service.reply("GET", GoddessAdviceListVC::kAdvicePath, reply);
        // Taken before the choice, so the wait below ends on this request and not on one from an
        // earlier call in the same test.
        const auto before = service.requests("GET", GoddessAdviceListVC::kAdvicePath).size();
        list->TNBaseTableViewControllerItemSelected(person("2001", 0),
                                                    sys::IndexPath::forRow(0, 0));
        EXPECT_TRUE(sys::ProgressHUD::HUDForView(window()));
        // The HUD goes (at once transparent, then removed) once the answer is in.
        ASSERT_TRUE(loop().runUntil([&] {
            const auto hud = sys::ProgressHUD::HUDForView(window());
            return service.requests("GET", GoddessAdviceListVC::kAdvicePath).size() > before &&
                   (!hud || hud->alpha() == 0);
        }));
        // An alpha of 0 only means the fade has begun; the view is removed once the animation's
        // time has passed on the test clock.
        clock().advance(sys::ProgressHUD::kAnimationDuration);
        EXPECT_FALSE(sys::ProgressHUD::HUDForView(window()));
    }

    std::shared_ptr<SmsListVC> topChat() const {
        return std::dynamic_pointer_cast<SmsListVC>(navigator->topViewController());
    }
    static std::shared_ptr<sys::AlertView> alert() {
        const auto alerts = sys::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }

    std::shared_ptr<GoddessAdviceListVC> list;
};

// Puts the verdict and the goddess's fields in one `data` record, the shape the list parses.
// Neither argument is escaped, so a quote in `msg` would break the JSON.
std::string advice(const std::string& status, const std::string& msg) {
    return R"({"errCode":200,"errMsg":"","data":{"user_status":")" + status + R"(","msg":")" + msg +
           R"(","uid":"2001","nickname":"苏小暖","sex":"0"}})";
}

TEST_F(GoddessAdviceTest, TheListHasNoSearchButtonAndAsksWithTheGoods) {
    EXPECT_EQ(list->title(), "我的女神");
    EXPECT_TRUE(list->navigationItem()->rightBarButtonItems().empty());
    ASSERT_TRUE(
        loop().runUntil([&] { return !service.requests("GET", "/api/user/my_friends").empty(); }));
    const auto page = service.requests("GET", "/api/user/my_friends").front();
    EXPECT_EQ(page.queryValue("uid"), kManID);
    EXPECT_EQ(page.queryValue("token"), kToken);
    EXPECT_EQ(page.queryValue("nextpage"), "0");
    choose(advice("1", ""));
    const auto sent = service.requests("GET", GoddessAdviceListVC::kAdvicePath).back();
    EXPECT_EQ(sent.queryValue("uid"), "2001");
    EXPECT_EQ(sent.queryValue("gids"), "11,12,13");
    EXPECT_EQ(sent.queryValue("token"), kToken);
}

TEST_F(GoddessAdviceTest, ThePermissionAnswerDecidesWhatFollows) {
    // One answer and what it should lead to; `press` matters only with an alert, and `chat` and
    // `ownProfile` describe the top screen after the press.
    struct Case {
        std::string reply;
        std::string alertMessage;  // "" when no alert
        std::string press;         // the button pressed, if any
        bool chat;
        bool ownProfile;
        std::string toast;
    };
    // Status "1" is tried without a message, then with one and each button; "0" and "2" share the
    // refused path; the last answer fails outright and shows a toast.
    const std::vector<Case> cases{
        {advice("1", ""), "", "", true, false, ""},
        {advice("1", "她今天很忙，还要发起吗？"), "她今天很忙，还要发起吗？", "发起", true, false,
         ""},
        {advice("1", "她今天很忙，还要发起吗？"), "她今天很忙，还要发起吗？", "取消", false, false,
         ""},
        {advice("0", "请先完善身高体重"), "请先完善身高体重", "前往", false, true, ""},
        {advice("2", "请先完善身高体重"), "请先完善身高体重", "取消", false, false, ""},
        {R"({"errCode":500,"errMsg":"服务器忙"})", "", "", false, false, "服务器忙"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply + " " + c.press);
        choose(c.reply);
        if (c.alertMessage.empty()) {
            EXPECT_FALSE(alert());
        } else {
            ASSERT_TRUE(alert());
            EXPECT_EQ(alert()->message(), c.alertMessage);
            alert()->pressButtonWithTitle(c.press);
        }
        // In the case without an alert the delay already started inside choose(), so the HUD's
        // animation and this transition together must stay under kMessageDelay for the rows below
        // to be still empty.
        clock().advance(sys::ViewController::kTransitionDuration);
        const auto chat = topChat();
        EXPECT_EQ(chat != nullptr, c.chat);
        if (chat) {
            EXPECT_EQ(chat->userInfo()->userID(), "2001");
            EXPECT_TRUE(rows(*chat).empty()) << "the goods follow a second later";
            clock().advance(GoddessAdviceListVC::kMessageDelay);
            ASSERT_TRUE(loop().runUntil([&] { return rows(*chat).size() == 1; }));
            EXPECT_EQ(rows(*chat)[0]->content, "我喜欢这3件,帮我选一下吧");
        }
        const auto profile =
            std::dynamic_pointer_cast<NormalUserProfileVC>(navigator->topViewController());
        EXPECT_EQ(profile != nullptr, c.ownProfile);
        if (profile) {
            EXPECT_EQ(profile->uid(), kManID);
        }
        if (!c.toast.empty()) {
            EXPECT_TRUE(shows(c.toast));
        }
        // Each case starts from the list again; two seconds outlast the one-second delay, so no
        // goods left over reach the next case.
        navigator->popToViewController(list, false);
        clock().advance(2);
    }
}

TEST_F(GoddessAdviceTest, TheGoodsAreCountedByTheirIds) {
    // The first pair fixes the element type, which lets the others be bare braces; "" and "11,"
    // pin down that empty parts count too.
    for (const auto& [gids, count] :
         {std::pair{"11,12,13", "3"}, {"11", "1"}, {"", "1"}, {"11,", "2"}}) {
        auto chat = sys::ViewController::make<SmsListVC>("2001", "苏小暖", "");
        GoddessAdviceListVC::sendGoodsLater(chat, gids);
        clock().advance(GoddessAdviceListVC::kMessageDelay);
        ASSERT_TRUE(loop().runUntil([&] { return rows(*chat).size() == 1; })) << gids;
        EXPECT_EQ(rows(*chat)[0]->content, std::string("我喜欢这") + count + "件,帮我选一下吧");
        EXPECT_EQ(rows(*chat)[0]->message->ext()["goods"].asString(), gids);
    }
}

TEST_F(GoddessAdviceTest, TheSearchOpensASecondChatWithoutAsking) {
    choose(advice("1", ""));
    // Lets the first chat open and its goods go out, so that what comes later belongs to the
    // second.
    clock().advance(2);
    const auto first = topChat();
    ASSERT_TRUE(first);
    // Called directly, since viewDidLoad took the button away.
    list->onClickedSearch();
    clock().advance(sys::ViewController::kTransitionDuration);
    const auto search =
        std::dynamic_pointer_cast<GoddessAdviceSearchVC>(navigator->topViewController());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->gids(), "11,12,13");

    // Taken after the first ask, so an equal count at the end proves that the search sent none of
    // its own.
    const auto asked = service.requests("GET", GoddessAdviceListVC::kAdvicePath).size();
    search->TNBaseTableViewControllerItemSelected(person("2001", 0), sys::IndexPath::forRow(0, 0));
    clock().advance(sys::ViewController::kTransitionDuration);
    const auto second = topChat();
    ASSERT_TRUE(second);
    // `first` still holds the earlier chat, so a different pointer means a new object even though
    // both are for user 2001.
    EXPECT_NE(second, first);
    clock().advance(GoddessAdviceListVC::kMessageDelay);
    EXPECT_TRUE(loop().runUntil([&] { return rows(*second).size() == 1; }));
    EXPECT_EQ(service.requests("GET", GoddessAdviceListVC::kAdvicePath).size(), asked);
}

// An ask belongs to the session it went out under: answered after he signed out, or after
// another man signed in, it opens no chat and sends no goods under the next account.
TEST_F(GoddessAdviceTest, AnAskAnsweredAfterItsSessionEndedOpensNoChat) {
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { AppWindowTest::signIn("1002", "周然", 1); })) {
        SCOPED_TRACE(c.name);
        // The case before may have left him signed out or another man signed in, so a fresh
        // session is opened for this ask.
        UserCenter::sharedInstance().logout();
        signInMan();
        navigator->popToViewController(list, false);
        service.reply("GET", GoddessAdviceListVC::kAdvicePath, advice("1", ""));
        // The answer is ready but held back, which leaves a gap between request and reply for
        // `meanwhile` to change the session in. choose() would not do here, as it waits for the
        // answer.
        service.hold("GET", GoddessAdviceListVC::kAdvicePath);
        list->TNBaseTableViewControllerItemSelected(person("2001", 0),
                                                    sys::IndexPath::forRow(0, 0));
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.waiting("GET", GoddessAdviceListVC::kAdvicePath) == 1; }));
        c.meanwhile();
        service.release("GET", GoddessAdviceListVC::kAdvicePath);
        settle();
        // The transition and the delay are run through even when no chat is expected, so one
        // wrongly opened would be on top by the check.
        clock().advance(sys::ViewController::kTransitionDuration);
        clock().advance(GoddessAdviceListVC::kMessageDelay);
        loop().runUntilIdle();
        const auto chat = topChat();
        EXPECT_EQ(chat != nullptr, c.stands);
        if (chat) {
            EXPECT_EQ(chat->userInfo()->userID(), "2001");
            EXPECT_TRUE(loop().runUntil([&] { return rows(*chat).size() == 1; }));
        }
    }
}

// What an ask leaves for later belongs to its session too: the goods sent a second after the
// chat opens, and the alert's "发起" pressed after he signed out, do nothing under the next
// account.
TEST_F(GoddessAdviceTest, WhatAnAskLeavesForLaterDoesNothingOnceItsSessionEnded) {
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { AppWindowTest::signIn("1002", "周然", 1); })) {
        SCOPED_TRACE(c.name);
        UserCenter::sharedInstance().logout();
        signInMan();
        navigator->popToViewController(list, false);
        choose(advice("1", ""));
        clock().advance(sys::ViewController::kTransitionDuration);
        const auto chat = topChat();
        ASSERT_TRUE(chat);
        c.meanwhile();
        clock().advance(GoddessAdviceListVC::kMessageDelay);
        loop().runUntilIdle();
        if (c.stands) {
            EXPECT_TRUE(loop().runUntil([&] { return rows(*chat).size() == 1; }))
                << "the goods a second later";
        } else {
            EXPECT_TRUE(rows(*chat).empty()) << "no goods a second later";
        }

        // The alert half needs its own session and the list on top again, since `meanwhile` may
        // have ended the first session and the chat was left open.
        UserCenter::sharedInstance().logout();
        signInMan();
        navigator->popToViewController(list, false);
        choose(advice("1", "她今天很忙，还要发起吗？"));
        ASSERT_TRUE(alert());
        c.meanwhile();
        // The alert can outlive the session, so its button still works; the handler itself has to
        // find out that it must do nothing.
        alert()->pressButtonWithTitle("发起");
        clock().advance(sys::ViewController::kTransitionDuration +
                        GoddessAdviceListVC::kMessageDelay);
        loop().runUntilIdle();
        EXPECT_EQ(topChat() != nullptr, c.stands) << "the alert's 发起";
    }
}

}  // namespace
