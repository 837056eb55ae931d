#pragma once

// The user id of the service's own account, whose messages are system messages.
inline constexpr const char* SystemChatUserID = "666";
