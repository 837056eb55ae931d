#pragma once

#include <memory>
#include <optional>

#include "platform/kits/Location.h"
#include "platform/kits/Placemark.h"

// Tells the service when the signed-in user's app comes online or goes offline, runs the
// silent version check on every activation, and after a login uploads the device's
// description and (at most once per run) the user's province, city and position.
class SystemManager : public std::enable_shared_from_this<SystemManager> {
public:
    static constexpr const char* kAppStatePath = "/api/tools/call_appstate";
    static constexpr const char* kEditPath = "api/user/edit";

    static std::shared_ptr<SystemManager> sharedInstance();

    // Observes the app's state and logins (first, on the main thread), then asks for a fix.
    void startObserveSystemNotification();
    void appStartRunning();
    void appDidBecomeActive();
    void appEnterBackground();
    void userLogin();
    void updateUserLocation();
    // The fix's upload (the block handed to WSLocation).
    void uploadLocation(bool success, const std::optional<sys::Location>& location,
                        const std::optional<sys::Placemark>& placemark);

    SystemManager() = default;
    ~SystemManager();

private:
    void reportAppState(const char* state);

    int locationUploads_ = 0;
};
