/*
 * Shifts coordinates between map datums with closed formulas, keeping no state between calls. The
 * first conversion tests the position against a box, gets two offsets in metres from polynomial
 * and sine terms, and scales them to degrees by the ellipsoid's local radii. The second works in
 * polar form and makes no box test of its own.
 */
#include "shell/WGS84TOGCJ02.h"

#include <cmath>

namespace {

constexpr double kGcjPi = 3.141592653589793;
constexpr double kGcjAxis = 6378245;
constexpr double kGcjEccentricitySquared = 0.006693421622965943;
// kGcjAxis x (1 - kGcjEccentricitySquared).
constexpr double kGcjMeridianFactor = 6335552.717000426;
// pi x 3000 / 180.
constexpr double kBaiduFactor = 52.35987755982988;

}  // namespace

sys::LocationCoordinate WGS84TOGCJ02::transformFromWGSToGCJ(sys::LocationCoordinate wgsLoc) {
    if (isLocationOutOfChina(wgsLoc)) return wgsLoc;
    const double lat = wgsLoc.latitude;
    const double lng = wgsLoc.longitude;
    // The offset terms take degrees relative to 105 E, 35 N: latitude 39.9042, longitude 116.4074
    // gives x = 11.4074 and y = 4.9042.
    const double dLat = transformLatWithX(lng - 105, lat - 35);
    const double dLng = transformLonWithX(lng - 105, lat - 35);
    const double r = lat / 180 * kGcjPi;
    const double m = 1 - kGcjEccentricitySquared * std::sin(r) * std::sin(r);
    const double sqrtM = std::sqrt(m);
    // Metres become degrees through 180 / (radius x pi). Latitude uses the meridian's radius of
    // curvature, longitude the radius of the parallel, hence the cosine; the box keeps latitude
    // below 56, so that cosine stays well above zero.
    return {lat + dLat * 180 / ((kGcjMeridianFactor / (m * sqrtM)) * kGcjPi),
            lng + dLng * 180 / ((kGcjAxis / sqrtM) * std::cos(r) * kGcjPi)};
}

bool WGS84TOGCJ02::isLocationOutOfChina(sys::LocationCoordinate location) {
    return location.longitude < 72.004 || location.longitude > 137.8347 ||
           location.latitude < 0.8293 || location.latitude > 55.8271;
}

double WGS84TOGCJ02::transformLatWithX(double x, double y) {
    return -100 + 2 * x + 3 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x)) +
           (20 * std::sin(6 * x * kGcjPi) + 20 * std::sin(2 * x * kGcjPi)) * 2 / 3 +
           (20 * std::sin(y * kGcjPi) + 40 * std::sin(y / 3 * kGcjPi)) * 2 / 3 +
           (160 * std::sin(y / 12 * kGcjPi) + 320 * std::sin(y / 30 * kGcjPi)) * 2 / 3;
}

double WGS84TOGCJ02::transformLonWithX(double x, double y) {
    return 300 + x + 2 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x)) +
           (20 * std::sin(6 * x * kGcjPi) + 20 * std::sin(2 * x * kGcjPi)) * 2 / 3 +
           (20 * std::sin(x * kGcjPi) + 40 * std::sin(x / 3 * kGcjPi)) * 2 / 3 +
           (150 * std::sin(x / 12 * kGcjPi) + 300 * std::sin(x / 30 * kGcjPi)) * 2 / 3;
}

sys::LocationCoordinate WGS84TOGCJ02::transFormFromGCJTOBaiduCoordinate(
    sys::LocationCoordinate gcjLoc) {
    const double x = gcjLoc.longitude;
    const double y = gcjLoc.latitude;
    const double z = std::sqrt(x * x + y * y) + 0.00002 * std::sin(y * kBaiduFactor);
    const double theta = std::atan2(y, x) + 0.000003 * std::cos(x * kBaiduFactor);
    // Theta was taken as atan2(latitude, longitude), so the sine yields latitude and the cosine
    // longitude.
    return {z * std::sin(theta) + 0.006, z * std::cos(theta) + 0.0065};
}
