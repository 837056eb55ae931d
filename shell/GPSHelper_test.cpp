/*
 * Checks the region tests of GPSHelper against real places, against the outermost points of the
 * mainland outline and against small made-up shapes whose crossings can be counted by hand. The
 * named regions run through the same polygon routine, so the made-up shapes cover its edge rules
 * and the places cover the vertex tables. The rough test by boxes and the conversion of a single
 * position are checked separately at the end.
 */
#include "shell/GPSHelper.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The name serves only to tell which place failed.
struct Place {
    const char* name;
    double lat, lng;
};

TEST(GPSHelperTest, TheMainlandHoldsItsCitiesAndNotItsNeighbours) {
    for (const Place& p :
         std::vector<Place>{{"Beijing", 39.9042, 116.4074},   {"Shanghai", 31.2304, 121.4737},
                            {"Guangzhou", 23.1291, 113.2644}, {"Shenzhen", 22.5431, 114.0579},
                            {"Xiamen", 24.4798, 118.0894},    {"Fuzhou", 26.0745, 119.2965},
                            {"Hangzhou", 30.2741, 120.1551},  {"Qingdao", 36.0671, 120.3826},
                            {"Dalian", 38.9140, 121.6147},    {"Harbin", 45.8038, 126.5349},
                            {"Chengdu", 30.5728, 104.0668},   {"Wuhan", 30.5928, 114.3055},
                            {"Xi'an", 34.3416, 108.9398},     {"Kunming", 25.0389, 102.7183},
                            {"Nanning", 22.8170, 108.3665},   {"Lhasa", 29.6520, 91.1721},
                            {"Urumqi", 43.8256, 87.6168},     {"Kashgar", 39.4704, 75.9898},
                            {"Hohhot", 40.8424, 111.7490},    {"Haikou", 20.0440, 110.1999},
                            {"Sanya", 18.2528, 109.5119}}) {
        EXPECT_TRUE(GPSHelper::isInMainLand(p.lat, p.lng)) << p.name;
        // isInChina hands over to isInMainLand, so the two must agree for each place.
        EXPECT_TRUE(GPSHelper::isInChina(p.lat, p.lng)) << p.name;
    }
    for (const Place& p : std::vector<Place>{{"Taipei", 25.0330, 121.5654},
                                             {"Kaohsiung", 22.6273, 120.3014},
                                             {"Penghu", 23.5711, 119.5793},
                                             {"Seoul", 37.5665, 126.9780},
                                             {"Pyongyang", 39.0392, 125.7625},
                                             {"Ulaanbaatar", 47.8864, 106.9057},
                                             {"Vladivostok", 43.1155, 131.8855},
                                             {"Hanoi", 21.0278, 105.8342},
                                             {"Kathmandu", 27.7172, 85.3240},
                                             {"Almaty", 43.2220, 76.8512},
                                             {"Tokyo", 35.6762, 139.6503},
                                             {"Manila", 14.5995, 120.9842}}) {
        EXPECT_FALSE(GPSHelper::isInMainLand(p.lat, p.lng)) << p.name;
    }
    // The given vertices are inside by definition.
    for (const LBSPoint& v : {LBSPoint{27.32083, 88.91693}, LBSPoint{28.1168, 88.62435},
                              LBSPoint{28.05777, 89.48749}}) {
        // A vertex is matched by exact equality before crossings are counted, so these literals
        // must stay identical to those in the table.
        EXPECT_TRUE(GPSHelper::isInMainLand(v.lat, v.lng));
    }
}

// The outline reaches the extremes of the mainland's range, 16.88866 to 53.54361 north and
// 73.62005 to 134.7608 east, and no further.
TEST(GPSHelperTest, TheMainlandReachesTheEdgesOfItsRange) {
    struct Edge {
        const char* name;
        LBSPoint extreme, inside, beyond;
    };
    for (const Edge& e : {
             Edge{"south", {16.88866, 112.34}, {17.2, 112.0}, {16.88, 112.34}},
             Edge{"north", {53.54361, 123.4}, {53.4, 123.4}, {53.55, 123.4}},
             Edge{"west", {39.4, 73.62005}, {39.4, 73.8}, {39.4, 73.62}},
             Edge{"east", {48.4, 134.7608}, {48.3, 134.6}, {48.4, 134.77}},
         }) {
        EXPECT_TRUE(GPSHelper::isInMainLand(e.extreme.lat, e.extreme.lng)) << e.name;
        EXPECT_TRUE(GPSHelper::isInMainLand(e.inside.lat, e.inside.lng)) << e.name;
        // The west case is the tightest, 0.00005 degrees outside. The edge rising from the vertex
        // at 39.4 counts only if 73.62005 is not east of the point: at 73.8 it counts once and the
        // point is inside, at 73.62 the count stays 0.
        EXPECT_FALSE(GPSHelper::isInMainLand(e.beyond.lat, e.beyond.lng)) << e.name;
    }
    // Nothing lies beyond the range, not even at its corners.
    for (const LBSPoint& corner : {LBSPoint{16.88866, 73.62005}, LBSPoint{16.88866, 134.7608},
                                   LBSPoint{53.54361, 73.62005}, LBSPoint{53.54361, 134.7608}}) {
        // At the south-east corner both edges that meet in the southmost vertex rise from it and
        // lie to the west, so they count 2, which is even and therefore outside.
        EXPECT_FALSE(GPSHelper::isInMainLand(corner.lat, corner.lng))
            << corner.lat << "," << corner.lng;
    }
}

