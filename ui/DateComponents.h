#pragma once

#include <cstdint>

// A set of calendar fields, or the calendar difference between two dates in those fields.
// month runs 1 to 12, weekday 1 (Sunday) to 7 (Saturday).
struct DateComponents {
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;
    std::int64_t week = 0;
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::int64_t second = 0;
    std::int64_t weekday = 0;
    std::int64_t weekdayOrdinal = 0;

    friend bool operator==(const DateComponents&, const DateComponents&) = default;
};
