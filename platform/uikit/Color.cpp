/*
 * Converts colours between text and 0..1 components. Parsing accepts hex strings and a fixed list
 * of names and returns no value for bad input; formatting rounds each component to 8 bits, so a
 * colour read from hex is written back with the same digits.
 */
#include "platform/uikit/Color.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace sys {

namespace {

// Returns -1 for a character that isn't a hex digit, which fromHex takes as malformed input.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Clamping first keeps each result within two hex digits. Halves round up: 0.5 * 255 = 127.5 gives
// 128.
int to255(double component) {
    return static_cast<int>(std::lround(std::clamp(component, 0.0, 1.0) * 255));
}

}  // namespace

std::optional<Color> Color::fromHex(std::string_view hex) {
    if (hex.starts_with('#'))
        hex.remove_prefix(1);
    else if (hex.starts_with("0x") || hex.starts_with("0X"))
        hex.remove_prefix(2);
    // Checked after the prefix is gone, so the loop can read digits in pairs without running past
    // the end.
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha starts at 255, so six digits give an opaque colour: "#FF8000" becomes 255, 128, 0 with
    // alpha 1.
    std::array<int, 4> bytes{0, 0, 0, 255};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i / 2] = hi * 16 + lo;
    }
    return rgb255(bytes[0], bytes[1], bytes[2], bytes[3] / 255.0);
}

// Names must match exactly, including case: "lightGray" is found, "lightgray" is not.
std::optional<Color> Color::named(std::string_view name) {
    struct Entry {
        std::string_view name;
        Color color;
    };
    static const Entry kTable[] = {
        {"black", {0, 0, 0, 1}},
        {"white", {1, 1, 1, 1}},
        {"red", {1, 0, 0, 1}},
        {"green", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"gray", {0.5, 0.5, 0.5, 1}},
        {"lightGray", {2 / 3.0, 2 / 3.0, 2 / 3.0, 1}},
        {"darkGray", {1 / 3.0, 1 / 3.0, 1 / 3.0, 1}},
        {"yellow", {1, 1, 0, 1}},
        {"orange", {1, 0.5, 0, 1}},
        {"purple", {0.5, 0, 0.5, 1}},
        {"brown", {0.6, 0.4, 0.2, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"clear", {0, 0, 0, 0}},
    };
    for (const Entry& e : kTable)
        if (e.name == name) return e.color;
    return std::nullopt;
}

std::string Color::hex() const {
    // Room for '#', eight digits and the terminating null.
    char buffer[10];
    // Tests the rounded alpha, so 0.999 (254.7, rounded to 255) counts as opaque and is left out.
    if (to255(alpha) == 255)
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", to255(red), to255(green),
                      to255(blue));
    else
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", to255(red), to255(green),
                      to255(blue), to255(alpha));
    return buffer;
}

}  // namespace sys
