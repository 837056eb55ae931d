#pragma once

#include <compare>
#include <cstdint>
#include <ostream>

namespace sys {

// A place in a sectioned list: the section and the row (tables) or item (collections) in it.
// Ordered by section, then row.
struct IndexPath {
    std::int64_t section = 0;
    std::int64_t row = 0;

    static IndexPath forRow(std::int64_t row, std::int64_t section) { return {section, row}; }
    static IndexPath forItem(std::int64_t item, std::int64_t section) { return {section, item}; }
    std::int64_t item() const { return row; }

    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const IndexPath& path) {
    return out << "[" << path.section << ", " << path.row << "]";
}

}  // namespace sys
