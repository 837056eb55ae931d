#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace sys {

class DispatchQueue;

// The push service's client kit: started once with the launch options and the app key, it is
// given the device token, gets a registration id from the service (announced by
// kPushServiceDidSetupNotification) and delivers custom messages
// (kPushServiceDidReceiveMessageNotification, user info {"extras": {...}}). Both notifications
// are posted on the kit's own thread, as the service's client does; observers hop to the main
// thread themselves. This implementation records what the app asked; tests (and the demo)
// play the service with finishSetup() and deliverCustomMessage().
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

    // ---- The service's side. Each posts its notification from the kit's thread and returns
    // once it has been delivered.
    void finishSetup(std::string registrationID);
    void deliverCustomMessage(Value extras);

    void resetForTesting();

private:
    PushService();
    ~PushService();
    void postFromKitThread(const char* name, Value userInfo);
    // The kit's thread; none before the first post unless `make`.
    DispatchQueue* kitQueue(bool make);
    bool hasAppKey() const;

    mutable std::mutex mutex_;
    bool started_ = false;
    Value launchOptions_;
    std::string appKey_;
    Data deviceToken_;
    std::string registrationID_;
    std::vector<Value> handled_;
    std::mutex queueMutex_;
    std::unique_ptr<DispatchQueue> queue_;  // guarded by queueMutex_
};

}  // namespace sys
