#pragma once

#include <string>
#include <vector>

namespace sys {

// The ways a notification may reach the user (a mask).
enum UserNotificationType : unsigned {
    UserNotificationTypeNone = 0,
    UserNotificationTypeBadge = 1 << 0,
    UserNotificationTypeSound = 1 << 1,
    UserNotificationTypeAlert = 1 << 2,
};

// What the application asks to use, and what the user allows.
struct UserNotificationSettings {
    unsigned types = UserNotificationTypeNone;
    std::vector<std::string> categories;
    friend bool operator==(const UserNotificationSettings&,
                           const UserNotificationSettings&) = default;
};

}  // namespace sys
