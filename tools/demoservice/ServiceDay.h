#pragma once

#include <cstdint>

namespace demoservice {

// Daily quotas renew at the service's local midnight (UTC+8): the start of the day of `now`,
// both in seconds since 1970.
inline std::int64_t serviceDayStart(std::int64_t now) {
    constexpr std::int64_t kZoneOffsetSeconds = 8 * 3600;
    constexpr std::int64_t kSecondsPerDay = 24 * 3600;
    const std::int64_t local = now + kZoneOffsetSeconds;
    return local - local % kSecondsPerDay - kZoneOffsetSeconds;
}

}  // namespace demoservice
