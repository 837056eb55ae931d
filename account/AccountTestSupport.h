#pragma once

// Test support of the account screens: the application launched signed out against a fake
// service, the root navigation stack, toasts and notification counters.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "account/UserCenter.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/Analytics.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Window.h"
#include "shell/drapolixAppDelegate.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"
#include "ui/LoadingView.h"
#include "ui/TNActionSheet.h"
#include "ui/TNBaseViewController.h"

namespace accounttest {

// A user parsed from the service's JSON.
inline std::shared_ptr<UserInfo> userFromJson(std::string_view json) {
    auto user = std::make_shared<UserInfo>();
    user->parseData(TNDataWrapper::dataWrapperWithObject(sys::Json::decode(json).value()));
    return user;
}

class AccountScreenTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        sys::Config::shared().setForTesting("api_host", service.baseUrl());
    }

    void TearDown() override {
        sys::DispatchQueue::global().waitUntilIdle();
        SandboxTest::TearDown();
    }

    // The app as a person starts it: signed out, the login screen at the root.
    void launch() {
        delegate = std::make_shared<drapolixAppDelegate>();
        ASSERT_TRUE(sys::Application::shared().launch(delegate));
        loop().runUntilIdle();
    }

    std::shared_ptr<sys::NavigationController> navigator() const {
        return delegate->rootNavigatorController();
    }
    std::shared_ptr<sys::ViewController> topScreen() const {
        const auto stack = navigator()->viewControllers();
        return stack.empty() ? nullptr : stack.back();
    }
    // Pushes without animation and lets the screen appear.
    void push(const std::shared_ptr<sys::ViewController>& screen) {
        navigator()->pushViewController(screen, false);
        loop().runUntilIdle();
    }
    // Lets animations and transitions (up to `seconds` long) end.
    void settle(double seconds = 1) {
        loop().runUntilIdle();
        clock().advance(seconds);
        loop().runUntilIdle();
    }

    // The texts of the toasts on the key window right now.
    std::vector<std::string> toasts() {
        loop().runUntilIdle();
        std::vector<std::string> texts;
        const auto window = sys::Application::shared().keyWindow();
        if (!window) return texts;
        for (const auto& view : window->subviews()) {
            if (const auto label = std::dynamic_pointer_cast<sys::Label>(view)) {
                texts.push_back(label->text());
            }
        }
        return texts;
    }

    // The latest request of the route (the app's own start-up requests may come in between).
    testing::RecordedRequest lastRequest(std::string_view method, std::string_view path) const {
        const auto requests = service.requests(method, path);
        return requests.empty() ? testing::RecordedRequest{} : requests.back();
    }

    // Runs the loop until `done` holds (replies come back from the HTTP worker in real time).
    bool waitFor(const std::function<bool()>& done) { return loop().runUntil(done, 10); }

    // Until `count` profile saves ("api/user/edit") reached the service and `screen`'s spinner
    // stopped on the last.
    bool waitForSaves(const TNBaseViewController& screen, std::size_t count) {
        return waitFor([&] {
            return service.requests("POST", "/api/user/edit").size() == count &&
                   screen.loadingView()->isHidden();
        });
    }

    // The action sheet on screen, if any.
    static std::shared_ptr<TNActionSheet> actionSheet() {
        for (const auto& window : sys::Application::shared().windows()) {
            if (auto sheet = window->findFirst<TNActionSheet>()) return sheet;
        }
        return nullptr;
    }
    // Presses the sheet's button titled `title`.
    void pressSheetButton(const std::string& title) {
        const auto sheet = actionSheet();
        ASSERT_TRUE(sheet);
        for (const auto& button : sheet->buttons()) {
            if (button->title() == title) {
                button->sendActions(sys::ControlEvent::TouchUpInside);
                settle();
                return;
            }
        }
        FAIL() << "no button " << title;
    }

    // The analytics events raised so far.
    static std::vector<std::string> events() {
        std::vector<std::string> ids;
        for (const auto& event : sys::Analytics::shared().events()) ids.push_back(event.id);
        return ids;
    }

    // A signed-in user parsed from the service's JSON.
    static std::shared_ptr<UserInfo> signIn(std::string_view json) {
        auto user = userFromJson(json);
        UserCenter::sharedInstance().saveCurrentUser(user);
        return user;
    }

    // Counts the posts of `name` for the rest of the test.
    int& count(const char* name) {
        counters_.push_back(std::make_unique<int>(0));
        int* counter = counters_.back().get();
        sys::NotificationCenter::defaultCenter().addObserver(
            counter, name, [counter](const sys::Notification&) { ++*counter; });
        return *counter;
    }

    testing::FakeService service;
    std::shared_ptr<drapolixAppDelegate> delegate;

private:
    std::vector<std::unique_ptr<int>> counters_;
};

}  // namespace accounttest
