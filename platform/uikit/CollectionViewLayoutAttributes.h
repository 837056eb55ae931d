#pragma once

#include <string>

#include "platform/uikit/Geometry.h"
#include "platform/uikit/IndexPath.h"

namespace sys {

// The kinds of supplementary views a flow layout places.
inline constexpr const char* CollectionElementKindSectionHeader =
    "CollectionElementKindSectionHeader";
inline constexpr const char* CollectionElementKindSectionFooter =
    "CollectionElementKindSectionFooter";

enum class CollectionElementCategory { Cell, SupplementaryView };

// Where a layout puts one element of a collection view (content coordinates).
struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    CollectionElementCategory category = CollectionElementCategory::Cell;
    // The supplementary kind; empty for cells.
    std::string kind;
    Rect frame;

    Point center() const { return frame.center(); }
    Size size() const { return frame.size; }
};

}  // namespace sys
