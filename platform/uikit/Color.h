#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

// An RGBA colour, components 0..1.
struct Color {
    double red = 0, green = 0, blue = 0, alpha = 0;

    static Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    // 0..255 components.
    static Color rgb255(int r, int g, int b, double a = 1) {
        return {r / 255.0, g / 255.0, b / 255.0, a};
    }
    static Color white(double w, double a = 1) { return {w, w, w, a}; }
    // "#RRGGBB", "RRGGBB", "#RRGGBBAA", "0xRRGGBB"; none when malformed.
    static std::optional<Color> fromHex(std::string_view hex);
    // The platform's named colours: "black", "white", "red", "green", "blue", "gray",
    // "lightGray", "darkGray", "yellow", "orange", "purple", "brown", "cyan", "magenta", "clear".
    static std::optional<Color> named(std::string_view name);
    static Color clear() { return {0, 0, 0, 0}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color whiteColor() { return {1, 1, 1, 1}; }

    Color withAlpha(double a) const { return {red, green, blue, a}; }
    std::string hex() const;  // "#RRGGBB" or "#RRGGBBAA" when not opaque
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace sys
