/*
 * Opens the about screen by its class name on a navigation stack and checks the version text, the
 * analytics event and the update button. The button test uses a prepared service reply and waits
 * for the resulting alert.
 */
#include "account/AboutUsVC.h"

#include <gtest/gtest.h>

#include "platform/kits/Analytics.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "shell/QYAPPConfig.h"
#include "summon/SummonTest.h"
#include "ui/GlobalConfig.h"

namespace {

class AboutUsVCTest : public SummonTest {
protected:
    std::shared_ptr<AboutUsVC> open() {
        // Looking the screen up by name covers the class registration too; the cast gives null if
        // the name leads to another class.
        auto screen =
            std::dynamic_pointer_cast<AboutUsVC>(GlobalConfig::viewController("AboutUsVC"));
        EXPECT_TRUE(screen);
        navigator->pushViewController(screen, false);
        return screen;
    }
    static std::size_t openedEvents() {
        std::size_t count = 0;
        for (const auto& event : sys::Analytics::shared().events()) {
            if (event.id == AboutUsVC::kOpenedEvent) ++count;
        }
        return count;
    }
};

TEST_F(AboutUsVCTest, ShowsTheShortVersionAndCountsEveryOpening) {
    sys::Config::shared().setForTesting("app_version", "2.3.1");
    // The build number is set so that the expected "V2.3.1" proves it stays out of the label.
    sys::Config::shared().setForTesting("app_build", "45");
    const auto screen = open();
    EXPECT_EQ(screen->title(), "关于drapolix");
    EXPECT_EQ(screen->versionTltle()->text(), "当前版本 V2.3.1");
    EXPECT_EQ(openedEvents(), 1u);

    // The second open() loads another view, so the count goes from 1 to 2.
    navigator->popViewControllerAnimated(false);
    open();
    EXPECT_EQ(openedEvents(), 2u);
}

TEST_F(AboutUsVCTest, TheUpdateButtonTellsAnUpToDateClient) {
    // The reply has to be in place before the button sends its request.
    service.reply("GET", QYAPPConfig::kVersionPath,
                  R"({"errCode":200,"errMsg":"","data":{"status":"0"}})");
    const auto screen = open();
    const auto button =
        std::dynamic_pointer_cast<sys::Button>(screen->view()->findByText("检查新版本"));
    ASSERT_TRUE(button);
    button->sendActions(sys::ControlEvent::TouchUpInside);
    // The answer arrives asynchronously, so the loop runs until an alert shows. The assertion also
    // keeps back() from being called on an empty list.
    ASSERT_TRUE(loop().runUntil([] { return !sys::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(sys::AlertView::visibleAlerts().back()->message(), QYAPPConfig::kUpToDateText);
    EXPECT_EQ(service.requests("GET", QYAPPConfig::kVersionPath).size(), 1u);
}

}  // namespace
