#pragma once

#include <array>

namespace sys {

// What the drawing tests compare pixels with: RGBA bytes as ints, and a point that must hold a
// colour.
using Rgba = std::array<int, 4>;

inline constexpr Rgba kClear{0, 0, 0, 0};
inline constexpr Rgba kBlack{0, 0, 0, 255};
inline constexpr Rgba kWhite{255, 255, 255, 255};
inline constexpr Rgba kRed{255, 0, 0, 255};
inline constexpr Rgba kGreen{0, 255, 0, 255};
inline constexpr Rgba kBlue{0, 0, 255, 255};

struct Probe {
    int x, y;
    Rgba expected;
};

}  // namespace sys
