#pragma once

// Test support of the wardrobe's panels and screens (header only): the app's window and root
// navigator, the API host on a fake service, a signed-in man or goddess, the completion a panel
// hands back, and the toasts on the window.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/foundation/Config.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"
#include "wardrobe/PrivateBaseView.h"

class WardrobeTest : public testing::SandboxTest {
protected:
    class Delegate : public AppDelegate {
    public:
        using AppDelegate::setRootNavigatorController;
    };

    static constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
    static constexpr const char* kManID = "1001";
    static constexpr const char* kGoddessID = "2001";

    // What a panel's completion heard.
    struct Answer {
        bool cancelled = false;
        sys::Value result;
    };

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

    // Signs in the man (gender 1) or a goddess (0), optionally with a size in his record.
    std::shared_ptr<UserInfo> signIn(std::int64_t gender) {
        auto user = std::make_shared<UserInfo>();
        user->setUserID(std::string(gender == 1 ? kManID : kGoddessID));
        user->setNickName(std::string(gender == 1 ? "林默" : "苏小暖"));
        user->setAccessToken(std::string(kToken));
        user->setGender(gender);
        UserCenter::sharedInstance().saveCurrentUser(user);
        return user;
    }

    // A panel of the man over the window, shown as the chat opens it.
    template <class Panel>
    std::shared_ptr<Panel> open(const std::string& goddess = kGoddessID) {
        auto panel = sys::View::make<Panel>(window()->bounds(), kManID,
                                            [this](bool cancelled, const sys::Value& result) {
                                                answers.push_back({cancelled, result});
                                            });
        panel->setGoddessID(goddess);
        window()->addSubview(panel);
        panel->viewShow(true, true);
        return panel;
    }

    // Waits for every request to come back and for the run loop to settle.
    void settle() {
        ASSERT_TRUE(loop().runUntil(
            [] { return !HttpRequestEngine::sharedInstance().manager().isNetworkActive(); }));
        loop().runUntilIdle();
    }
    std::vector<std::string> toasts() {
        loop().runUntilIdle();
        std::vector<std::string> texts;
        for (const auto& view : window()->subviews()) {
            if (auto label = std::dynamic_pointer_cast<sys::Label>(view))
                texts.push_back(label->text());
        }
        return texts;
    }
    bool onWindow(const sys::ViewPtr& view) const { return view->superview() == window(); }
    std::optional<std::string> sent(const char* method, const char* path, const char* key,
                                    std::size_t index = 0) const {
        const auto requests = service.requests(method, path);
        if (index >= requests.size()) return std::nullopt;
        return std::string(method) == "GET" ? requests[index].queryValue(key)
                                            : requests[index].formValue(key);
    }

    std::shared_ptr<sys::Window> window() const { return delegate->window(); }

    testing::FakeService service;
    std::shared_ptr<Delegate> delegate;
    std::shared_ptr<sys::NavigationController> navigator;
    std::vector<Answer> answers;
};
