#pragma once

#include <memory>
#include <string>

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/foundation/Config.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"

// The fixture of the catalogue's view tests: the app's window, the API host on a fake service
// and a signed-in goddess.
class GoodsCatalogueTest : public testing::SandboxTest {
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
        auto user = std::make_shared<UserInfo>();
        user->setUserID(std::string("2001"));
        user->setNickName(std::string("苏小暖"));
        user->setAccessToken(std::string(kToken));
        user->setGender(0);
        UserCenter::sharedInstance().saveCurrentUser(user);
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
    bool shows(const std::string& text) const { return window()->findByText(text) != nullptr; }

    testing::FakeService service;
    std::shared_ptr<Delegate> delegate;
    std::shared_ptr<sys::NavigationController> navigator;
};
