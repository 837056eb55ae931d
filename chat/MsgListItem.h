#pragma once

#include <cstdint>
#include <string>

#include "platform/kits/im/IMConversation.h"
#include "ui/TNModelItem.h"

// One row of the conversation list. The list fills `time`, `type` (a chat) and the
// conversation; the row's cell fills the rest (and `type` kSystem) when it shows the row.
class MsgListItem : public TNModelItem {
public:
    static constexpr std::int64_t kSystem = 1;
    static constexpr std::int64_t kChat = 3;

    std::int64_t type = 0;
    std::string info;
    std::int64_t num = 0;
    std::string avatar;
    std::string nickname;
    std::int64_t time = 0;
    std::string format_time;
    std::string uid;
    sys::IMConversationPtr conversation;
};
