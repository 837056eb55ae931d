#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

// Posted (object nil, user info {"userinfo": payload}) for every payload of the push service
// that should be routed to a screen.
inline constexpr const char* NOTI_PUSH_RECEIVEREMOTENOTI = "NOTI_PUSH_RECEIVEREMOTENOTI";
inline constexpr const char* kPushRegisterSuccessKey = "pushRegisterSuccess";

// The glue to the push service's client: starts it, hands it the device token, uploads its
// registration id for the signed-in user and turns its payloads and custom messages into
// NOTI_PUSH_RECEIVEREMOTENOTI (on the main thread, whatever thread the client used).
class PushManager : public std::enable_shared_from_this<PushManager> {
public:
    static constexpr const char* kPushReadyPath = "/api/user/push_ready";
    static constexpr const char* kSource = "vexro";

    static std::shared_ptr<PushManager> sharePushManager();

    // Observes the client's notifications and logins first (on the main thread, so that none
    // is missed), then starts the client; a push payload that launched the app is routed.
    void setupPushWithOptions(const sys::Value& launchOptions);
    void registerDeviceToken(const sys::Data& token);
    // The token's text as the platform describes it, without "<", ">" and blanks.
    const std::string& deviceToken() const { return deviceToken_; }

    static bool isVexro(const sys::Value& payload);
    static std::string registrationID();
    // Uploads the registration for the signed-in user.
    void networkDidRegidterNotification();
    void networkDidReceiveMessage(const sys::Notification& notification);
    static void didReceiveRemoteNotification(const sys::Value& payload);
    // The new-message sound and vibration, as the user's settings allow.
    static void playSoundAndVibration();

    PushManager() = default;
    ~PushManager();

private:
    std::string deviceToken_;
};