TEST(GPSHelperTest, IslandsHaveTheirOwnPolygons) {
    EXPECT_TRUE(GPSHelper::isInTaiwan(25.0330, 121.5654));
    EXPECT_TRUE(GPSHelper::isInTaiwan(22.31277, 120.6103)) << "a vertex";
    EXPECT_FALSE(GPSHelper::isInTaiwan(24.4798, 118.0894));
    EXPECT_TRUE(GPSHelper::isInHainan(19.2, 109.7));
    // 20.5 lies north of the polygon's highest vertex, 20.13361.
    EXPECT_FALSE(GPSHelper::isInHainan(20.5, 110.2));
    EXPECT_TRUE(GPSHelper::isInChongming(31.6, 121.5));
    EXPECT_FALSE(GPSHelper::isInChongming(31.23, 121.47));
}

TEST(GPSHelperTest, RectanglesIncludeTheirEdgesAndPolygonsTheirVertices) {
    // The bounds are given in the order north, west, south, east.
    const LBSRect box{40, 110, 30, 120};
    for (const LBSPoint& p : {LBSPoint{40, 115}, LBSPoint{30, 110}, LBSPoint{35, 120}}) {
        EXPECT_TRUE(GPSHelper::point(p, box)) << p.lat << "," << p.lng;
    }
    EXPECT_FALSE(GPSHelper::point({40.0001, 115}, box));
    EXPECT_FALSE(GPSHelper::point({35, 109.9999}, box));

    // A square with a notch; points level with its vertices count the edges once.
    const LBSPoint shape[] = {{0, 0}, {0, 10}, {10, 10}, {10, 6}, {5, 5}, {10, 4}, {10, 0}, {0, 0}};
    struct Case {
        LBSPoint point;
        bool inside;
    };
    // For (5, 8) the two notch edges meeting at (5, 5) both count, and so does the west side: 3,
    // inside. For (5, 2) only the west side counts: 1, inside. For (8, 5) the west side and the
    // notch edge crossing at 4.4 count: 2, outside.
    for (const Case& c :
         {Case{{5, 5}, true}, Case{{10, 6}, true}, Case{{2, 2}, true}, Case{{5, 2}, true},
          Case{{5, 8}, true}, Case{{8, 5}, false}, Case{{5, 11}, false}, Case{{5, -1}, false},
          Case{{0, 5}, true}, Case{{-1, 5}, false}, Case{{11, 5}, false}}) {
        EXPECT_EQ(GPSHelper::point(c.point, shape, std::size(shape)), c.inside)
            << c.point.lat << "," << c.point.lng;
    }

    // A vertex in the middle of the east side: a point level with it counts it only when it
    // lies west of the point, so the point inside stays inside.
    const LBSPoint square[] = {{0, 0}, {0, 10}, {5, 10}, {10, 10}, {10, 0}, {0, 0}};
    // For (5, 20) the east side counts once, through its upper half, and the west side once: 2,
    // outside. For (5, 5) only the west side counts.
    for (const Case& c : {Case{{5, 5}, true}, Case{{5, 20}, false}, Case{{5, -3}, false}}) {
        EXPECT_EQ(GPSHelper::point(c.point, square, std::size(square)), c.inside)
            << c.point.lat << "," << c.point.lng;
    }
}

TEST(GPSHelperTest, MaybeInChinaUsesTheBoxes) {
    EXPECT_TRUE(GPSHelper::isMaybeInChina(39.9042, 116.4074));
    // Taipei and Hanoi both fall in the fifth of the including boxes, so it is the excluding ones
    // that turn them away. The last point is in no including box at all.
    EXPECT_FALSE(GPSHelper::isMaybeInChina(25.0330, 121.5654)) << "Taiwan's box is excluded";
    EXPECT_FALSE(GPSHelper::isMaybeInChina(21.0278, 105.8342)) << "Hanoi";
    EXPECT_FALSE(GPSHelper::isMaybeInChina(51.0, 2.0));
}

TEST(GPSHelperTest, ConvertsBeijingAFewHundredMetresNorthEast) {
    // The shift is 0.0014 degrees north and 0.00624 east, roughly 155 m and 530 m.
    const GPSPoint p = GPSHelper::convertLat(39.9042, 116.4074);
    EXPECT_NEAR(p.lat, 39.90560, 0.00001);
    EXPECT_NEAR(p.lng, 116.41364, 0.00001);
}

}  // namespace
