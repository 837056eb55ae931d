/*
 * Runs the chat gate against canned service replies and checks what the user ends up with: an
 * opened chat, a one-button alert, a two-button choice or nothing. Each test sets a reply, asks
 * through requestChatpermissionWithUser() and turns the run loop until the outcome shows. Two
 * tests also end or change the session, one while the answer is held back and one while the choice
 * is on screen. The opened chat is represented by a flag set in the success block, so no chat
 * screen is pushed here.
 */
#include "chat/ChatPermission.h"

#include <gtest/gtest.h>

#include "account/SessionCases.h"
#include "chat/ChatListsTest.h"
#include "homes/GoddessProfileVC.h"
#include "homes/NormalUserProfileVC.h"
#include "platform/uikit/AlertView.h"

namespace {

class ChatPermissionTest : public ChatListsTest {
protected:
    // The values are pasted into the JSON unescaped, so they must hold no quotes or backslashes.
    // The count travels as text, which lets a case send "" for no count.
    static std::string reply(const std::string& status, const std::string& calls,
                             const std::string& msg) {
        return R"({"errCode":200,"errMsg":"","data":{"user_status":")" + status +
               R"(","call_nums":")" + calls + R"(","msg":")" + msg + R"("}})";
    }
    static std::shared_ptr<UserInfo> goddess() {
        auto user = std::make_shared<UserInfo>();
        user->setUserID(std::string("2001"));
        return user;
    }
    // Changes only the gender and keeps the same user signed in, since the gate reads the gender
    // from the current user.
    void signInAs(std::int64_t gender) {
        auto user = UserCenter::sharedInstance().currentUserInfo();
        user->setGender(gender);
        UserCenter::sharedInstance().saveCurrentUser(user);
    }
    // Asks the gate and answers how it ended: "open", or the alert's message (its title for
    // the one-button alert).
    std::string ask(const std::string& type) {
        bool opened = false;
        ChatPermission::requestChatpermissionWithUser(*goddess(), type, [&] { opened = true; });
        // Either outcome ends the wait, so an alert left over from an earlier question would be
        // taken for this one's answer. Callers that ask again must close it first.
        EXPECT_TRUE(
            loop().runUntil([&] { return opened || !sys::AlertView::visibleAlerts().empty(); }));
        if (opened) return "open";
        const auto alerts = sys::AlertView::visibleAlerts();
        if (alerts.empty()) return "nothing";
        lastAlert_ = alerts.back();
        // A choice has its text in the message, the one-button alert in the title. A choice with
        // an empty message gives "" here, as both are empty.
        return lastAlert_->message().empty() ? lastAlert_->title() : lastAlert_->message();
    }

    std::shared_ptr<sys::AlertView> lastAlert_;
};

