#include "rewards/HandOver.h"

#include <gtest/gtest.h>

namespace {

constexpr double kHour = 3600;
constexpr double kDay = 24 * kHour;
// The phone's clock at the hand-over (seconds since 1970) and the boot clock's reading then.
constexpr double kWall = 1'700'000'000;
constexpr double kBooted = 5 * kHour;

HandOver::Now reading(const char* boot, double bootSeconds, double wall) {
    return {{boot, bootSeconds}, wall};
}

// Each row: the time the device really lived since the hand-over, what its clock says, and
// what the kept payment may do then.
TEST(HandOverTest, TheAgeRunsOnTheBootClockWhateverThePhonesClockSays) {
    const HandOver handed = HandOver::at(reading("b1", kBooted, kWall));
    const struct {
        const char* name;
        double lived;      // seconds on the boot clock since the hand-over
        double wallMoved;  // how far the phone's clock moved meanwhile
        bool pastAsking;
        bool mayResend;
    } cases[] = {
        {"an hour, clock untouched", kHour, kHour, false, true},
        {"an hour, clock set a day forward", kHour, kHour + kDay, false, true},
        {"an hour, clock set back a day", kHour, kHour - kDay, false, true},
        {"25 hours, clock untouched", 25 * kHour, 25 * kHour, true, true},
        {"25 hours, clock set back a day", 25 * kHour, kHour, true, true},
        {"47 hours, clock set back a day", 47 * kHour, 23 * kHour, true, true},
        {"49 hours, clock set back a day", 49 * kHour, 25 * kHour, true, false},
        {"49 hours, clock set back three days", 49 * kHour, -23 * kHour, true, false},
        {"three days, clock untouched", 3 * kDay, 3 * kDay, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto now = reading("b1", kBooted + c.lived, kWall + c.wallMoved);
        EXPECT_DOUBLE_EQ(handed.age(now), c.lived);
        EXPECT_EQ(handed.pastAsking(now), c.pastAsking);
        EXPECT_EQ(handed.mayResend(now), c.mayResend);
    }
}

// The device restarted: what was counted before stays counted, the time since (the device off
// included) is what the phone's clock moved, never less than nothing, and the count goes on on
// the new boot's clock, whatever the phone's clock says.
TEST(HandOverTest, ARestartOfTheDeviceKeepsWhatWasCounted) {
    const HandOver handed = HandOver::at(reading("b1", kBooted, kWall));
    const HandOver seen = handed.seenAt(reading("b1", kBooted + 20 * kHour, kWall));
    const struct {
        const char* name;
        double sinceBoot;  // on the new boot's clock
        double wall;
        double age;
    } cases[] = {
        {"just booted", 60, kWall - kDay, 20 * kHour},
        {"five hours on", 60 + 5 * kHour, kWall + 9 * kDay, 25 * kHour},
    };
    const HandOver carried = seen.seenAt(reading("b2", 60, kWall - kDay));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(carried.age(reading("b2", c.sinceBoot, c.wall)), c.age);
    }
    sys::Dictionary stored;
    carried.write(stored);
    EXPECT_EQ(HandOver::read(sys::Value(stored)), carried) << "kept as it was counted";

    // Counted to 20 hours, then off for six days: it is past re-sending when it comes back on,
    // however little the new boot's clock has counted.
    const HandOver counted = handed.seenAt(reading("b1", kBooted + 20 * kHour, kWall + 20 * kHour));
    const auto backOn = reading("b3", 60, kWall + 20 * kHour + 6 * kDay);
    EXPECT_DOUBLE_EQ(counted.age(backOn), 20 * kHour + 6 * kDay);
    EXPECT_FALSE(counted.mayResend(backOn));
    sys::Dictionary kept;
    counted.write(kept);
    EXPECT_FALSE(HandOver::read(sys::Value(kept)).mayResend(backOn)) << "from its stored entry";
}

// An entry of an earlier version kept the phone's clock only: it is read by that clock once,
// then counted on the boot clock; one without any time counts from the first look at it.
TEST(HandOverTest, AnEarlierVersionsEntryIsReadByThePhonesClockOnce) {
    const HandOver earlier =
        HandOver::read(sys::Value::dictionary({{"handed_at", static_cast<std::int64_t>(kWall)}}));
    ASSERT_TRUE(earlier.known());
    const HandOver seen = earlier.seenAt(reading("b1", kBooted, kWall + 20 * kHour));
    EXPECT_DOUBLE_EQ(seen.age(reading("b1", kBooted + 5 * kHour, kWall - kDay)), 25 * kHour)
        << "the phone's clock set back afterwards changes nothing";

    const HandOver timeless = HandOver::read(sys::Value::dictionary({{"order_id", "RP1"}}));
    EXPECT_FALSE(timeless.known());
    EXPECT_DOUBLE_EQ(timeless.seenAt(reading("b1", kBooted, kWall))
                         .age(reading("b1", kBooted + kHour, kWall + 5 * kDay)),
                     kHour);
    const HandOver backwards = HandOver::read(
        sys::Value::dictionary({{"handed_at", kWall + kDay}}));  // kept under a clock ahead
    EXPECT_DOUBLE_EQ(backwards.age(reading("b1", kBooted, kWall)), 0);
}

}  // namespace
