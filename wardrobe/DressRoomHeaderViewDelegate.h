#pragma once

#include <cstdint>

// Hears which half of the fitting-room tab's header was touched: 0 her shop, 1 her collection
// (a touch on the right edge itself gives 2).
class DressRoomHeaderViewDelegate {
public:
    virtual ~DressRoomHeaderViewDelegate() = default;
    virtual void dressroomHeaderViewSelectedIndex(std::int64_t index) = 0;
};
