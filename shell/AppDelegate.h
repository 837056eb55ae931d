#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/uikit/ApplicationDelegate.h"

namespace sys {
class Application;
class NavigationController;
class ViewController;
class Window;
}  // namespace sys

// Posted (object nil) once per change of the app's active state.
inline constexpr const char* kAppDidBecomeActiveNotification = "APPDIDBECOMEACTIVE";
inline constexpr const char* kAppEnterBackgroundNotification = "APPENTERBACKGROUND";

// The generic application delegate: the window, the root navigation stack every screen pushes
// onto, and the app-wide active/background notifications.
class AppDelegate : public sys::ApplicationDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    // The application's delegate when it is an AppDelegate, else none.
    static std::shared_ptr<AppDelegate> current();

    bool didFinishLaunching(sys::Application& app, const sys::Value& launchOptions) override;
    void applicationDidBecomeActive(sys::Application& app) override;
    void applicationDidEnterBackground(sys::Application& app) override;

    // The debug console stays switched off, so its commands are ignored.
    void handleConsoleCommand(const std::string& command);
    void setStatusBarHidden(bool hidden);
    // Removes the image cache's expired files.
    void cleanExpireDataImage();

    std::shared_ptr<sys::Window> window() const override { return window_; }
    std::shared_ptr<sys::NavigationController> rootNavigatorController() const {
        return rootNavigatorController_;
    }
    // The current delegate's root navigation controller; none without a delegate or before a
    // home or the login screen is installed.
    static std::shared_ptr<sys::NavigationController> currentRootNavigator();
    // Pushes the screen, animated, on the current delegate's root navigator; nothing without
    // one.
    static void pushOnRootNavigator(const std::shared_ptr<sys::ViewController>& screen);

protected:
    void setRootNavigatorController(std::shared_ptr<sys::NavigationController> navigator) {
        rootNavigatorController_ = std::move(navigator);
    }

private:
    // One flag for the process, not per delegate: NO at launch, YES while the app is known
    // to be active.
    static bool& activeFlag();

    std::shared_ptr<sys::Window> window_;
    std::shared_ptr<sys::NavigationController> rootNavigatorController_;
};
