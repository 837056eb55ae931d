#pragma once

#include <functional>
#include <memory>
#include <string>

class SmsListVC;
class UserInfo;

// Who asks the gate: "1" a profile page, "2" the rank list (both within a man's call quota),
// "3" a stylist-assistant offer (no quota).
using ChatPermissionType = std::string;

// The chat gate: asks the service whether the signed-in user may start a chat with another
// user, opens the chat without stacking a second chat with the same user, and follows users.
class ChatPermission {
public:
    static constexpr const char* kCheckPath = "/api/relation/check_follow";
    static constexpr const char* kFollowPath = "/api/relation/follow";

    ChatPermission() = delete;

    // Asks the service and calls `successBlock` when the chat may open (after the service's
    // message, when it has one, was answered with "发起"). Nothing while signed out.
    static void requestChatpermissionWithUser(const UserInfo& user,
                                              const ChatPermissionType& permissionType,
                                              std::function<void()> successBlock);

    // Pops the root navigator back, animated, to an open chat with the user's id, or pushes a
    // new one, animated; answers that chat. Without a root navigator the new chat is made but
    // shown nowhere.
    static std::shared_ptr<SmsListVC> chatWithUser(const UserInfo& user);

    // Makes the signed-in user follow the user; the outcome is not reported.
    static void requestForFollow(const UserInfo& user);
};
