#pragma once

// Test support for the kits' demo answers (included by *_test.cpp only): demo mode on, a key
// window for their dialogs, and an application delegate that keeps the URLs the app is opened
// with.

#include <memory>
#include <string>
#include <vector>

#include "platform/kits/KitDemoMode.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace kittest {

class OpenedURLs : public sys::ApplicationDelegate {
public:
    bool openURL(sys::Application&, const std::string& url, const std::string&,
                 const sys::Value&) override {
        urls.push_back(url);
        return true;
    }
    std::vector<std::string> urls;
};

class DemoKitTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        sys::Application::shared().setDelegate(app);
        window = std::make_shared<sys::Window>(sys::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
        sys::KitDemoMode::setOn(true);
    }

    std::shared_ptr<OpenedURLs> app = std::make_shared<OpenedURLs>();
    std::shared_ptr<sys::Window> window;
};

}  // namespace kittest
