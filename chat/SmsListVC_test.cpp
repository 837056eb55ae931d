#include "chat/SmsListVC.h"

#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "chat/ChatPermission.h"
#include "chat/LianxuPushManger.h"
#include "chat/MessageModel.h"
#include "platform/kits/im/IMHubTransport.h"
#include "platform/uikit/NavigationController.h"
#include "summon/SummonTest.h"

namespace {

// The signed-in man of the summon's fixture chats with the goddess "2" through the in-process
// IM service.
class SmsListVCTest : public SummonTest {
protected:
    void SetUp() override {
        SummonTest::SetUp();
        loginIM(sys::IMClient::shared(), LianxuPushManger::chatIDForUserID(kManID));
        goddessPhone = std::make_unique<sys::IMClient>(std::make_unique<sys::IMHubTransport>());
        goddessPhone->addDelegate(inbox);
        loginIM(*goddessPhone, LianxuPushManger::chatIDForUserID("2"));
    }

    static std::shared_ptr<UserInfo> goddess() {
        auto user = std::make_shared<UserInfo>();
        user->setUserID(std::string("2"));
        user->setNickName(std::string("苏小暖"));
        user->setAvatarUrl(std::string("http://a/2.png"));
        return user;
    }

    std::unique_ptr<sys::IMClient> goddessPhone;
    std::shared_ptr<SummonTestInbox> inbox = std::make_shared<SummonTestInbox>();
};

TEST_F(SmsListVCTest, TextAndVoiceGoOutWithTheChatsExtension) {
    const auto chat = ChatPermission::chatWithUser(*goddess());
    clock().advance(1);
    EXPECT_EQ(navigator->topViewController(), chat);
    EXPECT_EQ(chat->title(), "苏小暖");
    ASSERT_TRUE(chat->conversation());
    EXPECT_EQ(chat->conversation()->chatter(), LianxuPushManger::chatIDForUserID("2"));

    chat->sendMessage("");
    chat->sendRecordData({'#', '!', 'A', 'M', 'R', '\n', 0x3C}, "7");
    chat->sendRecordData({'#', '!', 'A', 'M', 'R', '\n', 0x3C}, "");
    loop().runUntilIdle();
    ASSERT_EQ(inbox->messages.size(), 3u);
    EXPECT_EQ(inbox->messages[0]->firstBody()->text, "") << "an empty text is sent as it is";
    EXPECT_EQ(inbox->messages[1]->firstBody()->duration, 7);
    EXPECT_EQ(inbox->messages[1]->firstBody()->displayName, "record");
    EXPECT_EQ(inbox->messages[2]->firstBody()->duration, 0);
    const sys::Value ext = inbox->messages[1]->ext();
    EXPECT_EQ(ext["sender"]["uid"].asString(), kManID);
    EXPECT_EQ(ext["sender"]["nickname"].asString(), "林默");
    EXPECT_EQ(ext["target"]["uid"].asString(), "2");
    EXPECT_EQ(ext["target"]["avatar"].asString(), "http://a/2.png");
    ASSERT_EQ(chat->messages().size(), 3u);
    EXPECT_TRUE(chat->messages()[1]->isSender);
    EXPECT_EQ(chat->messages()[1]->type, 5);
}

TEST_F(SmsListVCTest, TheGateReturnsToAnOpenChatWithTheSameUser) {
    const auto first = ChatPermission::chatWithUser(*goddess());
    clock().advance(1);
    navigator->pushViewController(std::make_shared<sys::ViewController>(), false);
    const auto again = ChatPermission::chatWithUser(*goddess());
    clock().advance(1);
    EXPECT_EQ(again, first);
    EXPECT_EQ(navigator->topViewController(), first);
    EXPECT_EQ(navigator->viewControllers().size(), 2u);

    auto other = goddess();
    other->setUserID(std::string("3"));
    const auto third = ChatPermission::chatWithUser(*other);
    clock().advance(1);
    EXPECT_NE(third, first);
    EXPECT_EQ(navigator->viewControllers().size(), 3u);
}

}  // namespace
