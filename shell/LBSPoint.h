#pragma once

// A latitude and a longitude in degrees.
struct LBSPoint {
    double lat = 0;
    double lng = 0;
    friend bool operator==(const LBSPoint&, const LBSPoint&) = default;
};
