#pragma once

#include <memory>

class SmsListVC;
class UserInfo;

// The chat gate: opens the chat with a user without stacking a second chat with the same user.
// Today it opens chats; the service's check of who may chat with whom comes with the
// messaging work.
class ChatPermission {
public:
    ChatPermission() = delete;

    // Pops the root navigator back, animated, to an open chat with the user's id, or pushes a
    // new one, animated; answers that chat. Without a root navigator the new chat is made but
    // shown nowhere.
    static std::shared_ptr<SmsListVC> chatWithUser(const UserInfo& user);
};
