#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ViewController.h"
#include "summon/SummonTest.h"

// The role homes' tests: the app's window and root stack, the API host on a fake service and a
// signed-in man.
class HomesTest : public SummonTest {
protected:
    // The top screen once a push has finished.
    std::shared_ptr<sys::ViewController> topAfterPush() {
        clock().advance(sys::ViewController::kTransitionDuration);
        loop().runUntilIdle();
        return navigator->topViewController();
    }

    // A screen the side panel opens, by its row's name.
    struct PanelScreen {
        const char* row;
        std::function<void()> open;
    };
    // Opens each over `home` with the panel shown: its status bar is dark (a white clock is lost
    // on the white bar), and light again once back over the panel.
    void expectDarkStatusBarOver(const std::vector<PanelScreen>& screens,
                                 const std::shared_ptr<sys::ViewController>& home) {
        auto& app = sys::Application::shared();
        for (const PanelScreen& screen : screens) {
            screen.open();
            ASSERT_NE(topAfterPush(), home) << screen.row;
            EXPECT_EQ(app.statusBarStyle(), sys::StatusBarStyle::Default)
                << screen.row << ": a white clock is lost on the white bar";
            navigator->popToRootViewControllerAnimated(false);
            clock().advance(1);
            loop().runUntilIdle();
            EXPECT_EQ(app.statusBarStyle(), sys::StatusBarStyle::LightContent)
                << screen.row << ": back over the panel, still shown";
        }
    }
};
