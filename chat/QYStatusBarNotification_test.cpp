/*
 * Feeds hand-built messages to the shared banner and checks its text, count and visibility after
 * each. The cases cover switching conversations, unverified senders, a change of the signed-in
 * user, the tap and the shake. Banner tests build their messages with from(), which can also forge
 * the sender entry; the shake test steps the fixture's clock and reads the position on screen at
 * each moment.
 */
#include "chat/QYStatusBarNotification.h"

#include <gtest/gtest.h>

#include "chat/LianxuPushManger.h"
#include "chat/SystemChatUserID.h"
#include "platform/kits/im/IMMessageBody.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"
#include "summon/SummonTest.h"
#include "ui/QYStatusBarView.h"

namespace {

// Each test begins with a goddess signed in, because a man's account would hide the banner before
// anything is counted.
class QYStatusBarNotificationTest : public SummonTest {
protected:
    void SetUp() override {
        SummonTest::SetUp();
        signInGoddess();
    }

    // A text from `uid` to the signed-in goddess; the sender entry names `claimed` (by default
    // the real sender) with that nickname, or there is none when `nickname` is none.
    static sys::IMMessagePtr from(const std::string& uid,
                                  std::optional<std::string> nickname = std::nullopt,
                                  std::optional<std::string> claimed = std::nullopt) {
        // The message's origin and conversation both carry the real `uid`. `claimed` affects the
        // extension alone, which is how a forged sender is made.
        auto message = std::make_shared<sys::IMMessage>(
            LianxuPushManger::chatIDForUserID(kGoddessID),
            std::vector<sys::IMMessageBody>{sys::IMMessageBody::textBody("在吗")});
        message->setFrom(LianxuPushManger::chatIDForUserID(uid));
        message->setConversationChatter(LianxuPushManger::chatIDForUserID(uid));
        if (nickname) {
            message->setExt(sys::Value::dictionary(
                {{"sender", sys::Value::dictionary(
                                {{"uid", claimed.value_or(uid)}, {"nickname", *nickname}})}}));
        }
        return message;
    }

    // No text and an empty text both read as "".
    std::string text() const { return banner.statusBarView()->message().value_or(""); }

