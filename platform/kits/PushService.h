#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace sys {

// The push service's client kit: started once with the launch options and the app key, it is
// given the device token, gets a registration id from the service (announced by
// kPushServiceDidSetupNotification) and delivers custom messages
// (kPushServiceDidReceiveMessageNotification, user info {"extras": {...}}). The service's
// client hears both on a thread of its own; the kit hands them to the main run loop at its
// edge and posts them there, where every notification is posted. This implementation records
// what the app asked; tests (and the demo) play the service with finishSetup() and
// deliverCustomMessage().
inline constexpr const char* kPushServiceDidSetupNotification = "PushServiceDidSetupNotification";
inline constexpr const char* kPushServiceDidReceiveMessageNotification =
    "PushServiceDidReceiveMessageNotification";

class PushService {
public:
    // How long the demo's service takes to hand out a registration id.
    static constexpr double kDemoSetupDelay = 1;

    static PushService& shared();
    PushService(const PushService&) = delete;
    PushService& operator=(const PushService&) = delete;

    // Starts the client. The app key is kept and never logged.
    void setup(const Value& launchOptions, std::string appKey);
    bool isStarted() const;
    const Value& launchOptions() const { return launchOptions_; }

    void registerDeviceToken(Data token);
    Data deviceToken() const;
    // "" until the service has handed one out.
    std::string registrationID() const;
    // A remote payload the app received, handed over for the service's own counting.
    void handleRemoteNotification(const Value& payload);
    std::vector<Value> handledNotifications() const;

    // ---- The service's side, from any thread. Each posts its notification on the main run
    // loop's next turn.
    void finishSetup(std::string registrationID);
    void deliverCustomMessage(Value extras);

    void resetForTesting();

private:
    PushService();
    ~PushService();
    static void postOnMainRunLoop(const char* name, Value userInfo);
    bool hasAppKey() const;

    mutable std::mutex mutex_;
    bool started_ = false;
    Value launchOptions_;
    std::string appKey_;
    Data deviceToken_;
    std::string registrationID_;
    std::vector<Value> handled_;
};

}  // namespace sys
