#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/kits/Location.h"

namespace sys {

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void didUpdateToLocation(LocationManager& manager, const Location& newLocation,
                                     const Location& oldLocation) {
        (void)manager;
        (void)newLocation;
        (void)oldLocation;
    }
    virtual void didFailWithError(LocationManager& manager, const Error& error) {
        (void)manager;
        (void)error;
    }
};

enum class LocationAuthorization { NotDetermined, Restricted, Denied, AlwaysAllowed, WhenInUse };

// The device's location manager: while updating (or monitoring significant changes) it tells its
// delegate of every new position, or of an error. The device's side is played by
// deliverLocation() and failWithError(), which reach every manager that is updating; in demo
// mode a manager that starts updating gets a fixed position in Shanghai half a second later.
// Main thread only.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    static constexpr double kAccuracyBestForNavigation = -2;
    static constexpr double kAccuracyBest = -1;
    static constexpr double kDistanceFilterNone = -1;
    // Error codes.
    static constexpr std::int64_t kErrorLocationUnknown = 0;
    static constexpr std::int64_t kErrorDenied = 1;
    static constexpr double kDemoFixDelay = 0.5;
    static constexpr LocationCoordinate kDemoCoordinate{31.2304, 121.4737};

    static std::shared_ptr<LocationManager> create();
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    double desiredAccuracy() const { return desiredAccuracy_; }
    void setDesiredAccuracy(double accuracy) { desiredAccuracy_ = accuracy; }
    double distanceFilter() const { return distanceFilter_; }
    void setDistanceFilter(double metres) { distanceFilter_ = metres; }
    std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Asks the person once (while the status is not determined); the demo allows it.
    void requestWhenInUseAuthorization();
    bool hasRequestedAuthorization() const { return authorizationRequested_; }
    static LocationAuthorization authorizationStatus();
    // The device's location switch (on unless a test says otherwise).
    static bool locationServicesEnabled();

    // Refused authorisation, or location services off, fails at once (on the run loop) with
    // kErrorDenied.
    void startUpdatingLocation();
    void stopUpdatingLocation() { updating_ = false; }
    bool isUpdatingLocation() const { return updating_; }
    void startMonitoringSignificantLocationChanges() { monitoring_ = true; }
    void stopMonitoringSignificantLocationChanges() { monitoring_ = false; }
    bool isMonitoringSignificantLocationChanges() const { return monitoring_; }
    // The last position told to the delegate.
    std::optional<Location> location() const { return location_; }

    // ---- The device's side: every manager that is updating or monitoring hears it.
    static void deliverLocation(const Location& location);
    static void failWithError(const Error& error);
    static void setAuthorizationForTesting(LocationAuthorization status);
    static void setLocationServicesEnabledForTesting(bool enabled);
    static void resetForTesting();

private:
    LocationManager() = default;
    bool isListening() const { return updating_ || monitoring_; }
    void tell(const Location& location);
    void tellError(const Error& error);

    double desiredAccuracy_ = kAccuracyBest;
    double distanceFilter_ = kDistanceFilterNone;
    std::weak_ptr<LocationManagerDelegate> delegate_;
    bool authorizationRequested_ = false;
    bool updating_ = false;
    bool monitoring_ = false;
    std::optional<Location> location_;
};

}  // namespace sys
