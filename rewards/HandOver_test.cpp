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

HandOver keptAndReadBack(const HandOver& handed) {
    sys::Dictionary stored;
    handed.write(stored);
    return HandOver::read(sys::Value(stored));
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
        EXPECT_DOUBLE_EQ(handed.surelyPassed(now), c.lived);
        EXPECT_EQ(handed.pastAsking(now), c.pastAsking);
        EXPECT_EQ(handed.mayResend(now), c.mayResend);
        EXPECT_EQ(keptAndReadBack(handed.seenAt(now)).mayResend(now), c.mayResend)
            << "from its stored entry";
    }
}

// Counted for 20 hours on one boot, then seen on another: the time until then (the device off,
// or a launch on a boot that has no id) is unknown whatever the phone's clock says, since its
// owner may have set it meanwhile. What was counted stays surely passed, the count goes on on
// the new boot's clock from that look, and the payment never goes again as a payment.
TEST(HandOverTest, ATimeNoBootClockCountedLeavesTheAgeUnknown) {
    const struct {
        const char* name;
        const char* before;  // the boot id read when counted, and when seen again
        const char* after;
        double sinceBoot;  // on the boot clock when seen again
        double wall;       // the phone's clock then
    } cases[] = {
        {"restarted, two hours off", "b1", "b2", 60, kWall + 22 * kHour},
        {"restarted, the clock a day behind set right while off", "b1", "b2", 60,
         kWall + 46 * kHour},
        {"restarted, the clock set back while off", "b1", "b2", 60, kWall - kDay},
        {"restarted, first seen five hours on", "b1", "b2", 60 + 5 * kHour, kWall + 9 * kDay},
        {"no boot id, the app started again on the same boot", "launch-1", "launch-2",
         kBooted + 40 * kHour, kWall + 40 * kHour},
        {"no boot id, restarted, six days off", "launch-1", "launch-2", 60,
         kWall + 20 * kHour + 6 * kDay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HandOver counted = HandOver::at(reading(c.before, kBooted, kWall))
                                     .seenAt(reading(c.before, kBooted + 20 * kHour, kWall));
        ASSERT_TRUE(counted.mayResend(reading(c.before, kBooted + 20 * kHour, kWall)));
        const auto now = reading(c.after, c.sinceBoot, c.wall);
        for (const HandOver& handed : {counted, keptAndReadBack(counted)}) {
            EXPECT_DOUBLE_EQ(handed.surelyPassed(now), 20 * kHour);
            EXPECT_FALSE(handed.pastAsking(now));
            EXPECT_FALSE(handed.mayResend(now));
        }
        // Seen again four hours later on the new boot: still unknown, and a day surely passed.
        const HandOver seen = keptAndReadBack(counted.seenAt(now));
        const auto later = reading(c.after, c.sinceBoot + 4 * kHour, c.wall - kDay);
        EXPECT_DOUBLE_EQ(seen.surelyPassed(later), 24 * kHour);
        EXPECT_TRUE(seen.pastAsking(later));
        EXPECT_FALSE(seen.mayResend(later));
    }
}

// A boot whose id was read as nothing is no boot anyone can count on: taken for the same boot
// as another one read so, the age stopped growing across a restart of the device, and a
// payment lost six days before went again as a payment.
TEST(HandOverTest, ABootWithoutAnIdIsNeverTakenForTheSame) {
    const HandOver handed = HandOver::at(reading("", kBooted, kWall));
    const struct {
        const char* name;
        double sinceBoot;
        double wall;
    } cases[] = {
        {"20 hours on", kBooted + 20 * kHour, kWall + 20 * kHour},
        {"restarted, six days off", 60, kWall + 6 * kDay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto now = reading("", c.sinceBoot, c.wall);
        EXPECT_FALSE(handed.mayResend(now));
        EXPECT_FALSE(keptAndReadBack(handed.seenAt(now)).mayResend(now));
    }
}

// An entry of an earlier version counted the time the device was off on the phone's clock, or
// kept that clock only: nothing in it is sure, and it is counted from the first look at it.
// One kept before its hand-over was is counted from the first look too, of an unknown age.
TEST(HandOverTest, AnEarlierVersionsEntryIsOfAnUnknownAge) {
    const struct {
        const char* name;
        sys::Value entry;
        bool known;
    } cases[] = {
        {"the phone's clock only", sys::Value::dictionary({{"handed_at", kWall}}), true},
        {"counted with the phone's clock across restarts",
         sys::Value::dictionary({{"handed_at", kWall},
                                 {"handed_boot", "b1"},
                                 {"handed_boot_at", kBooted},
                                 {"handed_age", 40 * kHour},
                                 {"handed_age_at", kWall + 40 * kHour}}),
         true},
        {"no time", sys::Value::dictionary({{"order_id", "RP1"}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HandOver earlier = HandOver::read(c.entry);
        EXPECT_EQ(earlier.known(), c.known);
        const HandOver seen = earlier.seenAt(reading("b1", kBooted + 40 * kHour, kWall));
        const auto later = reading("b1", kBooted + 50 * kHour, kWall + 50 * kHour);
        EXPECT_DOUBLE_EQ(seen.surelyPassed(later), 10 * kHour);
        EXPECT_FALSE(seen.pastAsking(later));
        EXPECT_FALSE(seen.mayResend(later));
        EXPECT_FALSE(keptAndReadBack(seen).mayResend(later));
    }
}

}  // namespace
