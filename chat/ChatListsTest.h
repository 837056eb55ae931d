#pragma once

// Test support for the conversation lists and the system notices: the signed-in man of the
// summon's fixture on the in-process IM service, and other phones that write to him.

#include <map>
#include <memory>
#include <string>

#include "chat/ChatSendHelper.h"
#include "chat/LianxuPushManger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/im/IMHubTransport.h"
#include "summon/SummonTest.h"
#include "ui/DeviceLocale.h"

class ChatListsTest : public SummonTest {
protected:
    void SetUp() override {
        SummonTest::SetUp();
        DeviceLocale::sharedInstance().setTimeZoneId("Asia/Shanghai");
        loginIM(sys::IMClient::shared(), chatID(kManID));
    }

    // The list's rebuilds run on the global queue: none may outlive the test's IM client.
    void TearDown() override {
        sys::DispatchQueue::global().waitUntilIdle();
        phones_.clear();
        SummonTest::TearDown();
    }

    static std::string chatID(const std::string& uid) {
        return LianxuPushManger::chatIDForUserID(uid);
    }
    static sys::Value entry(const std::string& uid, const std::string& nickname) {
        return sys::Value::dictionary(
            {{"uid", uid}, {"nickname", nickname}, {"avatar", "http://a/" + uid + ".png"}});
    }

    // The phone of user `uid`, logged in on first use.
    sys::IMClient& phone(const std::string& uid) {
        auto& client = phones_[uid];
        if (!client) {
            client = std::make_unique<sys::IMClient>(std::make_unique<sys::IMHubTransport>());
            loginIM(*client, chatID(uid));
        }
        return *client;
    }

    // User `uid` writes `text` to the man with the chat's extension (or `ext` when given).
    void writeToMan(const std::string& uid, const std::string& text,
                    std::optional<sys::Value> ext = std::nullopt) {
        const sys::Value extension =
            ext ? *ext
                : sys::Value::dictionary(
                      {{"sender", entry(uid, "n" + uid)}, {"target", entry(kManID, "林默")}});
        ChatSendHelper::sendTextMessageWithString(text, chatID(kManID), false, false, extension,
                                                  phone(uid));
        loop().runUntilIdle();
    }

    std::map<std::string, std::unique_ptr<sys::IMClient>> phones_;
};
