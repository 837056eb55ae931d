/*
 * Loads one navigation controller and reads the shared appearance objects back, along with its own
 * swipe setting.
 */
#include "ui/BaseNavigationController.h"

#include <gtest/gtest.h>

#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/NavigationBar.h"
#include "testing/SandboxTest.h"

namespace {

using BaseNavigationControllerTest = testing::SandboxTest;

TEST_F(BaseNavigationControllerTest, LoadingSetsTheAppWideBarLook) {
    auto navigation =
        std::make_shared<BaseNavigationController>(std::make_shared<sys::ViewController>());
    // Asking for the view is what loads it and runs viewDidLoad; building the controller sets none
    // of this.
    navigation->view();
    const auto& bar = sys::NavigationBar::appearance();
    EXPECT_EQ(bar.titleTextAttributes.font, sys::Font::system(14));
    EXPECT_EQ(bar.titleTextAttributes.foregroundColor, sys::Color::black());
    EXPECT_EQ(bar.tintColor, sys::Color::black());
    // Set only when GlobalConfig::versionIsIOS7() answers true, so this expectation depends on it.
    EXPECT_EQ(bar.barTintColor, sys::Color::whiteColor());
    EXPECT_EQ(sys::BarButtonItem::appearance().backButtonTitlePositionAdjustment,
              (sys::Point{0, -60}));
    EXPECT_FALSE(navigation->isInteractivePopGestureEnabled());
}

}  // namespace
