#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/LocalNotification.h"
#include "platform/uikit/Responder.h"
#include "platform/uikit/UserNotificationSettings.h"

namespace sys {

class ScrollView;
class Window;

enum class ApplicationState { Active, Inactive, Background };
enum class StatusBarStyle { Default, LightContent };

// Posted (object: the application) after the delegate has heard of the same event.
inline constexpr const char* kApplicationDidFinishLaunchingNotification =
    "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationWillTerminateNotification =
    "UIApplicationWillTerminateNotification";
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";
inline constexpr const char* kApplicationProtectedDataWillBecomeUnavailable =
    "UIApplicationProtectedDataWillBecomeUnavailable";
inline constexpr const char* kApplicationProtectedDataDidBecomeAvailable =
    "UIApplicationProtectedDataDidBecomeAvailable";

// Launch-option keys.
inline constexpr const char* kApplicationLaunchOptionsRemoteNotificationKey =
    "UIApplicationLaunchOptionsRemoteNotificationKey";
inline constexpr const char* kApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";

// Opens this application's page of the system Settings app.
inline constexpr const char* kApplicationOpenSettingsURLString = "app-settings:";

// The running application: its delegate, state, windows, status bar, badge, URL opening,
// notification registration and the device it runs on. Tests drive the platform's callbacks
// with becomeActive(), enterBackground(), receiveOpenURL(), receiveRemoteNotification() ...
class Application : public Responder {
public:
    using DelegateFactory = std::function<std::shared_ptr<ApplicationDelegate>()>;

    static constexpr double kStatusBarHeight = 20;

    static Application& shared();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The program's run: makes the delegate, launches, then runs the main run loop until
    // terminate(). Answers the exit status. By then the delegate has stopped the services
    // (applicationWillTerminate): what is left to the caller is to return from main.
    static int main(const DelegateFactory& delegateFactory, Value launchOptions = {});
    // The launch without the loop: the delegate's didFinishLaunching (state inactive), the
    // did-finish-launching notification, then becomeActive(). Answers the delegate's answer.
    bool launch(std::shared_ptr<ApplicationDelegate> delegate, Value launchOptions = {});

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const Value& launchOptions() const { return launchOptions_; }

    // ---- State and the platform's callbacks. Each driver first passes through the states
    // the platform passes through (background -> foreground -> active, active -> resign ->
    // background) and does nothing when the application is already there.
    ApplicationState applicationState() const { return state_; }
    void setApplicationStateForTesting(ApplicationState state) { state_ = state; }
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    // The end of the application, on every way of ending (the window closed, SIGINT or SIGTERM,
    // the end of --print-tree or --screenshot): the delegate's applicationWillTerminate, where
    // the app stops every service that owns a thread, in order; then the will-terminate
    // notification. The main run loop, when running, stops once the task that ended it has
    // returned (nothing posted after runs). Only the first call counts.
    void terminate();
    bool isTerminated() const { return terminated_; }
    // The delegate, the notification, then every screen of every window.
    void receiveMemoryWarning();
    // Hands the URL to the delegate; answers its answer.
    bool receiveOpenURL(const std::string& url, const std::string& sourceApplication = {},
                        const Value& annotation = {});
    void receiveDeviceToken(const Data& token);
    void failToRegisterForRemoteNotifications(const Error& error);
    void receiveRemoteNotification(const Value& payload);
    void receiveLocalNotification(const LocalNotification& note);

    // ---- Windows
    std::shared_ptr<Window> keyWindow() const;
    // Every live window, lowest level first (creation order within a level).
    std::vector<std::shared_ptr<Window>> windows() const;
    void setKeyWindow(Window* window);
    static void registerWindow(Window* window);
    static void unregisterWindow(Window* window);

    // ---- Look
    std::int64_t applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(std::int64_t badge) { badge_ = badge; }
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    // The status bar's frame on screen; empty while it is hidden.
    Rect statusBarFrame() const;
    // A tap on the status bar: when exactly one visible scroll view of the key window that lies
    // (at least partly) on the window has scrollsToTop on, it scrolls to its top
    // (ScrollView::scrollToTop). Answers that scroll view when it scrolled. Nothing happens
    // while the status bar is hidden or touches are ignored.
    std::shared_ptr<ScrollView> tapStatusBar();
    bool isNetworkActivityIndicatorVisible() const { return networkIndicator_; }
    void setNetworkActivityIndicatorVisible(bool visible) { networkIndicator_ = visible; }

    // ---- Opening URLs
    // Leaves for another application: true (and recorded) for the schemes that one would
    // take: http, https, tel, sms, mailto, the Settings page and the schemes of installed
    // applications (see setURLSchemeAvailableForTesting).
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    void setURLSchemeAvailableForTesting(std::string scheme, bool available);

