#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/kits/LocationManager.h"
#include "shell/LocationUpdateBlock.h"

// Serves one-shot location requests of many observers from the device's location manager:
// one update answers every request waiting for it; a fix stays good for `timeInterval`
// seconds; fixes inside the mainland are moved to the national datum (GCJ-02).
class LocationManager : public sys::LocationManagerDelegate,
                        public std::enable_shared_from_this<LocationManager> {
public:
    // An invalid fix.
    static constexpr const char* kUpdateFailedDomain = "地理位置更新失败";
    static constexpr std::int64_t kUpdateFailedCode = -1001;
    // An update cancelled while requests waited for it.
    static constexpr const char* kUpdateCancelledDomain = "地理位置更新已取消";
    static constexpr std::int64_t kUpdateCancelledCode = -1002;
    static constexpr std::int32_t kDefaultTimeInterval = 10;

    static LocationManager& sharedInstance();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    // Location services on and, from system version 4.2, this app allowed at all times.
    static bool islocationServicesEnabled();
    static bool isValidLat(double lat);
    static bool isValidLng(double lng);
    static bool isValidCLLocation(const std::optional<sys::Location>& location);

    // Answers `block` once: at once from a stored fix younger than timeInterval, otherwise
    // with the next fix (starting an update unless one runs) or its failure.
    void requestLocation(std::weak_ptr<const void> observer, LocationUpdateBlock::Block block);
    // Drops every waiting request of the observer.
    void removeLocationObserver(const void* observer);
    // Stops the update; the requests waiting for it fail with kUpdateCancelledDomain.
    void cancelUpdate();

    bool isValidateLocation() const;
    // "%lf" of the stored latitude or longitude, or "" without a valid fix.
    std::string strLat() const;
    std::string strLng() const;

    double lat() const { return lat_; }
    double lng() const { return lng_; }
    // Seconds since 1970 of the last valid fix; 0 before any.
    double lastUpdateTime() const { return lastUpdateTime_; }
    std::int32_t timeInterval() const { return timeInterval_; }
    void setTimeInterval(std::int32_t seconds) { timeInterval_ = seconds; }
    bool isUpdating() const { return isUpdating_; }
    const std::shared_ptr<sys::LocationManager>& locationManager() const { return manager_; }
    // The requests waiting, in the order they were made.
    std::vector<std::shared_ptr<LocationUpdateBlock>> observerArray() const;

    void didUpdateToLocation(sys::LocationManager& manager, const sys::Location& newLocation,
                             const sys::Location& oldLocation) override;
    void didFailWithError(sys::LocationManager& manager, const sys::Error& error) override;

    // Only sharedInstance() makes one.
    struct Key {
        explicit Key() = default;
    };
    explicit LocationManager(Key);

private:
    static double now();
    void stopUpdating();
    // Answers the requests waiting now, each once, in order, and removes them.
    void notify(const std::optional<sys::Error>& error);

    std::shared_ptr<sys::LocationManager> manager_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<LocationUpdateBlock>> observers_;
    double lastUpdateTime_ = 0;
    std::int32_t timeInterval_ = kDefaultTimeInterval;
    double lat_;
    double lng_;
    bool isUpdating_ = false;
};
