#pragma once

// Test support of the wardrobe's panels and screens (header only): the app's window and root
// navigator, the API host on a fake service, a signed-in man or goddess, the completion a panel
// hands back, and the toasts on the window.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/UserInfo.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"
#include "shell/AppWindowTest.h"
#include "wardrobe/PrivateBaseView.h"

class WardrobeTest : public AppWindowTest {
protected:
    static constexpr const char* kManID = "1001";
    static constexpr const char* kGoddessID = "2001";

    // What a panel's completion heard.
    struct Answer {
        bool cancelled = false;
        sys::Value result;
    };

    void SetUp() override { AppWindowTest::SetUp(); }

    // Signs in the man (gender 1) or a goddess (0), optionally with a size in his record.
    std::shared_ptr<UserInfo> signIn(std::int64_t gender) {
        return AppWindowTest::signIn(gender == 1 ? kManID : kGoddessID,
                                     gender == 1 ? "林默" : "苏小暖", gender);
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

    std::vector<Answer> answers;
};