    // ---- Notifications
    // Records the request; the platform answers the delegate on the run loop with the
    // settings the user allows (currentUserNotificationSettings).
    void registerUserNotificationSettings(UserNotificationSettings settings);
    const std::vector<UserNotificationSettings>& userNotificationSettingsRequests() const {
        return settingsRequests_;
    }
    UserNotificationSettings currentUserNotificationSettings() const { return currentSettings_; }
    void setCurrentUserNotificationSettingsForTesting(UserNotificationSettings settings) {
        currentSettings_ = std::move(settings);
    }
    // The device token arrives through receiveDeviceToken().
    void registerForRemoteNotifications() { registeredForRemote_ = true; }
    bool isRegisteredForRemoteNotifications() const { return registeredForRemote_; }
    // The registration of older systems (types: UserNotificationType bits).
    void registerForRemoteNotificationTypes(unsigned types);
    unsigned requestedRemoteNotificationTypes() const { return requestedRemoteTypes_; }
    // What the user allows (the types of currentUserNotificationSettings).
    unsigned enabledRemoteNotificationTypes() const { return currentSettings_.types; }
    void scheduleLocalNotification(LocalNotification note);
    void presentLocalNotificationNow(LocalNotification note);
    const std::vector<LocalNotification>& scheduledLocalNotifications() const { return scheduled_; }
    const std::vector<LocalNotification>& presentedLocalNotifications() const { return presented_; }
    void cancelAllLocalNotifications() { scheduled_.clear(); }

    // ---- The window's events: what the desktop window hands over from its mouse and keyboard,
    // and all a journey test delivers to act as a person at the window. Points are screen
    // points.
    // A finger put down: in the status bar (unless a window at the status bar's level or above
    // lies there) it is a tap on the status bar (tapStatusBar() when it lifts there); on the
    // keyboard while it is up, a key press (Keyboard) when it lifts on
    // the key it went down on; elsewhere the topmost visible window under the point takes the
    // touch through the event dispatch. False when nothing took it.
    bool touchDown(Point screenPoint);
    void touchMove(Point screenPoint);
    void touchUp(Point screenPoint);
    // A wheel turned over `screenPoint`: the innermost scroll view under the point that can
    // still move by `delta` (in content offset) moves, no further than its ends.
    void scrollWheel(Point screenPoint, Point delta);
    // Typed (or composed) text for the text input that is first responder; "\n" is the
    // return key.
    void insertText(const std::string& text);
    void deleteBackward();

    // ---- Touch handling (nested: every begin needs its end)
    void beginIgnoringInteractionEvents() { ++ignoring_; }
    void endIgnoringInteractionEvents();
    bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }

    // ---- The device: pinned to "9.3" and "iPhone8,1" (and again by resetForTesting()) until
    // the running app adopts the machine it runs on.
    struct DeviceIdentity {
        std::string kernelRelease;  // "6.1.0-18-amd64"
        std::string machine;        // "x86_64"
    };
    // What the kernel says (uname).
    static DeviceIdentity machineIdentity();
    // The running app's device: the machine of `identity`, and the phone-like system version
    // of the settings (Config "system_version"). The kernel's release is no system version:
    // every version branch of the client compares phone system versions.
    void adoptMachineIdentity(const DeviceIdentity& identity = machineIdentity());
    const std::string& systemVersion() const { return systemVersion_; }
    void setSystemVersionForTesting(std::string version) { systemVersion_ = std::move(version); }
    // "iPhone"
    const std::string& deviceModel() const { return deviceModel_; }
    void setDeviceModelForTesting(std::string model) { deviceModel_ = std::move(model); }
    // The hardware machine string ("iPhone8,1").
    const std::string& deviceMachine() const { return deviceMachine_; }
    void setDeviceMachineForTesting(std::string machine) { deviceMachine_ = std::move(machine); }

    // The delegate.
    std::shared_ptr<Responder> nextResponder() const override { return delegate_; }

    void resetForTesting();

private:
    friend class NoDestructor<Application>;
    Application();

    void post(const char* name);
    // The topmost visible window under a screen point.
    std::shared_ptr<Window> windowAt(Point screenPoint) const;
    // The application as a notification's object (owns nothing: it lives as long as the
    // process).
    std::shared_ptr<const void> asObject() const;

    std::shared_ptr<ApplicationDelegate> delegate_;
    Value launchOptions_;
    ApplicationState state_ = ApplicationState::Active;
    bool runningMain_ = false;
    bool terminated_ = false;

    std::vector<Window*> windows_;
    Window* keyWindow_ = nullptr;

    std::int64_t badge_ = 0;
    bool statusBarHidden_ = false;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    bool networkIndicator_ = false;

    std::vector<std::string> openedURLs_;
    std::map<std::string, bool> schemeOverrides_;

    std::vector<UserNotificationSettings> settingsRequests_;
    UserNotificationSettings currentSettings_;
    bool registeredForRemote_ = false;
    unsigned requestedRemoteTypes_ = 0;
    std::vector<LocalNotification> scheduled_;
    std::vector<LocalNotification> presented_;

    int ignoring_ = 0;
    enum class TouchTarget { Views, StatusBar, Keyboard };
    TouchTarget touchTarget_ = TouchTarget::Views;
    // The key a finger went down on.
    std::optional<Keyboard::Key> keyDown_;

    std::string systemVersion_;
    std::string deviceModel_;
    std::string deviceMachine_;
};

}  // namespace sys
