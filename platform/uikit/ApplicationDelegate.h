/*
 * Gives the application's callbacks default bodies, so a delegate overrides just those it needs.
 * Application calls them directly, and for lifecycle events and memory warnings it does so before
 * posting the matching notification. The defaults do nothing, accept the launch, refuse URLs and
 * name no window.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/LocalNotification.h"
#include "platform/uikit/Responder.h"
#include "platform/uikit/UserNotificationSettings.h"

namespace sys {

// Forward declarations suffice here, and Application.h includes this header, so including it back
// would be circular.
class Application;
class Window;

// What the platform tells the application about its life. Every operation is optional; the
// delegate is the last responder of the chain.
class ApplicationDelegate : public Responder {
public:
    // Runs while the state is Inactive. launch() passes the answer on to its caller, but
    // activation follows even after false.
    virtual bool didFinishLaunching(Application& app, const Value& launchOptions) {
        (void)app;
        (void)launchOptions;
        return true;
    }
    virtual void applicationDidBecomeActive(Application& app) { (void)app; }
    virtual void applicationWillResignActive(Application& app) { (void)app; }
    virtual void applicationDidEnterBackground(Application& app) { (void)app; }
    virtual void applicationWillEnterForeground(Application& app) { (void)app; }
    // Repeated terminate() calls do not bring this again.
    virtual void applicationWillTerminate(Application& app) { (void)app; }
    virtual void applicationDidReceiveMemoryWarning(Application& app) { (void)app; }
    // Another application (or the system) opens `url` in this one.
    virtual bool openURL(Application& app, const std::string& url,
                         const std::string& sourceApplication, const Value& annotation) {
        (void)app;
        (void)url;
        (void)sourceApplication;
        (void)annotation;
        // False means not handled, and receiveOpenURL() hands it back.
        return false;
    }
    virtual void didRegisterForRemoteNotifications(Application& app, const Data& deviceToken) {
        (void)app;
        (void)deviceToken;
    }
    virtual void didFailToRegisterForRemoteNotifications(Application& app, const Error& error) {
        (void)app;
        (void)error;
    }
    virtual void didReceiveRemoteNotification(Application& app, const Value& payload) {
        (void)app;
        (void)payload;
    }
    virtual void didReceiveLocalNotification(Application& app, const LocalNotification& note) {
        (void)app;
        (void)note;
    }
    // Arrives from the main run loop with the settings in force at that moment, which may differ
    // from those requested.
    virtual void didRegisterUserNotificationSettings(Application& app,
                                                     const UserNotificationSettings& settings) {
        (void)app;
        (void)settings;
    }
    // The application's main window.
    virtual std::shared_ptr<Window> window() const { return nullptr; }
};

}  // namespace sys
