/*
 * Records under a mutex what the app hands to the push client, and turns the service's answers
 * into notifications on the main run loop. The app's calls just store values, while finishSetup()
 * and deliverCustomMessage() may come from another thread and pass through postOnMainRunLoop(). In
 * demo mode setup() also plays the service, by scheduling finishSetup() itself.
 */
#include "platform/kits/PushService.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/KitDemoMode.h"

namespace sys {

namespace {

// The registration id the demo's service hands out.
constexpr const char* kDemoRegistrationID = "1a1018970a8d3c4b5e6";

}  // namespace

PushService& PushService::shared() {
    // The initializer runs once, so the reset hook is added a single time, together with the
    // creation of the service.
    static PushService& instance = []() -> PushService& {
        static PushService service;
        TestReset::add([] { service.resetForTesting(); });
        return service;
    }();
    return instance;
}

PushService::PushService() = default;

PushService::~PushService() = default;

void PushService::setup(const Value& launchOptions, std::string appKey) {
    {
        // The scope ends before hasAppKey() is called below: that locks the same non-recursive
        // mutex and would deadlock if it were still held.
        std::lock_guard lock(mutex_);
        started_ = true;
        launchOptions_ = launchOptions;
        appKey_ = std::move(appKey);
    }
    // Outside demo mode the registration id stays empty until finishSetup() is called from
    // elsewhere.
    if (!KitDemoMode::isOn()) return;
    KitDemoMode::log("push service", hasAppKey() ? "started; registering with the service"
                                                 : "started without an app key");
    RunLoop::main().postAfter(
        kDemoSetupDelay, unbound([] {
            KitDemoMode::log("push service", std::string("registered as ") + kDemoRegistrationID);
            PushService::shared().finishSetup(kDemoRegistrationID);
        }));
}

bool PushService::hasAppKey() const {
    std::lock_guard lock(mutex_);
    return !appKey_.empty();
}

bool PushService::isStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

void PushService::registerDeviceToken(Data token) {
    std::lock_guard lock(mutex_);
    deviceToken_ = std::move(token);
}

Data PushService::deviceToken() const {
    std::lock_guard lock(mutex_);
    return deviceToken_;
}

std::string PushService::registrationID() const {
    std::lock_guard lock(mutex_);
    return registrationID_;
}

void PushService::handleRemoteNotification(const Value& payload) {
    std::lock_guard lock(mutex_);
    handled_.push_back(payload);
}

std::vector<Value> PushService::handledNotifications() const {
    std::lock_guard lock(mutex_);
    return handled_;
}

void PushService::finishSetup(std::string registrationID) {
    {
        std::lock_guard lock(mutex_);
        // Stored before the notification is queued, so an observer that asks for registrationID()
        // already gets the new one.
        registrationID_ = std::move(registrationID);
    }
    postOnMainRunLoop(kPushServiceDidSetupNotification, {});
}

void PushService::deliverCustomMessage(Value extras) {
    if (KitDemoMode::isOn()) KitDemoMode::log("push service", "custom message received");
    postOnMainRunLoop(kPushServiceDidReceiveMessageNotification,
                      Dictionary{{"extras", std::move(extras)}});
}

void PushService::postOnMainRunLoop(const char* name, Value userInfo) {
    // The name is captured as a bare pointer and read later, so it must outlive the call; both
    // callers pass constants. The user info is moved into the task, which then owns it.
    RunLoop::main().post(unbound([name, userInfo = std::move(userInfo)] {
        NotificationCenter::defaultCenter().post(name, nullptr, userInfo);
    }));
}

void PushService::resetForTesting() {
    std::lock_guard lock(mutex_);
    started_ = false;
    launchOptions_ = Value();
    appKey_.clear();
    deviceToken_.clear();
    registrationID_.clear();
    handled_.clear();
}

}  // namespace sys
