#include "chat/SmsListVC.h"

#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "chat/ChatNotifications.h"
#include "chat/ChatPermission.h"
#include "chat/LianxuPushManger.h"
#include "chat/MessageModel.h"
#include "platform/foundation/NotificationCenter.h"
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
    const auto& rows = chat->model()->modelItemArray();
    ASSERT_EQ(rows.size(), 3u);
    const auto voice = std::dynamic_pointer_cast<MessageModel>(rows[1]);
    EXPECT_TRUE(voice->isSender);
    EXPECT_EQ(voice->type, 5);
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

TEST_F(SmsListVCTest, TheDemandStripShowsTheMansDataAndTheGoddessAsksForIt) {
    service.reply("GET", "/api/tools/lack_info", R"({"errCode":200,"errMsg":"","data":{}})");
    struct Case {
        bool goddessSignedIn;
        std::string stripUid;
    };
    for (const Case& c : {Case{false, kManID}, Case{true, "2"}}) {
        if (c.goddessSignedIn) signInGoddess();
        const auto chat = sys::ViewController::make<SmsListVC>("2", "苏小暖", "");
        navigator->pushViewController(chat, false);
        const auto strip = chat->mensRequireView();
        ASSERT_TRUE(strip);
        EXPECT_EQ(strip->uid(), c.stripUid);
        EXPECT_EQ(strip->superview(), chat->view());
        clock().advance(QYAnimationView::kDefaultDuration);
        EXPECT_EQ(strip->frame(), (sys::Rect{0, 0, 320, 30})) << "slid down into view";
        chat->initializeMensRequireView();
        EXPECT_EQ(chat->mensRequireView(), strip) << "made once";
    }

    std::vector<sys::Value> asked;
    sys::NotificationCenter::defaultCenter().addObserver(
        this, NOTI_TOOLS_SENDTOOLS,
        [&](const sys::Notification& note) { asked.push_back(note.userInfo); });
    const auto chat = std::dynamic_pointer_cast<SmsListVC>(navigator->topViewController());
    chat->mensRequireViewSelectedItem("1");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["tool"].asString(), "1");
    sys::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(SmsListVCTest, TheGoodsMessageCarriesTheGoodsInItsExtension) {
    const auto chat = ChatPermission::chatWithUser(*goddess());
    chat->sendGoodsFavMessage(
        sys::Dictionary{{"message", "我喜欢这2件,帮我选一下吧"}, {"goods", "11,12"}});
    loop().runUntilIdle();
    ASSERT_EQ(inbox->messages.size(), 1u);
    EXPECT_EQ(inbox->messages[0]->firstBody()->text, "我喜欢这2件,帮我选一下吧");
    const sys::Value ext = inbox->messages[0]->ext();
    EXPECT_EQ(ext["finish"].asString(), "4");
    EXPECT_EQ(ext["goods"].asString(), "11,12");
    EXPECT_EQ(ext["sender"]["uid"].asString(), kManID);
    EXPECT_EQ(chat->messages().size(), 1u);
}

}  // namespace
