#pragma once

// A latitude and longitude of the offset converter, in degrees or in its 1/3686400-degree
// units.
struct GPSPoint {
    double lat = 0;
    double lng = 0;
};
