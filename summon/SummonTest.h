#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/foundation/Config.h"
#include "platform/kits/im/IMClient.h"
#include "platform/media/AudioSession.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "shell/AppDelegate.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"

// What a phone's IM client received.
struct SummonTestInbox : sys::IMChatDelegate {
    std::vector<sys::IMMessagePtr> messages;
    void didReceiveMessage(const sys::IMMessagePtr& message) override {
        messages.push_back(message);
    }
};

// The fixture of the summon's tests: the app's delegate with its window and root navigation
// stack, the API host on a fake service, a signed-in man and a granted microphone.
class SummonTest : public testing::SandboxTest {
protected:
    class Delegate : public AppDelegate {
    public:
        using AppDelegate::setRootNavigatorController;
    };

    static constexpr const char* kManID = "1001";
    static constexpr const char* kGoddessID = "2001";
    static constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

    void SetUp() override {
        SandboxTest::SetUp();
        sys::Config::shared().setForTesting("api_host", service.baseUrl());
        delegate = std::make_shared<Delegate>();
        delegate->didFinishLaunching(sys::Application::shared(), {});
        navigator =
            std::make_shared<sys::NavigationController>(std::make_shared<sys::ViewController>());
        delegate->setRootNavigatorController(navigator);
        delegate->window()->setRootViewController(navigator);
        sys::Application::shared().setDelegate(delegate);
        sys::AudioSession::sharedInstance().setRecordPermissionForTesting(
            sys::RecordPermission::Granted);
        signInMan();
    }

    void signInMan() { signIn(kManID, "林默", 1); }

    // Makes a goddess the signed-in user in place of the man.
    void signInGoddess() { signIn(kGoddessID, "苏小暖", 0); }

    // Saves a signed-in user of that role with the test token.
    static void signIn(const char* userID, const char* nickName, std::int64_t gender) {
        auto user = std::make_shared<UserInfo>();
        user->setUserID(std::string(userID));
        user->setNickName(std::string(nickName));
        user->setAccessToken(std::string(kToken));
        user->setGender(gender);
        UserCenter::sharedInstance().saveCurrentUser(user);
    }

    // Logs an IM client in through the in-process service.
    void loginIM(sys::IMClient& client, const std::string& account) {
        bool done = false;
        client.asyncLogin(account, "pw", [&](const sys::Value& info, std::optional<sys::Error>) {
            done = info.isDictionary();
        });
        loop().runUntilIdle();
        ASSERT_TRUE(done);
    }

    std::shared_ptr<sys::Window> window() const { return delegate->window(); }
    // The text of the toast or alert that shows now, if the window holds a view with it.
    bool shows(const std::string& text) const { return window()->findByText(text) != nullptr; }

    testing::FakeService service;
    std::shared_ptr<Delegate> delegate;
    std::shared_ptr<sys::NavigationController> navigator;
};
