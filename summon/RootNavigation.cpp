/*
 * Gives callers one place to reach the root navigation controller, the key window and its progress
 * HUDs; without a key window, hiding the HUDs does nothing.
 */
#include "summon/RootNavigation.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/Window.h"
#include "shell/AppDelegate.h"

std::shared_ptr<sys::NavigationController> appRootNavigator() {
    return AppDelegate::currentRootNavigator();
}

std::shared_ptr<sys::Window> appKeyWindow() {
    return sys::Application::shared().keyWindow();
}

void hideKeyWindowHUDs() {
    if (const auto window = appKeyWindow()) sys::ProgressHUD::hideAllHUDsForView(window, true);
}
