/*
 * Checks that the sensor notifies just when the state it reports has changed. The fixture's
 * observer reads the state on delivery, not at the moment of the change, so the loop is run
 * between changes that should be seen separately.
 */
#include "platform/media/ProximitySensor.h"

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

class ProximitySensorTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        NotificationCenter::defaultCenter().addObserver(
            this, kDeviceProximityStateDidChangeNotification,
            [this](const Notification&) { states.push_back(sensor.proximityState()); });
    }
    ProximitySensor& sensor = ProximitySensor::shared();
    std::vector<bool> states;
};

TEST_F(ProximitySensorTest, ReportsChangesOnlyWhileMonitoring) {
    sensor.setNearForTesting(true);
    EXPECT_FALSE(sensor.proximityState());  // not monitoring: reads far
    sensor.setMonitoringEnabled(true);      // already near: that is a change
    loop().runUntilIdle();
    sensor.setNearForTesting(false);
    // Already far: the repeated call must not add a second entry.
    sensor.setNearForTesting(false);
    loop().runUntilIdle();
    // The state is far before and after both of these calls, so neither posts.
    sensor.setMonitoringEnabled(false);
    sensor.setNearForTesting(true);
    loop().runUntilIdle();
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

TEST_F(ProximitySensorTest, WithoutASensorMonitoringStaysOff) {
    sensor.setHasSensorForTesting(false);
    sensor.setMonitoringEnabled(true);
    EXPECT_FALSE(sensor.isMonitoringEnabled());
    sensor.setNearForTesting(true);
    loop().runUntilIdle();
    EXPECT_TRUE(states.empty());
}

}  // namespace
}  // namespace sys
