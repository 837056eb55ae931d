/*
 * Sets up the app's window at launch and turns the system's active and background callbacks into
 * notifications without repeats. Launch also ties voice recording and alert buttons to the
 * signed-in session. The static helpers find the running delegate through the shared application
 * and quietly do nothing, or return null, when there is none.
 */
#include "shell/AppDelegate.h"

#include "account/UserCenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TestReset.h"
#include "platform/media/AudioDeviceService.h"
#include "platform/net/ImageCache.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"

std::shared_ptr<AppDelegate> AppDelegate::current() {
    return std::dynamic_pointer_cast<AppDelegate>(sys::Application::shared().delegate());
}

std::shared_ptr<sys::NavigationController> AppDelegate::currentRootNavigator() {
    const auto delegate = current();
    return delegate ? delegate->rootNavigatorController() : nullptr;
}

void AppDelegate::pushOnRootNavigator(const std::shared_ptr<sys::ViewController>& screen) {
    if (const auto navigator = currentRootNavigator()) navigator->pushViewController(screen, true);
}

bool& AppDelegate::activeFlag() {
    static bool active = false;
    // The reset is registered once, on the first call, and puts the flag back to false; a
    // function-local static would otherwise carry its value from one test into the next.
    [[maybe_unused]] static const bool registered =
        (sys::TestReset::add([] { active = false; }), true);
    return active;
}

bool AppDelegate::didFinishLaunching(sys::Application& app, const sys::Value& launchOptions) {
    (void)app;
    (void)launchOptions;
    window_ = std::make_shared<sys::Window>(sys::Screen::main().bounds());
    window_->setBackgroundColor(sys::Color::whiteColor());
    window_->makeKeyAndVisible();
    // Starts from inactive so that the first activation after launch is posted.
    activeFlag() = false;
    // A voice recording belongs to the session it started in: a logout or another sign-in
    // discards the one under way.
    sys::AudioDeviceService::shared().setSessionEndNotifications(
        {UserCenterLogoutNotification, UserCenterLoginNotification});
    // An alert or an action sheet shown under a session acts only while that session stands:
    // its buttons would otherwise act for whoever is signed in when it is tapped.
    sys::ButtonOverlay::setActingScope([]() -> sys::ButtonOverlay::StillHolds {
        // The session is captured when the outer function is called and questioned later by the
        // inner one, so a newer session does not keep an older alert's buttons working.
        return [session = Session::current()] { return session.stands(); };
    });
    return true;
}

void AppDelegate::applicationDidBecomeActive(sys::Application& app) {
    (void)app;
    // A second activation without a background in between posts nothing. The flag changes only
    // after the post has returned.
    if (activeFlag()) return;
    sys::NotificationCenter::defaultCenter().post(kAppDidBecomeActiveNotification);
    activeFlag() = true;
}

void AppDelegate::applicationDidEnterBackground(sys::Application& app) {
    (void)app;
    // Going to the background before the app was ever active posts nothing.
    if (!activeFlag()) return;
    sys::NotificationCenter::defaultCenter().post(kAppEnterBackgroundNotification);
    activeFlag() = false;
}

void AppDelegate::handleConsoleCommand(const std::string& command) {
    (void)command;
}

void AppDelegate::setStatusBarHidden(bool hidden) {
    sys::Application::shared().setStatusBarHidden(hidden);
}

void AppDelegate::cleanExpireDataImage() {
    sys::ImageCache::shared().cleanDisk();
}
