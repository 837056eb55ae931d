#pragma once

// A latitude-longitude box in degrees: north and south latitude, west and east longitude.
struct LBSRect {
    double north = 0;
    double west = 0;
    double south = 0;
    double east = 0;
};
