#pragma once

#include <cstddef>

#include "shell/GPSPoint.h"
#include "shell/LBSPoint.h"
#include "shell/LBSRect.h"

// Region tests on fixed rectangles and polygons, and the offset of one position.
class GPSHelper {
public:
    GPSHelper() = delete;

    // Bounds inclusive on all four sides.
    static bool point(LBSPoint point, const LBSRect& inRect);
    // Whether the point is a vertex or lies inside the polygon (even-odd rule).
    static bool point(LBSPoint point, const LBSPoint* inPolygon, std::size_t length);
    // In one of six boxes around the country and in none of six boxes around its neighbours.
    static bool isMaybeInChina(double gpsLat, double gpsLng);
    // The mainland polygon only.
    static bool isInChina(double gpsLat, double gpsLng);
    static bool isInMainLand(double gpsLat, double gpsLng);
    static bool isInTaiwan(double gpsLat, double gpsLng);
    static bool isInHainan(double gpsLat, double gpsLng);
    static bool isInChongming(double gpsLat, double gpsLng);
    // The offset position in degrees, by a fresh converter.
    static GPSPoint convertLat(double gpsLat, double gpsLng);
};
