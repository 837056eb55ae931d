#pragma once

// Test support for the shell's tests (included by *_test.cpp only): a sandbox with the demo's
// API host on a fake service, an application delegate with a window and a root navigation
// stack, and a signed-in user of either role.

#include <memory>
#include <string>
#include <vector>

#include "account/UserCenter.h"
#include "homes/GoddessHomeVC.h"
#include "homes/HomeOfMensVC.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Window.h"
#include "shell/AppDelegate.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"
#include "ui/BaseNavigationController.h"
#include "ui/QYIntroView.h"

namespace shelltest {

// The window and the root stack every screen is pushed onto.
class TestAppDelegate : public AppDelegate {
public:
    void installRoot(std::shared_ptr<sys::ViewController> root) {
        auto navigator = std::make_shared<BaseNavigationController>(std::move(root));
        setRootNavigatorController(navigator);
        window()->setRootViewController(navigator);
    }
    void dropRoot() { setRootNavigatorController(nullptr); }
};

class ShellTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        sys::Config::shared().setForTesting("api_host", service.baseUrl());
        sys::Config::shared().setForTesting("statistics_host", service.baseUrl());
        delegate = std::make_shared<TestAppDelegate>();
        app().setDelegate(delegate);
        delegate->didFinishLaunching(app(), {});
    }

    static sys::Application& app() { return sys::Application::shared(); }

    // A signed-in user of the gender, with the role's home as the root screen, its first-start
    // tip tapped away.
    void signIn(std::int64_t gender, const std::string& uid = "42") {
        auto user = std::make_shared<UserInfo>();
        user->setUserID(uid);
        user->setAccessToken("token-" + uid);
        user->setGender(gender);
        UserCenter::sharedInstance().saveCurrentUser(user);
        if (gender == 1) {
            delegate->installRoot(sys::ViewController::make<HomeOfMensVC>());
        } else {
            delegate->installRoot(sys::ViewController::make<GoddessHomeVC>());
        }
        loop().runUntilIdle();
        if (const auto tip = delegate->window()->findFirst<QYIntroView>()) {
            sys::EventDispatch::sharedInstance().tap(tip);
            loop().runUntilIdle();
        }
    }

    std::shared_ptr<sys::NavigationController> navigator() const {
        return delegate->rootNavigatorController();
    }
    std::string topClass() const {
        const auto nav = navigator();
        const auto top = nav ? nav->topViewController() : nullptr;
        return top ? top->className() : std::string();
    }
    static std::shared_ptr<sys::AlertView> alert() {
        const auto alerts = sys::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }

    testing::FakeService service;
    std::shared_ptr<TestAppDelegate> delegate;
};

}  // namespace shelltest
