/*
 * Holds the sensor's flags behind a mutex and reports near only while monitoring is on. Changes to
 * monitoring or nearness go through update(), which compares that combined state before and after
 * and posts a notification to the main run loop if it differs. The notification carries no value:
 * observers ask proximityState().
 */
#include "platform/media/ProximitySensor.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"

namespace sys {

ProximitySensor& ProximitySensor::shared() {
    static ProximitySensor* sensor = [] {
        static ProximitySensor shared;
        TestReset::add([] { ProximitySensor::shared().resetForTesting(); });
        return &shared;
    }();
    return *sensor;
}

template <class Change>
void ProximitySensor::update(Change change) {
    bool before = false;
    bool after = false;
    {
        std::lock_guard lock(mutex_);
        before = monitoring_ && near_;
        change();
        after = monitoring_ && near_;
    }
    if (before != after) {
        RunLoop::main().post(unbound([] {
            NotificationCenter::defaultCenter().post(kDeviceProximityStateDidChangeNotification);
        }));
    }
}

void ProximitySensor::setMonitoringEnabled(bool enabled) {
    // The lambda runs under update()'s lock, so hasSensor_ is read under it too.
    update([&] { monitoring_ = enabled && hasSensor_; });
}

bool ProximitySensor::isMonitoringEnabled() const {
    std::lock_guard lock(mutex_);
    return monitoring_;
}

bool ProximitySensor::proximityState() const {
    std::lock_guard lock(mutex_);
    return monitoring_ && near_;
}

void ProximitySensor::setNearForTesting(bool near) {
    update([&] { near_ = near; });
}

void ProximitySensor::setHasSensorForTesting(bool hasSensor) {
    std::lock_guard lock(mutex_);
    hasSensor_ = hasSensor;
}

// Bypasses update(), so a reset from near to far notifies nobody.
void ProximitySensor::resetForTesting() {
    std::lock_guard lock(mutex_);
    hasSensor_ = true;
    monitoring_ = false;
    near_ = false;
}

}  // namespace sys
