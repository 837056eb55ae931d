/*
 * Checks the datum shifts against a second implementation, against fixed numbers and at the edges
 * of the box.
 */
#include "shell/WGS84TOGCJ02.h"

#include <gtest/gtest.h>

#include "shell/GPSHelper.h"

namespace {

TEST(WGS84TOGCJ02Test, AgreesWithTheUnitConverter) {
    for (const sys::LocationCoordinate& wgs :
         {sys::LocationCoordinate{39.9042, 116.4074}, sys::LocationCoordinate{31.2304, 121.4737},
          sys::LocationCoordinate{23.1291, 113.2644}, sys::LocationCoordinate{43.8256, 87.6168}}) {
        const auto gcj = WGS84TOGCJ02::transformFromWGSToGCJ(wgs);
        const GPSPoint other = GPSHelper::convertLat(wgs.latitude, wgs.longitude);
        // The unit converter rounds to 1/3686400 degree and uses a polynomial sine.
        EXPECT_NEAR(gcj.latitude, other.lat, 2e-6) << wgs.latitude;
        EXPECT_NEAR(gcj.longitude, other.lng, 2e-6) << wgs.latitude;
    }
    // Agreement alone would miss an error common to both converters, so one result is also pinned:
    // about 0.0014 degree north and 0.0062 east of the input.
    const auto beijing = WGS84TOGCJ02::transformFromWGSToGCJ({39.9042, 116.4074});
    EXPECT_NEAR(beijing.latitude, 39.90560, 0.00001);
    EXPECT_NEAR(beijing.longitude, 116.41364, 0.00001);
}

TEST(WGS84TOGCJ02Test, OutsideTheBoxNothingMoves) {
    // The limit itself counts as inside; 0.0001 degree further north is outside.
    EXPECT_FALSE(WGS84TOGCJ02::isLocationOutOfChina({55.8271, 100}));
    EXPECT_TRUE(WGS84TOGCJ02::isLocationOutOfChina({55.8272, 100}));
    EXPECT_TRUE(WGS84TOGCJ02::isLocationOutOfChina({30, 72.003}));
    const sys::LocationCoordinate paris{48.8566, 2.3522};
    // Exact equality holds because longitude 2.3522 lies west of 72.004 and the input comes back
    // before any arithmetic.
    EXPECT_EQ(WGS84TOGCJ02::transformFromWGSToGCJ(paris), paris);
}

TEST(WGS84TOGCJ02Test, BaiduCoordinatesSitFurtherNorthEast) {
    const auto bd = WGS84TOGCJ02::transFormFromGCJTOBaiduCoordinate({39.90560, 116.41364});
    // The expected shift is about 0.0062 degree north and 0.0064 east, far above the 0.0002
    // tolerance.
    EXPECT_NEAR(bd.latitude, 39.91180, 0.0002);
    EXPECT_NEAR(bd.longitude, 116.42003, 0.0002);
}

}  // namespace
