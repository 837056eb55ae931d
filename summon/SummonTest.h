#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMClient.h"
#include "platform/media/AudioSession.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"
#include "shell/AppWindowTest.h"

// What a phone's IM client received.
struct SummonTestInbox : sys::IMChatDelegate {
    std::vector<sys::IMMessagePtr> messages;
    void didReceiveMessage(const sys::IMMessagePtr& message) override {
        messages.push_back(message);
    }
};

// The fixture of the summon's tests: the app's delegate with its window and root navigation
// stack, the API host on a fake service, a signed-in man and a granted microphone.
class SummonTest : public AppWindowTest {
protected:
    static constexpr const char* kManID = "1001";
    static constexpr const char* kGoddessID = "2001";

    void SetUp() override {
        AppWindowTest::SetUp();
        sys::AudioSession::sharedInstance().setRecordPermissionForTesting(
            sys::RecordPermission::Granted);
        signInMan();
    }

    void signInMan() { signIn(kManID, "林默", 1); }

    // Makes a goddess the signed-in user in place of the man.
    void signInGoddess() { signIn(kGoddessID, "苏小暖", 0); }

    // Logs an IM client in through the in-process service.
    void loginIM(sys::IMClient& client, const std::string& account) {
        bool done = false;
        client.asyncLogin(account, "pw",
                          sys::unbound([&](const sys::Value& info, std::optional<sys::Error>) {
                              done = info.isDictionary();
                          }));
        loop().runUntilIdle();
        ASSERT_TRUE(done);
    }

    // The text of the toast or alert that shows now, if the window holds a view with it.
    bool shows(const std::string& text) const { return window()->findByText(text) != nullptr; }
};
