/*
 * Queues location requests and answers them from one stored coordinate pair. requestLocation adds
 * a block to the queue, then either answers at once from a recent fix or starts a platform update.
 * The update ends in a delegate callback or in cancelUpdate; each stops the update first and then
 * hands the result to notify, which empties the queue. The queue is guarded by mutex_, which is
 * released before a block runs.
 */
#include "shell/LocationManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/foundation/ResettableInstance.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/uikit/Application.h"
#include "shell/GPSHelper.h"

namespace {

std::string degreesText(double degrees) {
    char text[64];
    // Six decimals, so 25.033 becomes "25.033000"; the longest valid value, such as "-180.000000",
    // fits the buffer easily.
    std::snprintf(text, sizeof text, "%lf", degrees);
    return text;
}

}  // namespace

LocationManager& LocationManager::sharedInstance() {
    static sys::ResettableInstance<LocationManager> instance;
    return *instance.get([] {
        auto manager = std::make_shared<LocationManager>(Key{});
        // The delegate is set here and not in the constructor, because the shared pointer it needs
        // exists only once make_shared has returned.
        manager->manager_->setDelegate(manager);
        return manager;
    });
}

LocationManager::LocationManager(Key)
    : manager_(sys::LocationManager::create()),
      lat_(std::numeric_limits<double>::quiet_NaN()),
      lng_(std::numeric_limits<double>::quiet_NaN()) {
    observers_.reserve(16);
}

bool LocationManager::islocationServicesEnabled() {
    if (!sys::LocationManager::locationServicesEnabled()) return false;
    const double version =
        sys::TextNumbers::doubleValue(sys::Application::shared().systemVersion());
    // "4.1" passes on the services switch alone; "4.2" is not below the limit and goes on to the
    // authorization check.
    if (version < 4.2) return true;
    return sys::LocationManager::authorizationStatus() == sys::LocationAuthorization::AlwaysAllowed;
}

bool LocationManager::isValidLat(double lat) {
    return !std::isnan(lat) && lat >= -90 && lat <= 90;
}

bool LocationManager::isValidLng(double lng) {
    return !std::isnan(lng) && lng >= -180 && lng <= 180;
}

bool LocationManager::isValidCLLocation(const std::optional<sys::Location>& location) {
    return location && isValidLat(location->coordinate.latitude) &&
           isValidLng(location->coordinate.longitude);
}

double LocationManager::now() {
    return sys::RunLoop::main().date().secondsSince1970;
}

void LocationManager::requestLocation(std::weak_ptr<const void> observer,
                                      LocationUpdateBlock::Block block) {
    {
        std::lock_guard lock(mutex_);
        observers_.push_back(std::make_shared<LocationUpdateBlock>(
            LocationUpdateBlock{std::move(observer), std::move(block)}));
    }
    // A running update will answer this request too, so the block just stays queued.
    if (isUpdating_) return;
    // The comparison is strict: with an interval of 10, a fix 9 seconds old is used and one 10
    // seconds old starts an update.
    if (isValidateLocation() && now() - lastUpdateTime_ < timeInterval_) {
        notify(std::nullopt);
        return;
    }
    manager_->setDesiredAccuracy(sys::LocationManager::kAccuracyBestForNavigation);
    isUpdating_ = true;
    manager_->startUpdatingLocation();
}

void LocationManager::removeLocationObserver(const void* observer) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [observer](const std::shared_ptr<LocationUpdateBlock>& entry) {
        return entry->observer.lock().get() == observer;
    });
}

void LocationManager::cancelUpdate() {
    stopUpdating();
    notify(sys::Error{kUpdateCancelledDomain, kUpdateCancelledCode});
}

bool LocationManager::isValidateLocation() const {
    return isValidLat(lat_) && isValidLng(lng_);
}

std::string LocationManager::strLat() const {
    return isValidateLocation() ? degreesText(lat_) : std::string();
}

std::string LocationManager::strLng() const {
    return isValidateLocation() ? degreesText(lng_) : std::string();
}

std::vector<std::shared_ptr<LocationUpdateBlock>> LocationManager::observerArray() const {
    std::lock_guard lock(mutex_);
    return observers_;
}

void LocationManager::stopUpdating() {
    manager_->stopUpdatingLocation();
    isUpdating_ = false;
}

void LocationManager::didUpdateToLocation(sys::LocationManager& manager,
                                          const sys::Location& newLocation,
                                          const sys::Location& oldLocation) {
    (void)manager;
    (void)oldLocation;
    // Stopping before notify lets a block that asks again start a new update; with isUpdating_
    // still set, its request would wait on an update that has ended.
    stopUpdating();
    if (!isValidCLLocation(newLocation)) {
        notify(sys::Error{kUpdateFailedDomain, kUpdateFailedCode});
        return;
    }
    lastUpdateTime_ = now();
    lat_ = newLocation.coordinate.latitude;
    lng_ = newLocation.coordinate.longitude;
    if (GPSHelper::isInChina(lat_, lng_)) {
        // Both converted values are computed before either field is overwritten, since the
        // conversion needs the original pair.
        const GPSPoint offset = GPSHelper::convertLat(lat_, lng_);
        lat_ = offset.lat;
        lng_ = offset.lng;
    }
    notify(std::nullopt);
}

void LocationManager::didFailWithError(sys::LocationManager& manager, const sys::Error& error) {
    (void)manager;
    stopUpdating();
    notify(error);
}

void LocationManager::notify(const std::optional<sys::Error>& error) {
    // Works on a copy, because blocks may change observers_ during the loop.
    const std::vector<std::shared_ptr<LocationUpdateBlock>> waiting = observerArray();
    for (const auto& entry : waiting) {
        {
            // A block may make or drop requests while it is told; each request is answered
            // once, and only while it still waits.
            std::lock_guard lock(mutex_);
            const auto found = std::find(observers_.begin(), observers_.end(), entry);
            if (found == observers_.end()) continue;
            observers_.erase(found);
        }
        // Runs outside the lock: a block may call requestLocation, which takes the same
        // non-recursive mutex. On an error the coordinates are those of the last valid fix, or NaN
        // before any.
        if (entry->block) entry->block(lat_, lng_, error);
    }
}
