#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kits/im/IMMessage.h"

namespace sys {

class IMDelegates;
class IMStore;

// One conversation of the local store, addressed by the other side's account name. Its
// operations read and write the store and may run on any thread.
class IMConversation {
public:
    IMConversation(std::string chatter, std::int64_t type, std::shared_ptr<IMStore> store,
                   std::weak_ptr<IMDelegates> delegates);

    const std::string& chatter() const { return chatter_; }
    std::int64_t conversationType() const { return type_; }

    // None when the conversation holds no message.
    IMMessagePtr latestMessage() const;
    std::int64_t unreadMessagesCount() const;
    // Every stored message of the conversation.
    std::int64_t messagesCount() const;
    // The newest `count` messages older than `before` (milliseconds since 1970), oldest first.
    std::vector<IMMessagePtr> loadNumbersOfMessages(std::size_t count, std::int64_t before) const;
    // The newest `count` messages that come before `message` (by time, then arrival), oldest
    // first.
    std::vector<IMMessagePtr> loadMessagesBefore(const IMMessage& message, std::size_t count) const;
    // Marks every message read (or unread); the delegates then hear that unread counts changed.
    bool markAllMessagesAsRead(bool read);
    bool markMessageWithId(const std::string& messageId, bool read);

private:
    void unreadChanged() const;

    std::string chatter_;
    std::int64_t type_;
    std::shared_ptr<IMStore> store_;
    std::weak_ptr<IMDelegates> delegates_;
};

using IMConversationPtr = std::shared_ptr<IMConversation>;

}  // namespace sys