    // The process-wide instance, so its state is not rebuilt for each test; the reset it registers
    // with sys::TestReset clears it.
    QYStatusBarNotification& banner = QYStatusBarNotification::shareInstance();
};

TEST_F(QYStatusBarNotificationTest, CountsOneConversationAtATimeAndSkipsTheSystemAccount) {
    struct Step {
        sys::IMMessagePtr message;
        std::string text;
        std::int64_t count;
    };
    // The system account's message leaves the text and the count of 2 as they were. The message
    // from 1004 then takes over and starts again at 1 instead of going on to 3.
    const std::vector<Step> steps = {
        {from("1003", "陈川"), "陈川发来1条消息", 1},
        {from("1003", "陈川"), "陈川发来2条消息", 2},
        {from(SystemChatUserID, "系统消息"), "陈川发来2条消息", 2},
        {from("1004", "周舟"), "周舟发来1条消息", 1},
    };
    for (const Step& step : steps) {
        banner.showStatusBarNotiWithNewMessage(step.message);
        EXPECT_EQ(text(), step.text);
        EXPECT_EQ(banner.count(), step.count);
        EXPECT_TRUE(banner.isShown());
    }
    EXPECT_EQ(banner.statusBarView()->notiLabel()->text(), "周舟发来1条消息");
    EXPECT_EQ(banner.userInfo()->userID(), "1004");
    EXPECT_EQ(banner.overlayWindow()->windowLevel(), sys::Window::kLevelStatusBar);
    EXPECT_EQ(banner.overlayWindow()->frame(), sys::Application::shared().statusBarFrame());

    banner.hideStatusBarNoti();
    EXPECT_FALSE(banner.isShown());
    banner.showStatusBarNoti();
    EXPECT_TRUE(banner.isShown());
    EXPECT_EQ(text(), "周舟发来1条消息") << "the same text comes back";

    banner.RemoveAllStatusBarNoti();
    banner.showStatusBarNoti();
    EXPECT_FALSE(banner.isShown()) << "nothing to show after a clear";
    EXPECT_EQ(banner.count(), 0);
}

TEST_F(QYStatusBarNotificationTest, SendersWithoutAVerifiedNicknameShowNothing) {
    // Three ways to lack a usable nickname: no extension, an empty nickname, and a message from
    // 1003 that claims to be 1004.
    for (const auto& message : {from("1003"), from("1003", ""), from("1003", "冒名", "1004")}) {
        // Clearing makes each message open a new conversation, so its sender is read afresh.
        banner.RemoveAllStatusBarNoti();
        banner.showStatusBarNotiWithNewMessage(message);
        EXPECT_FALSE(banner.isShown());
        EXPECT_EQ(banner.count(), 0);
        // The conversation is remembered even though nothing is shown or counted.
        EXPECT_EQ(banner.chatID(), LianxuPushManger::chatIDForUserID("1003"));
    }
    // After the loop this concerns the last message, the forged one: neither 1003 nor 1004 is
    // taken as its sender.
    EXPECT_TRUE(banner.userInfo()->userID().empty()) << "a claimed sender is not taken on trust";
}

TEST_F(QYStatusBarNotificationTest, AManNeverSeesTheBanner) {
    banner.showStatusBarNotiWithNewMessage(from("1003", "陈川"));
    ASSERT_TRUE(banner.isShown());
    signInMan();
    banner.showStatusBarNotiWithNewMessage(from("2002", "叶知秋"));
    EXPECT_FALSE(banner.isShown());
    // The 1 is left from the goddess's message; the man's hides the banner without resetting or
    // raising it.
    EXPECT_EQ(banner.count(), 1) << "nothing counted for him";
}

TEST_F(QYStatusBarNotificationTest, ATapHandsTheCountedSenderToTheBlock) {
    // Calling an empty std::function would throw, so this covers the check for a missing block.
    banner.onClickStatusView();  // no block: nothing
    std::vector<std::string> opened;
    banner.setClickBlock([&](const UserInfo& sender) { opened.push_back(sender.userID()); });
    banner.showStatusBarNotiWithNewMessage(from("1003", "陈川"));
    // Runs the block the banner installed in its view, so the whole path of a tap is covered, not
    // just onClickStatusView.
    banner.statusBarView()->clickBlock()();
    EXPECT_EQ(opened, std::vector<std::string>{"1003"});
}

TEST_F(QYStatusBarNotificationTest, SharkAnimationSwingsTheViewTenPointsEitherSideFourTimes) {
    const auto view = std::make_shared<sys::View>(sys::Rect{50, 30, 100, 40});
    const sys::Point rest = view->center();
    banner.sharkAnimation(*view);

    // One swing right to left takes 0.06 s and comes back the same way.
    struct Moment {
        double at;
        double x;
    };
    // The centre rests at x = 100, so the view moves between 110 and 90. One round trip takes 0.12
    // s: at 0.42 s three are done and the fourth is at its left end (3 × 0.12 + 0.06), and at 0.49
    // s the whole 0.48 s run is over.
    const std::vector<Moment> moments = {
        {0, rest.x + 10},    {0.03, rest.x},      {0.06, rest.x - 10},
        {0.12, rest.x + 10}, {0.42, rest.x - 10}, {0.49, rest.x},
    };
    double now = 0;
    for (const Moment& moment : moments) {
        // Moments are absolute times, so the clock advances by the difference from the previous
        // one.
        clock().advance(moment.at - now);
        now = moment.at;
        loop().runUntilIdle();
        const sys::Point shown = sys::Animation::presentationCenter(*view);
        EXPECT_NEAR(shown.x, moment.x, 1e-3) << "at " << moment.at << " s";
        EXPECT_NEAR(shown.y, rest.y, 1e-3) << "at " << moment.at << " s";
    }
    EXPECT_TRUE(view->layerAnimations().empty()) << "four swings there and back, then it is gone";
    // The shake moved what is drawn, not the view's stored position.
    EXPECT_EQ(view->center(), rest);
}

}  // namespace
