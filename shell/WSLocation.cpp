/*
 * Turns location updates into one reported fix. A request stores its block and starts the manager;
 * the manager calls back with a position, which is kept and sent to the geocoder, and the
 * geocoder's reply fills the placemark and calls the block. A failure skips the geocoder and calls
 * the block directly. Either way the manager is told to stop, so a further fix needs another
 * start.
 */
#include "shell/WSLocation.h"

#include "account/SessionSteps.h"
#include "platform/foundation/ResettableInstance.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/kits/Geocoder.h"
#include "ui/GlobalConfig.h"

std::shared_ptr<WSLocation> WSLocation::shareInstance() {
    static sys::ResettableInstance<WSLocation> instance;
    return instance.get([] { return std::make_shared<WSLocation>(); });
}

WSLocation::WSLocation() : manager_(sys::LocationManager::create()) {
    manager_->setDesiredAccuracy(sys::LocationManager::kAccuracyBest);
    manager_->setDistanceFilter(kDistanceFilter);
    if (sys::TextNumbers::doubleValue(GlobalConfig::systemVersion()) >= 8.0) {
        manager_->requestWhenInUseAuthorization();
    }
}

void WSLocation::ensureDelegate() {
    // The manager holds its delegate weakly; a constructor cannot hand itself out.
    if (!manager_->delegate()) manager_->setDelegate(weak_from_this());
}

void WSLocation::getLocationInfo(LocationInfoBlock block) {
    // Heard only while the session that asked stands, whoever is signed in at the fix.
    block_ = inSession(std::move(block));
    // The block is stored before updates start, so a fix that arrives at once already finds it.
    startUpdateLocation();
}

void WSLocation::startUpdateLocation() {
    ensureDelegate();
    manager_->startUpdatingLocation();
}

void WSLocation::stopUpdatingLocation() {
    manager_->stopUpdatingLocation();
}

void WSLocation::startMonitoringSignificantLocationChanges() {
    ensureDelegate();
    manager_->startMonitoringSignificantLocationChanges();
}

void WSLocation::stopMonitoringSignificantLocationChanges() {
    manager_->stopMonitoringSignificantLocationChanges();
}

void WSLocation::didUpdateToLocation(sys::LocationManager& manager,
                                     const sys::Location& newLocation,
                                     const sys::Location& oldLocation) {
    (void)oldLocation;
    location_ = newLocation;
    // The geocoder's reply holds only a weak reference, so a pending lookup does not keep this
    // object alive.
    const std::weak_ptr<WSLocation> weak = weak_from_this();
    sys::Geocoder::create()->reverseGeocodeLocation(
        newLocation, inSession([weak](const std::vector<sys::Placemark>& placemarks,
                                      const std::optional<sys::Error>& error) {
            const auto self = weak.lock();
            if (!self) return;
            // Clearing first keeps the placemark of an earlier fix from being handed out with this
            // position when the lookup finds nothing.
            self->placemark_.reset();
            if (!placemarks.empty()) self->placemark_ = placemarks.front();
            (void)error;  // an unplaced position is still a fix, handed on without a placemark
            if (self->block_) self->block_(true, self->location_, self->placemark_);
        }));
    manager.stopUpdatingLocation();
}

void WSLocation::didFailWithError(sys::LocationManager& manager, const sys::Error& error) {
    (void)error;
    // The stored position and placemark stay as they were, so the getters still answer with the
    // last good fix.
    if (block_) block_(false, std::nullopt, std::nullopt);
    manager.stopUpdatingLocation();
}
