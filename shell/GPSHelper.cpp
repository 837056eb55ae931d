#include "shell/GPSHelper.h"

#include <algorithm>
#include <array>

#include "shell/GPSConvert.h"

namespace {

// Every polygon repeats its first vertex at the end.

constexpr LBSPoint kTaiwan[] = {{25.13474, 121.4441}, {25.28361, 121.5632}, {25.00722, 122.0004},
                                {24.85028, 121.8182}, {24.47638, 121.8397}, {23.0875, 121.3556},
                                {21.92791, 120.7196}, {22.31277, 120.6103}, {22.54044, 120.3071},
                                {23.04437, 120.0539}, {23.61708, 120.1112}, {25.00166, 121.0017},
                                {25.13474, 121.4441}};

constexpr LBSPoint kHainan[] = {{19.52888, 110.855},  {19.16761, 110.4832}, {18.80083, 110.5255},
                                {18.3852, 110.0503},  {18.39152, 109.7594}, {18.19777, 109.7036},
                                {18.50562, 108.6871}, {19.28028, 108.6283}, {19.76, 109.2939},
                                {19.7236, 109.1653},  {19.89972, 109.2572}, {19.82861, 109.4658},
                                {19.99389, 109.6108}, {20.13361, 110.6655}, {19.97861, 110.9425},
                                {19.63829, 111.0215}, {19.52888, 110.855}};

constexpr LBSPoint kChongming[] = {
    {31.80054, 121.2039}, {31.49972, 121.8736}, {31.53111, 121.5464}, {31.80054, 121.2039}};

// A coarse outline of the mainland: a few dozen vertices along the land borders and the coast,
// from the Chumbi valley west along the Himalaya, north along the western borders, east along
// Mongolia and Russia, down the coast (taking in Hainan, leaving out Taiwan and Penghu) and west
// along the southern borders back to the start. It is only as exact as a point within a few
// tens of kilometres of a border needs; every city of the interior and the coast lies inside.
// Its extremes are those of the outline it stands in for: 16.88866 to 53.54361 north, 73.62005
// to 134.7608 east.
constexpr LBSPoint kMainland[] = {
    {27.32083, 88.91693}, {27.54243, 88.76464}, {28.00805, 88.83575},
    {28.1168, 88.62435},  {27.86605, 88.14279},  // Sikkim
    {28.05, 86.9},        {28.3, 85.6},         {28.75, 84.4},
    {29.3, 83.4},         {30.2, 82.0},         {30.45, 81.2},  // Nepal
    {30.9, 79.9},         {31.5, 78.9},         {32.6, 78.4},
    {33.4, 78.9},         {34.4, 78.6},         {35.5, 77.8},      // India, Aksai Chin
    {36.0, 76.2},         {36.9, 75.3},         {37.2, 74.9},      // Pakistan, Wakhan
    {38.1, 74.8},         {38.7, 74.0},         {39.4, 73.62005},  // Tajikistan; the westmost point
    {39.9, 74.0},         {40.4, 75.5},         {40.7, 76.6},
    {41.2, 78.2},         {41.9, 79.8},         {42.5, 80.2},  // Kyrgyzstan
    {43.2, 80.7},         {44.2, 80.3},         {45.1, 81.9},
    {45.5, 82.5},         {46.5, 82.4},         {47.2, 83.2},
    {47.1, 85.3},         {48.3, 85.7},         {49.1, 86.9},  // Kazakhstan
    {48.5, 88.0},         {47.9, 89.9},         {47.0, 90.5},
    {45.7, 90.9},         {45.2, 92.9},         {44.6, 95.0},
    {43.2, 96.1},         {42.7, 97.2},         {42.7, 100.4},
    {42.2, 102.5},        {41.6, 104.8},        {41.8, 106.2},
    {42.4, 108.0},        {42.5, 110.0},        {43.4, 111.4},
    {44.4, 111.6},        {45.2, 113.6},        {45.4, 115.8},
    {46.2, 116.9},        {46.8, 119.8},        {47.6, 119.7},
    {47.9, 118.4},        {48.5, 117.4},        {49.7, 117.0},  // Mongolia
    {50.4, 119.3},        {51.9, 120.3},        {52.7, 120.4},
    {53.3, 121.8},        {53.54361, 123.4},    {53.1, 125.5},  // the northmost point
    {51.4, 126.8},        {50.2, 127.6},        {49.2, 129.6},
    {48.3, 131.0},        {47.7, 132.6},        {48.4, 134.7608},  // the eastmost point
    {47.6, 134.7},        {46.6, 134.0},        {45.2, 133.1},
    {45.0, 131.9},        {44.0, 131.3},        {42.9, 131.2},
    {42.4, 130.6},                                              // Russia
    {42.1, 128.5},        {41.4, 126.5},        {40.2, 124.4},  // North Korea
    {39.5, 123.0},        {38.7, 121.2},        {39.8, 121.5},
    {40.7, 122.2},        {40.8, 121.1},        {39.9, 119.6},
    {39.0, 117.8},        {38.2, 117.9},        {37.8, 119.2},
    {37.2, 119.5},        {37.8, 120.8},        {37.4, 122.7},
    {36.2, 120.8},        {35.5, 119.7},        {34.6, 119.6},
    {33.3, 120.9},        {32.0, 121.9},        {30.8, 122.0},
    {29.9, 122.1},        {28.6, 121.7},        {27.4, 120.8},
    {26.6, 120.2},        {25.9, 119.8},        {25.1, 119.2},
    {24.4, 118.3},        {23.5, 117.2},  // Bohai, Yellow Sea, East China Sea, Taiwan Strait
    {22.7, 115.6},        {22.4, 114.3},        {21.8, 113.0},
    {21.4, 111.5},        {20.3, 110.6},        {19.9, 111.2},
    {18.9, 110.8},        {16.88866, 112.34},  // out to the Paracels: the southmost point
    {18.0, 109.6},        {18.3, 108.5},        {19.4, 108.5},
    {20.9, 109.5},        {21.5, 108.0},  // South China Sea, Hainan, Gulf of Tonkin
    {22.4, 106.6},        {23.0, 105.5},        {22.6, 103.9},
    {22.6, 102.3},        {21.7, 101.7},        {21.2, 101.2},
    {21.6, 100.4},        {22.0, 99.2},         {23.1, 99.5},
    {24.0, 97.6},         {25.0, 97.7},         {25.9, 98.6},
    {27.5, 98.7},         {28.3, 97.4},  // Vietnam, Laos, Myanmar
    {29.0, 96.0},         {28.6, 94.5},         {28.0, 93.2},
    {27.9, 91.7},         {28.2, 90.5},         {28.05777, 89.48749},
    {27.32083, 88.91693},  // India, Bhutan
};

constexpr std::array<LBSRect, 6> kMaybeIn{{{49.2204, 79.4462, 42.8899, 96.33},
                                           {54.1415, 109.6872, 39.3742, 135.0002},
                                           {42.8899, 73.1246, 29.5297, 124.143255},
                                           {29.5297, 82.9684, 26.7186, 97.0352},
                                           {29.5297, 97.0253, 20.414096, 124.367395},
                                           {20.414096, 107.975793, 17.871542, 111.744104}}};

constexpr std::array<LBSRect, 6> kMaybeOut{{{25.398623, 119.921265, 21.785006, 122.497559},
                                            {22.284, 101.8652, 20.0988, 106.665},
                                            {21.5422, 106.4525, 20.4878, 108.051},
                                            {55.8175, 109.0323, 50.3257, 119.127},
                                            {55.8175, 127.4568, 49.5574, 137.0227},
                                            {44.8922, 131.2662, 42.5692, 137.0227}}};

template <std::size_t N>
bool inPolygon(double lat, double lng, const LBSPoint (&polygon)[N]) {
    return GPSHelper::point({lat, lng}, polygon, N);
}

}  // namespace

