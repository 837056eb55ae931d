#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/foundation/Value.h"

// What the fuzz targets share: a check that stops the run with the failed condition, and value
// comparisons that allow for what a format cannot tell apart.
namespace fuzz {

#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

struct Tolerance {
    // XML property lists keep whole seconds of a date only.
    bool wholeSecondDates = false;
};

// Deep equality, with NaN equal to NaN and the tolerance asked for.
inline bool sameValue(const sys::Value& a, const sys::Value& b, Tolerance tolerance = {}) {
    using Type = sys::Value::Type;
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Type::Double:
            return (std::isnan(a.asDouble()) && std::isnan(b.asDouble())) ||
                   a.asDouble() == b.asDouble();
        case Type::Date: {
            const double x = a.asDate().secondsSince1970;
            const double y = b.asDate().secondsSince1970;
            return tolerance.wholeSecondDates
                       ? std::floor(x) == std::floor(y) || std::fabs(x - y) < 1
                       : std::fabs(x - y) < 1e-6;
        }
        case Type::Array: {
            const auto& x = *a.asArray();
            const auto& y = *b.asArray();
            if (x.size() != y.size()) return false;
            for (std::size_t i = 0; i < x.size(); ++i) {
                if (!sameValue(x[i], y[i], tolerance)) return false;
            }
            return true;
        }
        case Type::Dictionary: {
            const auto& x = *a.asDictionary();
            const auto& y = *b.asDictionary();
            if (x.size() != y.size()) return false;
            for (const auto& [key, value] : x) {
                if (!y.contains(key) || !sameValue(value, y.get(key), tolerance)) return false;
            }
            return true;
        }
        default:
            return a == b;
    }
}

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
