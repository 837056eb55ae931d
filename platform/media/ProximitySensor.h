#pragma once

#include <mutex>

namespace sys {

// Posted (no object) on the main run loop after proximityState() has changed.
inline constexpr const char* kDeviceProximityStateDidChangeNotification =
    "UIDeviceProximityStateDidChangeNotification";

// The sensor beside the earpiece that tells whether the phone is held to the ear. Monitoring
// is off at first; while it is off the state reads as far. On a device without the sensor,
// switching monitoring on leaves it off.
class ProximitySensor {
public:
    static ProximitySensor& shared();
    ProximitySensor(const ProximitySensor&) = delete;
    ProximitySensor& operator=(const ProximitySensor&) = delete;

    void setMonitoringEnabled(bool enabled);
    bool isMonitoringEnabled() const;
    // True while monitoring is on and something is near the sensor.
    bool proximityState() const;

    // Tests (and the app's keyboard stand-in): an object comes near or moves away.
    void setNearForTesting(bool near);
    void setHasSensorForTesting(bool hasSensor);
    void resetForTesting();

private:
    ProximitySensor() = default;
    // Changes the flags under the lock, then posts the notification when the state changed.
    template <class Change>
    void update(Change change);

    mutable std::mutex mutex_;
    bool hasSensor_ = true;
    bool monitoring_ = false;
    bool near_ = false;
};

}  // namespace sys
