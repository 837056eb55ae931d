#include "chat/QYStatusBarNotification.h"

#include <gtest/gtest.h>

#include "chat/LianxuPushManger.h"
#include "chat/SystemChatUserID.h"
#include "platform/kits/im/IMMessageBody.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"
#include "summon/SummonTest.h"
#include "ui/QYStatusBarView.h"

namespace {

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

    std::string text() const { return banner.statusBarView()->message().value_or(""); }

    QYStatusBarNotification& banner = QYStatusBarNotification::shareInstance();
};

TEST_F(QYStatusBarNotificationTest, CountsOneConversationAtATimeAndSkipsTheSystemAccount) {
    struct Step {
        sys::IMMessagePtr message;
        std::string text;
        std::int64_t count;
    };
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
    for (const auto& message : {from("1003"), from("1003", ""), from("1003", "冒名", "1004")}) {
        banner.RemoveAllStatusBarNoti();
        banner.showStatusBarNotiWithNewMessage(message);
        EXPECT_FALSE(banner.isShown());
        EXPECT_EQ(banner.count(), 0);
        EXPECT_EQ(banner.chatID(), LianxuPushManger::chatIDForUserID("1003"));
    }
    EXPECT_TRUE(banner.userInfo()->userID().empty()) << "a claimed sender is not taken on trust";
}

TEST_F(QYStatusBarNotificationTest, AManNeverSeesTheBanner) {
    banner.showStatusBarNotiWithNewMessage(from("1003", "陈川"));
    ASSERT_TRUE(banner.isShown());
    signInMan();
    banner.showStatusBarNotiWithNewMessage(from("2002", "叶知秋"));
    EXPECT_FALSE(banner.isShown());
    EXPECT_EQ(banner.count(), 1) << "nothing counted for him";
}

TEST_F(QYStatusBarNotificationTest, ATapHandsTheCountedSenderToTheBlock) {
    banner.onClickStatusView();  // no block: nothing
    std::vector<std::string> opened;
    banner.setClickBlock([&](const UserInfo& sender) { opened.push_back(sender.userID()); });
    banner.showStatusBarNotiWithNewMessage(from("1003", "陈川"));
    banner.statusBarView()->clickBlock()();
    EXPECT_EQ(opened, std::vector<std::string>{"1003"});
}

}  // namespace
