/*
 * Checks the offset converter: its sine, the conversion of known coordinates, the limits on its
 * input and the state it carries between calls. ws84_gcj02 takes integer units with longitude
 * first, whereas convertLat takes and returns degrees. The converter keeps its state in fields
 * such as casm_f and casm_t1, so a test that must not inherit an earlier call's state builds a new
 * one.
 */
#include "shell/GPSConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

TEST(GPSConvertTest, ItsSineFollowsTheMathsLibrary) {
    for (const double x : {0.0, 0.5, 1.5, 3.0, -2.0, 4.0, 10.0, -25.0, 100.0}) {
        EXPECT_NEAR(GPSConvert::yj_sin2(x), std::sin(x), 5e-4) << x;
    }
}

TEST(GPSConvertTest, WorksInUnitsOfA3686400thDegree) {
    GPSConvert convert;
    const auto units = [](double degrees) {
        // The cast cuts toward zero and needs a value that fits: 180 degrees are 663552000 units,
        // well below the limit of 2147483647.
        return static_cast<std::int32_t>(degrees * GPSConvert::kUnitsPerDegree);
    };
    const auto moved = convert.ws84_gcj02(units(116.4074), units(39.9042), 0, 0, 0);
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->lat / GPSConvert::kUnitsPerDegree, 39.90560, 0.00001);
    EXPECT_NEAR(moved->lng / GPSConvert::kUnitsPerDegree, 116.41364, 0.00001);
    EXPECT_EQ(convert.casm_f, 3) << "time 0 counts as no time passed";

    EXPECT_FALSE(convert.ws84_gcj02(units(116.4), units(39.9), 5001, 0, 0)) << "too high";
    EXPECT_TRUE(convert.ws84_gcj02(units(116.4), units(39.9), 5000, 0, 0));
}

TEST(GPSConvertTest, DegreesBeyondThe32BitUnitsStopAtTheirEnds) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double degrees;
        std::int32_t units;  // what the converter is fed instead
    };
    for (const Case& c : {Case{1e4, kMax}, Case{-1e4, kMin}, Case{kInf, kMax}, Case{-kInf, kMin},
                          Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
        // 1e4 degrees would be 36864000000 units, far beyond kMax. Both sides start from a new
        // converter, so they can be compared exactly.
        const GPSPoint converted = GPSConvert().convertLat(c.degrees, c.degrees);
        const auto expected = GPSConvert().ws84_gcj02(c.units, c.units, 0, 0, 0);
        ASSERT_TRUE(expected);
        EXPECT_EQ(converted.lat, expected->lat / GPSConvert::kUnitsPerDegree) << c.degrees;
        EXPECT_EQ(converted.lng, expected->lng / GPSConvert::kUnitsPerDegree) << c.degrees;
        EXPECT_TRUE(std::isfinite(converted.lat) && std::isfinite(converted.lng)) << c.degrees;
    }
}

TEST(GPSConvertTest, AJumpTooFastAfterTwoMinutesIsLeftUnconverted) {
    GPSConvert convert;
    // 3 is the value that a first conversion at time 0 leaves behind.
    convert.casm_f = 3;
    // 121 s later, 3186 units a second away from (0, 0): returned as given.
    const std::int32_t far = 3186 * 121;
    // The distance is 385506 units, about 0.105 degrees of longitude; the last argument counts
    // milliseconds.
    const auto jumped = convert.ws84_gcj02(far, 0, 0, 0, 121000);
    ASSERT_TRUE(jumped);
    EXPECT_EQ(jumped->lng, far);
    EXPECT_EQ(jumped->lat, 0);
    EXPECT_EQ(convert.casm_f, 0);
    EXPECT_EQ(convert.casm_t1, 0) << "the state moves on only when the jump is believed";
}

TEST(GPSConvertTest, ItsGeneratorHalvesAfterTheParityStep) {
    GPSConvert convert;
    EXPECT_EQ(convert.random_yj(), 0.5);
    EXPECT_EQ(convert.random_yj(), 0.75);
}

}  // namespace
