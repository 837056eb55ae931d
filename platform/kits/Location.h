/*
 * Plain value types for a position, compared field by field, so a fix can be copied, stored and
 * checked for equality as a whole.
 */
#pragma once

#include "platform/foundation/Value.h"

namespace sys {

struct LocationCoordinate {
    double latitude = 0;
    double longitude = 0;
    friend bool operator==(const LocationCoordinate&, const LocationCoordinate&) = default;
};

// One position of the device.
struct Location {
    LocationCoordinate coordinate;
    double horizontalAccuracy = 0;  // metres
    Date timestamp;
    friend bool operator==(const Location&, const Location&) = default;
};

}  // namespace sys
