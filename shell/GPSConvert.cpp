/*
 * Shifts a position by a polynomial and sine offset that depends on where it lies. convertLat
 * scales degrees to integer units, hands them to ws84_gcj02 and scales the result back. There the
 * track check runs first; the offset is then computed by one pair of Transform functions and
 * turned into degrees by the other. The casm_ fields change on each accepted height, so results
 * can depend on earlier calls and an instance needs outside locking when shared between threads.
 */
#include "shell/GPSConvert.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kTwoPi = 6.28318530717959;
constexpr double kPi = 3.141592653589793;
// Used in the degree conversions, while kPi serves the sine. Replacing one with the other changes
// the last digits of results.
constexpr double kPiShort = 3.1415926;
constexpr double kRadiansPerDegree = 0.0174532925199433;
constexpr double kSemiMajorAxis = 6378245;
constexpr double kEccentricitySquared = 0.00669342;

// Truncation toward zero to a 32-bit integer; values beyond its range stop at its ends.
double truncate32(double value) {
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    // NaN would pass through clamp, and converting it to an integer is undefined.
    if (std::isnan(value)) return 0;
    return std::trunc(std::clamp(value, lo, hi));
}

}  // namespace

// Latitude comes first here but second in ws84_gcj02. 30 degrees become 110592000 units. On a new
// instance the zero time makes dt 0, so the speed check is skipped.
GPSPoint GPSConvert::convertLat(double lat, double gpsLng) {
    const auto units = [](double degrees) {
        return static_cast<std::int32_t>(truncate32(degrees * kUnitsPerDegree));
    };
    const auto converted = ws84_gcj02(units(gpsLng), units(lat), 0, 0, 0);
    if (!converted) return {};
    return {converted->lat / kUnitsPerDegree, converted->lng / kUnitsPerDegree};
}

std::optional<GPSPoint> GPSConvert::ws84_gcj02(std::int32_t wg_lng, std::int32_t wg_lat,
                                               std::int32_t wg_heit, std::int32_t wg_week,
                                               std::int32_t wg_time) {
    (void)wg_week;
    if (wg_heit > 5000) return std::nullopt;
    const double x = wg_lng / kUnitsPerDegree;
    const double y = wg_lat / kUnitsPerDegree;
    GPSPoint point{static_cast<double>(wg_lat), static_cast<double>(wg_lng)};

    casm_t2 = wg_time;
    const double dt = (casm_t2 - casm_t1) / 1000;
    const auto advance = [this] {
        casm_t1 = casm_t2;
        casm_x1 = casm_x2;
        casm_y1 = casm_y2;
        casm_f += 3;
    };
    // For dt above 0 and up to 120 neither branch runs: casm_t1 stays, and the next call measures
    // from the same start.
    if (dt <= 0) {
        advance();
    } else if (dt > 120) {
        if (casm_f == 3) {
            casm_f = 0;
            casm_x2 = wg_lng;
            casm_y2 = wg_lat;
            const double speed = std::sqrt((casm_x2 - casm_x1) * (casm_x2 - casm_x1) +
                                           (casm_y2 - casm_y1) * (casm_y2 - casm_y1)) /
                                 dt;
            // Too fast a move returns the input position without an offset and skips advance(),
            // leaving casm_f at 0.
            if (speed > 3185) return point;
        }
        advance();
    }

    // At 105 E, 35 N the sine terms vanish, leaving 300 for dx and -100 for dy.
    const double dx = Transform_yj5(x - 105, y - 35);
    const double dy = Transform_yjy5(x - 105, y - 35);
    point.lng = (x + Transform_jy5(y, dx)) * kUnitsPerDegree;
    point.lat = (y + Transform_jyj5(y, dy)) * kUnitsPerDegree;
    return point;
}

double GPSConvert::Transform_yj5(double x, double y) const {
    return 300 + x + 2 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x)) +
           0.6667 * (20 * yj_sin2(18.849555921538762 * x) + 20 * yj_sin2(6.283185307179588 * x)) +
           0.6667 * (20 * yj_sin2(3.141592653589794 * x) + 40 * yj_sin2(1.047197551196598 * x)) +
           0.6667 * (150 * yj_sin2(0.2617993877991495 * x) + 300 * yj_sin2(0.1047197551196598 * x));
}

double GPSConvert::Transform_yjy5(double x, double y) const {
    return -100 + 2 * x + 3 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x)) +
           0.6667 * (20 * yj_sin2(18.849555921538762 * x) + 20 * yj_sin2(6.283185307179588 * x)) +
           0.6667 * (20 * yj_sin2(3.141592653589794 * y) + 40 * yj_sin2(1.047197551196598 * y)) +
           0.6667 * (160 * yj_sin2(0.2617993877991495 * y) + 320 * yj_sin2(0.1047197551196598 * y));
}

double GPSConvert::Transform_jy5(double lat, double xx) const {
    const double r = lat * kRadiansPerDegree;
    const double s = yj_sin2(r);
    const double n = kSemiMajorAxis / std::sqrt(1 - kEccentricitySquared * s * s);
    return xx * 180 / (n * std::cos(r) * kPiShort);
}

double GPSConvert::Transform_jyj5(double lat, double yy) const {
    const double r = lat * kRadiansPerDegree;
    const double s = yj_sin2(r);
    const double m = 1 - kEccentricitySquared * s * s;
    const double meridian = kSemiMajorAxis * (1 - kEccentricitySquared) / (m * std::sqrt(m));
    return yy * 180 / (meridian * kPiShort);
}

// Removes whole turns, then folds the upper half turn onto the lower with the sign flipped: 4
// becomes 0.8584 and gives about -0.757.
double GPSConvert::yj_sin2(double x) {
    bool negative = x < 0;
    x = std::fabs(x);
    x -= kTwoPi * truncate32(x / kTwoPi);
    if (x > kPi) {
        negative = !negative;
        x -= kPi;
    }
    const double x2 = x * x;
    const double x3 = x2 * x;
    const double x5 = x3 * x2;
    const double x7 = x5 * x2;
    const double x9 = x7 * x2;
    const double x11 = x9 * x2;
    const double value = x - 0.166666666666667 * x3 + 0.00833333333333333 * x5 -
                         0.000198412698412698 * x7 + 2.75573192239859e-6 * x9 -
                         2.50521083854417e-8 * x11;
    return negative ? -value : value;
}

double GPSConvert::random_yj() {
    // Keeps the remainder modulo 2 and halves it, so the result lies in [0, 1). From 0 the
    // sequence starts 0.5, 0.75.
    casm_rr = 314159269 * casm_rr + 453806245;
    casm_rr = casm_rr - 2 * truncate32(casm_rr / 2);
    casm_rr = casm_rr / 2;
    return casm_rr;
}
