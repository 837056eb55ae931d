#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace sys {

// A notification the application schedules for itself.
struct LocalNotification {
    // The sound name that asks for the system's default sound.
    static constexpr const char* kDefaultSoundName = "UILocalNotificationDefaultSoundName";

    std::optional<Date> fireDate;
    std::string timeZone;
    std::string alertBody;
    std::string alertAction;
    std::optional<std::string> soundName;
    std::int64_t applicationIconBadgeNumber = 0;
    Value userInfo;
};

}  // namespace sys
