#pragma once

#include "platform/uikit/Geometry.h"

// The cell size and margins of a nine-cell grid.
class NineCellLayoutModel {
public:
    sys::Size size;
    sys::EdgeInsets edgeInset;
};
