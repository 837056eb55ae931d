/*
 * Checks when a manager's delegate hears of positions and errors, and that the geocoder answers
 * through the run loop. A listener records what it is told, while the tests play the device
 * through the static calls on LocationManager. Authorization, the services switch and demo mode
 * are process-wide, so the order in which a test sets them decides the outcome.
 */
#include "platform/kits/LocationManager.h"

#include <gtest/gtest.h>

#include "platform/foundation/UnboundStep.h"
#include "platform/kits/Geocoder.h"
#include "platform/kits/KitDemoMode.h"
#include "testing/SandboxTest.h"

namespace {

// Keeps each fix as a pair, new position first and previous one second, and only the code of each
// error.
struct LocationListener : sys::LocationManagerDelegate {
    void didUpdateToLocation(sys::LocationManager&, const sys::Location& now,
                             const sys::Location& before) override {
        fixes.emplace_back(now, before);
    }
    void didFailWithError(sys::LocationManager&, const sys::Error& error) override {
        errors.push_back(error.code);
    }
    std::vector<std::pair<sys::Location, sys::Location>> fixes;
    std::vector<std::int64_t> errors;
};

class LocationManagerTest : public testing::SandboxTest {
protected:
    std::shared_ptr<sys::LocationManager> manager;
    std::shared_ptr<LocationListener> listener = std::make_shared<LocationListener>();
    void SetUp() override {
        SandboxTest::SetUp();
        manager = sys::LocationManager::create();
        // The manager holds its delegate weakly, so the fixture's own pointer keeps the listener
        // alive during a test.
        manager->setDelegate(listener);
    }
};

TEST_F(LocationManagerTest, OnlyUpdatingManagersHearTheDevice) {
    const sys::Location shanghai{{31.2, 121.5}, 10, {}};
    // Nothing has been started yet, so this position is neither reported nor stored as the
    // manager's last one.
    sys::LocationManager::deliverLocation(shanghai);
    EXPECT_TRUE(listener->fixes.empty());
    manager->startUpdatingLocation();
    sys::LocationManager::deliverLocation(shanghai);
    sys::LocationManager::deliverLocation({{31.3, 121.6}, 10, {}});
    ASSERT_EQ(listener->fixes.size(), 2u);
    // Index 1 is the second delivery: its new position is 31.3, 121.6 and its old one is the fix
    // delivered before it. Delivery is direct, so the loop need not run.
    EXPECT_EQ(listener->fixes[1].second, shanghai) << "the previous fix comes along";
    manager->stopUpdatingLocation();
    sys::LocationManager::failWithError({"lost", sys::LocationManager::kErrorLocationUnknown});
    EXPECT_TRUE(listener->errors.empty());
}

TEST_F(LocationManagerTest, RefusedAuthorisationFailsAndTheDemoFixesInShanghai) {
    sys::LocationManager::setAuthorizationForTesting(sys::LocationAuthorization::Denied);
    manager->startUpdatingLocation();
    // The refusal is posted rather than reported inside startUpdatingLocation(), so the loop has
    // to run before the error shows.
    loop().runUntilIdle();
    EXPECT_EQ(listener->errors, (std::vector<std::int64_t>{sys::LocationManager::kErrorDenied}));

    // Location services switched off refuse every app.
    sys::LocationManager::setAuthorizationForTesting(sys::LocationAuthorization::AlwaysAllowed);
    // Authorization was just granted, which leaves this switch as the only reason for a refusal.
    sys::LocationManager::setLocationServicesEnabledForTesting(false);
    EXPECT_FALSE(sys::LocationManager::locationServicesEnabled());
    manager->startUpdatingLocation();
    loop().runUntilIdle();
    // One error from the denied start plus one from this start.
    EXPECT_EQ(listener->errors.size(), 2u);
    sys::LocationManager::setLocationServicesEnabledForTesting(true);

    // The demo grants a request only from this undecided state; with AlwaysAllowed still set, the
    // status would not become WhenInUse.
    sys::LocationManager::setAuthorizationForTesting(sys::LocationAuthorization::NotDetermined);
    sys::KitDemoMode::setOn(true);
    manager->requestWhenInUseAuthorization();
    EXPECT_EQ(sys::LocationManager::authorizationStatus(), sys::LocationAuthorization::WhenInUse);
    manager->startUpdatingLocation();
    clock().advance(sys::LocationManager::kDemoFixDelay);
    // Exactly one fix: both earlier starts were refused and returned before scheduling a demo
    // position.
    ASSERT_EQ(listener->fixes.size(), 1u);
    EXPECT_EQ(listener->fixes[0].first.coordinate, sys::LocationManager::kDemoCoordinate);
}

TEST_F(LocationManagerTest, GeocoderPlacesKnownCitiesOnTheRunLoop) {
    struct Case {
        sys::LocationCoordinate where;
        const char* city;  // none: no result
        const char* province;
        const char* district;
    };
    // The point at 0, 0 matches no city, so its round expects an error in place of a placemark.
    for (const Case& c : {Case{{31.23, 121.47}, "上海市", "上海市", "黄浦区"},
                          Case{{30.27, 120.15}, "杭州市", "浙江省", "上城区"},
                          Case{{0, 0}, nullptr, nullptr, nullptr}}) {
        std::vector<sys::Placemark> found;
        std::optional<sys::Error> error;
        bool answered = false;
        // No handle to the geocoder is kept, so the answer must arrive without the caller holding
        // it. The callback writes to this round's locals by reference, so the loop has to run
        // before the round ends.
        sys::Geocoder::create()->reverseGeocodeLocation(
            {c.where, 10, {}}, sys::unbound([&](const auto& placemarks, const auto& e) {
                found = placemarks;
                error = e;
                answered = true;
            }));
        EXPECT_FALSE(answered);
        loop().runUntilIdle();
        ASSERT_TRUE(answered);
        if (c.city) {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].locality, c.city);
            EXPECT_EQ(found[0].administrativeArea, c.province);
            EXPECT_EQ(found[0].subLocality, c.district);
        } else {
            EXPECT_TRUE(found.empty());
            EXPECT_EQ(error->code, sys::Geocoder::kErrorNoResult);
        }
    }
}

}  // namespace
