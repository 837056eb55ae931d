#pragma once

#include "platform/kits/Location.h"

// Stateless transforms between the world datum WGS-84, the national datum GCJ-02 and the map
// provider's BD-09.
class WGS84TOGCJ02 {
public:
    WGS84TOGCJ02() = delete;

    // WGS-84 to GCJ-02; a position outside the country's box is returned unchanged.
    static sys::LocationCoordinate transformFromWGSToGCJ(sys::LocationCoordinate wgsLoc);
    // Outside longitudes 72.004 to 137.8347 or latitudes 0.8293 to 55.8271 (bounds inside).
    static bool isLocationOutOfChina(sys::LocationCoordinate location);
    // The offset terms, x and y in degrees from 105 E, 35 N.
    static double transformLatWithX(double x, double y);
    static double transformLonWithX(double x, double y);
    // GCJ-02 to BD-09.
    static sys::LocationCoordinate transFormFromGCJTOBaiduCoordinate(
        sys::LocationCoordinate gcjLoc);
};
