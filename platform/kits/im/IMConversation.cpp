/*
 * Passes each question about one conversation on to the shared store and keeps no messages or
 * counts itself. Without a store, the readers answer null, zero or an empty list and the marking
 * calls answer false. A marking that succeeds ends in unreadChanged(), which posts the news to the
 * delegates.
 */
#include "platform/kits/im/IMConversation.h"

#include "platform/kits/im/IMDelegates.h"
#include "platform/kits/im/IMStore.h"

namespace sys {

IMConversation::IMConversation(std::string chatter, std::int64_t type,
                               std::shared_ptr<IMStore> store, std::weak_ptr<IMDelegates> delegates)
    : chatter_(std::move(chatter)),
      type_(type),
      store_(std::move(store)),
      delegates_(std::move(delegates)) {}

IMMessagePtr IMConversation::latestMessage() const {
    return store_ ? store_->latestMessage(chatter_) : nullptr;
}

std::int64_t IMConversation::unreadMessagesCount() const {
    return store_ ? store_->unreadCount(chatter_) : 0;
}

std::int64_t IMConversation::messagesCount() const {
    return store_ ? store_->messageCount(chatter_) : 0;
}

std::vector<IMMessagePtr> IMConversation::loadNumbersOfMessages(std::size_t count,
                                                                std::int64_t before) const {
    return store_ ? store_->messagesBefore(chatter_, before, count) : std::vector<IMMessagePtr>{};
}

std::vector<IMMessagePtr> IMConversation::loadMessagesBefore(const IMMessage& message,
                                                             std::size_t count) const {
    // chatter_ plays no part here: the store gets just `message` to tell where to look.
    return store_ ? store_->messagesBefore(message, count) : std::vector<IMMessagePtr>{};
}

bool IMConversation::markAllMessagesAsRead(bool read) {
    // A false from the store returns early, so the delegates hear nothing of a marking that did
    // not succeed.
    if (!store_ || !store_->markAllRead(chatter_, read)) return false;
    unreadChanged();
    return true;
}

bool IMConversation::markMessageWithId(const std::string& messageId, bool read) {
    if (!store_ || !store_->markRead(chatter_, messageId, read)) return false;
    unreadChanged();
    return true;
}

void IMConversation::unreadChanged() const {
    // The post carries the weak reference, so a waiting notice does not keep the delegate list
    // alive.
    IMDelegates::postToEach(
        delegates_, [](IMChatDelegate& delegate) { delegate.didUnreadMessagesCountChanged(); });
}

}  // namespace sys
