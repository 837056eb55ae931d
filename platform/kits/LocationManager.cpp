/*
 * Plays the device for managers it holds only by weak reference. Authorization and the services
 * switch are process-wide, while the updating and monitoring flags, the delegate and the last
 * position belong to each manager. News reaches a delegate through tell() and tellError(), either
 * directly from deliverLocation() and failWithError() or later from a step that
 * startUpdatingLocation() puts on the run loop. Nothing here takes a lock.
 */
#include "platform/kits/LocationManager.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/KitDemoMode.h"

namespace sys {

namespace {

struct Device {
    std::vector<std::weak_ptr<LocationManager>> managers;
    LocationAuthorization authorization = LocationAuthorization::NotDetermined;
    bool servicesEnabled = true;
};

Device& device() {
    static Device shared;
    [[maybe_unused]] static const bool registered =
        (TestReset::add([] { LocationManager::resetForTesting(); }), true);
    return shared;
}

// The managers alive now; a delegate may start or stop managers while it is told.
std::vector<std::shared_ptr<LocationManager>> liveManagers() {
    auto& managers = device().managers;
    // The destructor does not unregister a manager, so expired entries are dropped here.
    std::erase_if(managers, [](const auto& weak) { return weak.expired(); });
    // Strong references in a separate list keep the caller's loop valid when a delegate creates or
    // releases managers. A manager created meanwhile misses this round.
    std::vector<std::shared_ptr<LocationManager>> live;
    for (const auto& weak : managers) {
        if (auto manager = weak.lock()) live.push_back(std::move(manager));
    }
    return live;
}

bool isRefused(LocationAuthorization status) {
    return status == LocationAuthorization::Denied || status == LocationAuthorization::Restricted;
}

}  // namespace

std::shared_ptr<LocationManager> LocationManager::create() {
    // The constructor is private, so make_shared cannot reach it. Shared ownership is required
    // because startUpdatingLocation() relies on weak_from_this().
    std::shared_ptr<LocationManager> manager(new LocationManager());
    device().managers.push_back(manager);
    return manager;
}

LocationManager::~LocationManager() = default;

void LocationManager::requestWhenInUseAuthorization() {
    authorizationRequested_ = true;
    // Only an undecided status changes: Denied stays Denied even in demo mode. With demo mode off,
    // the request is merely noted.
    if (KitDemoMode::isOn() && device().authorization == LocationAuthorization::NotDetermined) {
        KitDemoMode::log("location", "the person allows the location while the app is used");
        device().authorization = LocationAuthorization::WhenInUse;
    }
}

LocationAuthorization LocationManager::authorizationStatus() {
    return device().authorization;
}

bool LocationManager::locationServicesEnabled() {
    return device().servicesEnabled;
}

void LocationManager::startUpdatingLocation() {
    updating_ = true;
    // The steps below hold this weak reference, so a waiting step neither keeps the manager alive
    // nor touches a destroyed one.
    const std::weak_ptr<LocationManager> weak = weak_from_this();
    if (!device().servicesEnabled || isRefused(device().authorization)) {
        RunLoop::main().post(unbound([weak] {
            // Checked again when the step runs, so stopping the updates before then cancels the
            // error.
            if (const auto self = weak.lock(); self && self->updating_) {
                self->tellError(Error{"location refused", kErrorDenied});
            }
        }));
        return;
    }
    if (!KitDemoMode::isOn()) return;
    RunLoop::main().postAfter(kDemoFixDelay, unbound([weak] {
                                  const auto self = weak.lock();
                                  // Monitoring counts as listening too, so a manager that stopped
                                  // updating during the delay still gets this fix if it is
                                  // monitoring.
                                  if (!self || !self->isListening()) return;
                                  KitDemoMode::log("location", "the device is in Shanghai");
                                  self->tell({kDemoCoordinate, 65, RunLoop::main().date()});
                              }));
}

void LocationManager::tell(const Location& location) {
    // The first fix has no predecessor, so the delegate gets a default Location at 0, 0 as the old
    // one. location_ is set before the call, so location() already returns the new fix inside the
    // delegate.
    const Location old = location_.value_or(Location{});
    location_ = location;
    if (const auto listener = delegate()) listener->didUpdateToLocation(*this, location, old);
}

void LocationManager::tellError(const Error& error) {
    if (const auto listener = delegate()) listener->didFailWithError(*this, error);
}

void LocationManager::deliverLocation(const Location& location) {
    for (const auto& manager : liveManagers()) {
        // Tested at each manager's turn, so one that an earlier delegate has just stopped is
        // skipped.
        if (manager->isListening()) manager->tell(location);
    }
}

void LocationManager::failWithError(const Error& error) {
    for (const auto& manager : liveManagers()) {
        if (manager->isListening()) manager->tellError(error);
    }
}

void LocationManager::setAuthorizationForTesting(LocationAuthorization status) {
    device().authorization = status;
}

void LocationManager::setLocationServicesEnabledForTesting(bool enabled) {
    device().servicesEnabled = enabled;
}

void LocationManager::resetForTesting() {
    // Managers still alive keep their own flags but no longer hear deliverLocation() or
    // failWithError().
    device().managers.clear();
    device().authorization = LocationAuthorization::NotDetermined;
    device().servicesEnabled = true;
}

}  // namespace sys
