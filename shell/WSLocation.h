#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/kits/LocationManager.h"
#include "platform/kits/Placemark.h"

// (success, the position, the first placemark of its reverse geocoding).
using LocationInfoBlock =
    std::function<void(bool success, const std::optional<sys::Location>& location,
                       const std::optional<sys::Placemark>& placemark)>;

// One fix of the device's position, reverse-geocoded, handed to the block stored last. The
// block stays stored and hears every later fix. A failed fix reports failure; a failed
// geocoding reports success without a placemark.
class WSLocation : public sys::LocationManagerDelegate,
                   public std::enable_shared_from_this<WSLocation> {
public:
    static constexpr double kDistanceFilter = 100;

    static std::shared_ptr<WSLocation> shareInstance();
    WSLocation();

    // Stores the block (an earlier one is dropped uncalled) and starts location updates.
    void getLocationInfo(LocationInfoBlock block);
    sys::Location getLocationInfo() const { return location_; }
    std::optional<sys::Placemark> getPlacemarkInfo() const { return placemark_; }
    void startUpdateLocation();
    void stopUpdatingLocation();
    void startMonitoringSignificantLocationChanges();
    void stopMonitoringSignificantLocationChanges();
    const LocationInfoBlock& block() const { return block_; }
    void setBlock(LocationInfoBlock block) { block_ = std::move(block); }

    const std::shared_ptr<sys::LocationManager>& locationManager() const { return manager_; }

    void didUpdateToLocation(sys::LocationManager& manager, const sys::Location& newLocation,
                             const sys::Location& oldLocation) override;
    void didFailWithError(sys::LocationManager& manager, const sys::Error& error) override;

private:
    void ensureDelegate();

    std::shared_ptr<sys::LocationManager> manager_;
    sys::Location location_;
    std::optional<sys::Placemark> placemark_;
    LocationInfoBlock block_;
};
