#pragma once

#include <cstdint>
#include <optional>

#include "shell/GPSPoint.h"

// The offset of a WGS-84 position to the national datum GCJ-02. Works in units of 1/3686400
// degree (3686400 = 1024 x 3600). An instance keeps the state of its time-based track check
// between calls.
class GPSConvert {
public:
    static constexpr double kUnitsPerDegree = 3686400;

    // Degrees to degrees; a refused conversion gives (0, 0).
    GPSPoint convertLat(double lat, double gpsLng);
    // Longitude and latitude in converter units (with height, week and time) to the offset
    // position in converter units; none for a height above 5000.
    std::optional<GPSPoint> ws84_gcj02(std::int32_t wg_lng, std::int32_t wg_lat,
                                       std::int32_t wg_heit, std::int32_t wg_week,
                                       std::int32_t wg_time);

    // The offset terms (x and y in degrees from 105 E, 35 N) and their conversion to degrees
    // at a latitude.
    double Transform_yj5(double x, double y) const;
    double Transform_yjy5(double x, double y) const;
    double Transform_jy5(double lat, double xx) const;
    double Transform_jyj5(double lat, double yy) const;
    // The converter's own sine (a polynomial after reducing the angle).
    static double yj_sin2(double x);
    // The converter's pseudo-random generator; the offset does not use it.
    double random_yj();

    // The state of the track check.
    double casm_rr = 0;
    double casm_t1 = 0;
    double casm_t2 = 0;
    double casm_x1 = 0;
    double casm_y1 = 0;
    double casm_x2 = 0;
    double casm_y2 = 0;
    double casm_f = 0;
};
