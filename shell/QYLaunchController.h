#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

namespace sys {
class ViewController;
}

// Turns a push payload or an opened "drapolix://" link into a place in the app: a tab of the
// role's bar, a web page, an omnibus, a scene, or the fitting room's new-item mark. Only for a
// signed-in user; while the app is active a push with an alert text asks first.
class QYLaunchController : public std::enable_shared_from_this<QYLaunchController> {
public:
    // Seconds before a screen is pushed when there is no navigation stack yet (onto the role
    // home of the session the link came under, if it stands and that home is there by then).
    static constexpr double kRetryDelay = 2;

    static std::shared_ptr<QYLaunchController> sharedInstance();

    // Starts routing NOTI_PUSH_RECEIVEREMOTENOTI.
    void launch();
    void pushManager(const sys::Notification& notification);
    // Routes a "drapolix://" link by its query (escapes kept); any other URL: nothing.
    void handleOpenURL(const std::string& url);
    // "a=1&b=2" -> {a: 1, b: 2}; parts without exactly one "=" are skipped; no decoding.
    // None for an empty query.
    static std::optional<sys::Dictionary> parameterAnalysis(const sys::Value& query);
    void transitionControl(const std::string& query);
    void pushControllerWithParameterDictionary(const sys::Value& parameters);

    QYLaunchController() = default;
    ~QYLaunchController();

private:
    static void showScreen(std::shared_ptr<sys::ViewController> screen);
};