bool GPSHelper::point(LBSPoint point, const LBSRect& inRect) {
    return inRect.west <= point.lng && point.lng <= inRect.east && inRect.south <= point.lat &&
           point.lat <= inRect.north;
}

bool GPSHelper::point(LBSPoint point, const LBSPoint* inPolygon, std::size_t length) {
    std::size_t count = 0;
    for (std::size_t i = 1; i <= length; ++i) {
        const LBSPoint& p = inPolygon[i - 1];
        const LBSPoint& q = inPolygon[i % length];
        if (point == p) return true;
        const double f = (point.lat - p.lat) * (point.lat - q.lat);
        if (f < 0) {
            const double crossing = p.lng + (p.lng - q.lng) * (point.lat - p.lat) / (p.lat - q.lat);
            if (crossing <= point.lng) ++count;
        } else if (f == 0 && p.lat != q.lat) {
            // The point's latitude runs through an end of the edge: the edge counts once, at
            // its lower end, and only when that end lies west of the point.
            const LBSPoint& end = point.lat == p.lat ? p : q;
            const LBSPoint& other = point.lat == p.lat ? q : p;
            if (other.lat > point.lat && end.lng <= point.lng) ++count;
        }
    }
    return count % 2 == 1;
}

bool GPSHelper::isMaybeInChina(double gpsLat, double gpsLng) {
    const LBSPoint p{gpsLat, gpsLng};
    const auto inside = [&](const LBSRect& r) { return point(p, r); };
    return std::any_of(kMaybeIn.begin(), kMaybeIn.end(), inside) &&
           std::none_of(kMaybeOut.begin(), kMaybeOut.end(), inside);
}

bool GPSHelper::isInChina(double gpsLat, double gpsLng) {
    return isInMainLand(gpsLat, gpsLng);
}

bool GPSHelper::isInMainLand(double gpsLat, double gpsLng) {
    return inPolygon(gpsLat, gpsLng, kMainland);
}

bool GPSHelper::isInTaiwan(double gpsLat, double gpsLng) {
    return inPolygon(gpsLat, gpsLng, kTaiwan);
}

bool GPSHelper::isInHainan(double gpsLat, double gpsLng) {
    return inPolygon(gpsLat, gpsLng, kHainan);
}

bool GPSHelper::isInChongming(double gpsLat, double gpsLng) {
    return inPolygon(gpsLat, gpsLng, kChongming);
}

GPSPoint GPSHelper::convertLat(double gpsLat, double gpsLng) {
    return GPSConvert().convertLat(gpsLat, gpsLng);
}
