#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/kits/im/IMMessageBody.h"

namespace sys {

enum class IMMessageStatus : std::int64_t {
    Pending = 0,
    Delivering = 1,
    Delivered = 2,
    Failed = 3
};

// Conversation types: one-to-one is the only one the app uses.
inline constexpr std::int64_t kIMOneToOneChat = 0;
inline constexpr std::int64_t kIMGroupChat = 1;

// A message of the IM service, sent or received. Shared between the client, the chat and its
// queues: every field is read and written under the message's own lock.
class IMMessage {
public:
    // A new message to `receiver` (an account name); the client fills the sender and time
    // when it sends it.
    // A new message with an id of its own (newId()).
    IMMessage(std::string receiver, std::vector<IMMessageBody> bodies);
    // A message with a known id (received or read back from the store).
    IMMessage(std::string messageId, std::string receiver, std::vector<IMMessageBody> bodies);

    IMMessage(const IMMessage&) = delete;
    // 128 random bits in hex: nobody can tell a sender's next id from the ones it sent before.
    static std::string newId();
    IMMessage& operator=(const IMMessage&) = delete;

    std::string messageId() const;
    // The account that sent it; for a received message the one the service vouches for.
    std::string from() const;
    void setFrom(std::string from);
    std::string to() const;
    // The other side of the conversation: the receiver of a sent message, the sender of a
    // received one.
    std::string conversationChatter() const;
    void setConversationChatter(std::string chatter);
    std::int64_t messageType() const;
    void setMessageType(std::int64_t type);
    std::string groupSenderName() const;
    void setGroupSenderName(std::string name);
    // Milliseconds since 1970.
    std::int64_t timestamp() const;
    void setTimestamp(std::int64_t milliseconds);
    bool isRead() const;
    void setIsRead(bool read);
    IMMessageStatus deliveryState() const;
    void setDeliveryState(IMMessageStatus state);
    bool requireEncryption() const;
    void setRequireEncryption(bool encrypt);

    std::vector<IMMessageBody> bodies() const;
    // The first body, which gives the message its type; none for a message without bodies.
    std::optional<IMMessageBody> firstBody() const;
    void setBodies(std::vector<IMMessageBody> bodies);
    // Changes one body in place under the lock; false when there is no such body.
    bool updateBody(std::size_t index, const std::function<void(IMMessageBody&)>& change);

    // The extension dictionary as given (shared, not copied), or none.
    Value ext() const;
    void setExt(Value ext);

private:
    mutable std::mutex mutex_;
    const std::string id_;
    std::string from_;
    const std::string to_;
    std::string chatter_;
    std::int64_t messageType_ = kIMOneToOneChat;
    std::string groupSenderName_;
    std::int64_t timestamp_ = 0;
    bool isRead_ = false;
    IMMessageStatus state_ = IMMessageStatus::Pending;
    bool requireEncryption_ = false;
    std::vector<IMMessageBody> bodies_;
    Value ext_;
};

using IMMessagePtr = std::shared_ptr<IMMessage>;

}  // namespace sys