TEST_F(ChatPermissionTest, TheServiceDecidesWithinAMansQuota) {
    struct Case {
        std::int64_t gender;
        std::string type, status, calls, msg;
        std::string outcome;
        std::vector<std::string> buttons;
    };
    // The first three rows show the quota's edges: 0 and -3 calls stop a man with types "2" and
    // "1", while type "3" opens with 0. The next two open because the user is not a man or the
    // count is empty. The last three give choices: 发起 for status "1" with a message, 前往 for any
    // other status, even with 5 calls left or no message at all.
    const std::vector<Case> cases{
        {1, "2", "1", "0", "今天的机会用完了", "今天的机会用完了", {"确定"}},
        {1, "1", "1", "-3", "用完了", "用完了", {"确定"}},
        {1, "3", "1", "0", "", "open", {}},
        {0, "1", "1", "0", "", "open", {}},
        {1, "1", "1", "", "", "open", {}},
        {1, "1", "1", "2", "还剩2次", "还剩2次", {"取消", "发起"}},
        {1, "2", "0", "5", "先完善资料", "先完善资料", {"取消", "前往"}},
        {0, "3", "2", "", "", "", {"取消", "前往"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + "/" + c.status + "/" + c.calls);
        signInAs(c.gender);
        service.reply("GET", ChatPermission::kCheckPath, reply(c.status, c.calls, c.msg));
        EXPECT_EQ(ask(c.type), c.outcome);
        // The rows that open list no buttons; for them lastAlert_ may still be the alert of an
        // earlier row.
        if (!c.buttons.empty()) {
            ASSERT_TRUE(lastAlert_);
            std::vector<std::string> titles;
            for (std::int64_t i = 0; i < lastAlert_->numberOfButtons(); ++i) {
                titles.push_back(lastAlert_->buttonTitleAtIndex(i));
            }
            EXPECT_EQ(titles, c.buttons);
            // Closes the alert through its first button, so the next row starts with none on
            // screen.
            lastAlert_->pressButtonAtIndex(0);
        }
    }
    // The latest request belongs to the last row, hence type "3".
    const auto sent = service.requests("GET", ChatPermission::kCheckPath).back();
    EXPECT_EQ(sent.queryValue("uid"), "2001");
    EXPECT_EQ(sent.queryValue("type"), "3");
    EXPECT_EQ(sent.queryValue("token"), kToken);
}

TEST_F(ChatPermissionTest, ChoosingTheOffersButtons) {
    service.reply("GET", ChatPermission::kCheckPath, reply("1", "2", "还剩2次"));
    bool opened = false;
    ChatPermission::requestChatpermissionWithUser(*goddess(), "1", [&] { opened = true; });
    ASSERT_TRUE(loop().runUntil([] { return !sys::AlertView::visibleAlerts().empty(); }));
    sys::AlertView::visibleAlerts().back()->pressButtonWithTitle("发起");
    // The block has run by the time the press returns, so no turn of the loop is needed.
    EXPECT_TRUE(opened);

    // "前往" opens the signed-in man's own profile, not the other user's.
    service.reply("GET", ChatPermission::kCheckPath, reply("0", "", "先完善资料"));
    ChatPermission::requestChatpermissionWithUser(*goddess(), "1", [] {});
    ASSERT_TRUE(loop().runUntil([] { return !sys::AlertView::visibleAlerts().empty(); }));
    sys::AlertView::visibleAlerts().back()->pressButtonWithTitle("前往");
    const auto profile =
        std::dynamic_pointer_cast<NormalUserProfileVC>(navigator->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->uid(), kManID);
}

TEST_F(ChatPermissionTest, FailuresAndSignedOutOpenNothing) {
    service.reply("GET", ChatPermission::kCheckPath, R"({"errCode":500,"errMsg":"服务器忙"})");
    bool opened = false;
    ChatPermission::requestChatpermissionWithUser(*goddess(), "1", [&] { opened = true; });
    // An errCode of 500 reaches the failure handler, which shows the service's text and leaves the
    // block uncalled.
    ASSERT_TRUE(loop().runUntil([&] { return shows("服务器忙"); }));
    EXPECT_FALSE(opened);

    UserCenter::sharedInstance().logout();
    ChatPermission::requestChatpermissionWithUser(*goddess(), "1", [&] { opened = true; });
    loop().runUntilIdle();
    // The one request is from before the logout; the loop ran until idle first, so a second would
    // have been counted.
    EXPECT_EQ(service.requests("GET", ChatPermission::kCheckPath).size(), 1u);
}

// The gate's answer belongs to the session that asked: after a logout, or once another person
// signed in, it shows no alert and offers no choice (which would act for the wrong person).
TEST_F(ChatPermissionTest, AnAnswerForAnEndedSessionShowsNothing) {
    struct Answer {
        const char* name;
        std::string reply;
        std::string shown;
        bool choice;  // a two-button alert, not a toast
    };
    const Answer answers[] = {
        {"a failure", R"({"errCode":500,"errMsg":"服务器忙"})", "服务器忙", false},
        {"the 前往 choice", reply("0", "", "先完善资料"), "先完善资料", true},
        {"the 发起 choice", reply("1", "2", "还剩2次"), "还剩2次", true},
    };
    // The callback signs in another person for the cases that need one. In each case, stands tells
    // whether the asker's session still counts after meanwhile() has run.
    for (const accounttest::SessionCase& session :
         accounttest::sessionCases([] { signIn("1002", "路人", 1); })) {
        for (const Answer& answer : answers) {
            SCOPED_TRACE(std::string(session.name) + ", " + answer.name);
            // The previous pass may have ended the session, so the man signs in anew each time.
            signInMan();
            service.reply("GET", ChatPermission::kCheckPath, answer.reply);
            // Holding the reply fixes the order: the request is sent, the session changes, and
            // only then does the answer arrive.
            service.hold("GET", ChatPermission::kCheckPath);
            bool opened = false;
            ChatPermission::requestChatpermissionWithUser(*goddess(), "1", [&] { opened = true; });
            ASSERT_TRUE(loop().runUntil(
                [&] { return service.waiting("GET", ChatPermission::kCheckPath) == 1; }));
            session.meanwhile();
            service.release("GET", ChatPermission::kCheckPath);
            settle();
            EXPECT_EQ(shows(answer.shown), session.stands);
            EXPECT_EQ(!sys::AlertView::visibleAlerts().empty(), session.stands && answer.choice);
            // False even where the session stands, because 发起 has been offered but not pressed.
            EXPECT_FALSE(opened);
            // The alerts are closed and the clock moved on, so that nothing shown in this pass can
            // satisfy shows() in the next, which looks for the same texts again.
            for (const auto& alert : sys::AlertView::visibleAlerts()) alert->pressButtonAtIndex(0);
            clock().advance(3);
            loop().runUntilIdle();
        }
    }
}

// The gate's choice acts for the session it was shown under: pressed after a logout, or once
// another person signed in, "发起" opens no chat and "前往" opens nobody's profile.
TEST_F(ChatPermissionTest, AChoicePressedAfterItsSessionEndedDoesNothing) {
    struct Choice {
        const char* button;
        std::string reply;
    };
    const Choice choices[] = {{"发起", reply("1", "2", "还剩2次")},
                              {"前往", reply("0", "", "先完善资料")}};
    for (const accounttest::SessionCase& session :
         accounttest::sessionCases([] { signIn("1002", "路人", 1); })) {
        for (const Choice& choice : choices) {
            SCOPED_TRACE(std::string(session.name) + ", " + choice.button);
            signInMan();
            // An earlier 前往 may have left a profile on the stack; starting from the root keeps the
            // count of screens comparable.
            navigator->popToRootViewControllerAnimated(false);
            settle();
            service.reply("GET", ChatPermission::kCheckPath, choice.reply);
            bool opened = false;
            ChatPermission::requestChatpermissionWithUser(*goddess(), "1", [&] { opened = true; });
            ASSERT_TRUE(loop().runUntil([] { return !sys::AlertView::visibleAlerts().empty(); }));
            const auto screens = navigator->viewControllers().size();
            session.meanwhile();
            // The alert outlives the session change and its button still answers the press, so
            // what is tested is the action behind it.
            EXPECT_TRUE(
                sys::AlertView::visibleAlerts().back()->pressButtonWithTitle(choice.button));
            settle();
            // Each button has its own trace: 发起 sets the flag and pushes nothing, 前往 pushes a
            // profile and leaves the flag alone. Where the session does not stand, neither may
            // appear.
            EXPECT_EQ(opened, session.stands && std::string(choice.button) == "发起");
            EXPECT_EQ(navigator->viewControllers().size() > screens,
                      session.stands && std::string(choice.button) == "前往");
            EXPECT_TRUE(sys::AlertView::visibleAlerts().empty());
        }
    }
}

TEST_F(ChatPermissionTest, FollowSendsTheUser) {
    service.reply("GET", ChatPermission::kFollowPath, R"({"errCode":200,"errMsg":""})");
    ChatPermission::requestForFollow(*goddess());
    // A follow reports no outcome, so the test waits for the request itself to reach the service.
    ASSERT_TRUE(loop().runUntil(
        [&] { return service.requests("GET", ChatPermission::kFollowPath).size() == 1; }));
    EXPECT_EQ(service.requests("GET", ChatPermission::kFollowPath)[0].queryValue("uid"), "2001");
}

}  // namespace
