#pragma once

#include <cstdint>

#include "platform/uikit/Geometry.h"

// The layout parameters of a star tag cloud. Plain stored values; a new model holds zeros.
class StarModel {
public:
    // Height of every badge and of every row; the star icon is a square of this side.
    double height = 0;
    // Size of the system font of the badge text.
    double fontSize = 0;
    // Vertical gap between rows.
    double lineSpace = 0;
    // Horizontal gap between badges in a row.
    double interItemSpace = 0;
    // Most badges in one row of the left-aligned layout; 0 means no limit.
    std::uint64_t interItemNumber = 0;
    // Margins inside the star view.
    sys::EdgeInsets edgeInsets;
    // Alpha of the coloured strips; 0 means 1.
    double opaque = 0;
    // Rows centred on the view instead of left-aligned rows.
    bool isCenter = false;
};
