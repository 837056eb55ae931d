#pragma once

// Test support (included by tests and their fixtures only): a sandbox whose API host is a fake
// service on loopback, the application delegate's window showing a plain navigation stack, and
// the few steps most screen tests share.

#include <cstdint>
#include <memory>
#include <string>

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/foundation/Config.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Window.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"

class AppWindowTest : public testing::SandboxTest {
protected:
    class Delegate : public AppDelegate {
    public:
        using AppDelegate::setRootNavigatorController;
    };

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
    }

    // Saves a signed-in user (gender 1 a man, 0 a goddess) with the test token.
    static std::shared_ptr<UserInfo> signIn(const std::string& userID, const std::string& nickName,
                                            std::int64_t gender) {
        auto user = std::make_shared<UserInfo>();
        user->setUserID(userID);
        user->setNickName(nickName);
        user->setAccessToken(std::string(kToken));
        user->setGender(gender);
        UserCenter::sharedInstance().saveCurrentUser(user);
        return user;
    }

    // Waits for every request to come back and for the run loop to settle.
    void settle() {
        ASSERT_TRUE(loop().runUntil(
            [] { return !HttpRequestEngine::sharedInstance().manager().isNetworkActive(); }));
        loop().runUntilIdle();
    }

    // A touch down and up at a point of the window.
    void tapAt(sys::Point point) {
        auto& events = sys::EventDispatch::sharedInstance();
        events.touchDown(window(), point);
        events.touchUp(point);
        loop().runUntilIdle();
    }

    std::shared_ptr<sys::Window> window() const { return delegate->window(); }

    testing::FakeService service;
    std::shared_ptr<Delegate> delegate;
    std::shared_ptr<sys::NavigationController> navigator;
};
