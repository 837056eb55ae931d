#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/ChatSendHelper.h"
#include "chat/LianxuPushManger.h"
#include "chat/MessageModel.h"
#include "chat/SmsListVC.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/im/IMHubTransport.h"
#include "summon/SummonTest.h"

// The chat's tests: the summon's signed-in man ("1001", 林默) on the app's IM client, and the
// goddess "2" (苏小暖) on a second phone of the same in-process IM service.
class ChatScreenTest : public SummonTest {
protected:
    static constexpr const char* kPartnerID = "2";

    void SetUp() override {
        SummonTest::SetUp();
        service.reply("GET", "/api/user/get_userinfo",
                      R"({"errCode":200,"data":{"uid":"2","nickname":"苏小暖","sex":0,)"
                      R"("avatar":"http://a/2b.png","enable_red_envelope":true}})");
        service.reply("GET", "/api/user/user_reply", R"({"errCode":200,"data":{}})");
        loginIM(sys::IMClient::shared(), LianxuPushManger::chatIDForUserID(kManID));
        goddessPhone = std::make_unique<sys::IMClient>(std::make_unique<sys::IMHubTransport>());
        goddessPhone->addDelegate(inbox);
        loginIM(*goddessPhone, LianxuPushManger::chatIDForUserID(kPartnerID));
    }

    // The chat with the goddess, pushed on the root stack and loaded.
    std::shared_ptr<SmsListVC> openChat() {
        auto chat = sys::ViewController::make<SmsListVC>(kPartnerID, "苏小暖", "http://a/2.png");
        navigator->pushViewController(chat, false);
        settle(*chat);
        return chat;
    }

    // Runs the chat's queue and the main loop until neither has anything left.
    void settle(SmsListVC& chat) {
        for (int i = 0; i < 4; ++i) {
            chat.messageQueue().waitUntilIdle();
            loop().runUntilIdle();
        }
    }

    // The goddess's phone sends a text with the chat's extension (and any payload keys).
    sys::IMMessagePtr goddessSends(const std::string& text, sys::Dictionary extra = {}) {
        sys::Dictionary ext{
            {"sender", sys::Dictionary{{"uid", kPartnerID}, {"nickname", "苏小暖"}}},
            {"target", sys::Dictionary{{"uid", kManID}, {"nickname", "林默"}}}};
        for (const auto& [key, value] : extra) ext.set(key, value);
        return ChatSendHelper::sendTextMessageWithString(
            text, LianxuPushManger::chatIDForUserID(kManID), false, false, sys::Value(ext),
            *goddessPhone);
    }

    // `count` texts from the goddess, delivered to the man's store before any chat opens.
    void storeTexts(int count) {
        for (int i = 0; i < count; ++i) {
            goddessSends("第" + std::to_string(i) + "条");
            clock().advance(1);
        }
        loop().runUntilIdle();
    }

    static std::vector<std::string> texts(const SmsListVC& chat) {
        std::vector<std::string> out;
        for (const auto& item : chat.model()->modelItemArray()) {
            out.push_back(std::static_pointer_cast<MessageModel>(item)->content);
        }
        return out;
    }

    std::unique_ptr<sys::IMClient> goddessPhone;
    std::shared_ptr<SummonTestInbox> inbox = std::make_shared<SummonTestInbox>();
};
