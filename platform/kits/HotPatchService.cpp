/*
 * Keeps a started flag and an app key behind one mutex, with getters that return copies taken
 * under the same lock.
 */
#include "platform/kits/HotPatchService.h"

#include "platform/foundation/TestReset.h"
#include "platform/kits/KitDemoMode.h"

namespace sys {

HotPatchService& HotPatchService::shared() {
    static HotPatchService& instance = []() -> HotPatchService& {
        static HotPatchService service;
        // Registered inside the initializer, so the reset is added once, on the first shared()
        // call; service is static, so the lambda needs no capture.
        TestReset::add([] { service.resetForTesting(); });
        return service;
    }();
    return instance;
}

void HotPatchService::startWithAppKey(std::string appKey) {
    {
        std::lock_guard lock(mutex_);
        started_ = true;
        appKey_ = std::move(appKey);
    }
    // The lock has already ended here, so logging does not hold up the getters.
    if (KitDemoMode::isOn()) {
        KitDemoMode::log("hot-patch service", "started; no code is downloaded or run");
    }
}

bool HotPatchService::isStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

std::string HotPatchService::appKey() const {
    std::lock_guard lock(mutex_);
    return appKey_;
}

void HotPatchService::resetForTesting() {
    std::lock_guard lock(mutex_);
    started_ = false;
    appKey_.clear();
}

}  // namespace sys
