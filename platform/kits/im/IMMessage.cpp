/*
 * Holds one message's data and makes its random id. Each accessor takes the message's lock and
 * works on a copy, so no caller keeps a reference into a field another thread may change. Two
 * accessor calls are two separate locks, so values read one after the other need not belong to the
 * same moment; a body that must be read and changed in one step goes through updateBody().
 */
#include "platform/kits/im/IMMessage.h"

#include <sys/random.h>

#include <cstdint>

namespace sys {
namespace {}  // namespace

std::string IMMessage::newId() {
    std::uint8_t bits[16];
    std::size_t filled = 0;
    while (filled < sizeof bits) {
        // getrandom may return fewer bytes than asked for, or a negative result when it is
        // interrupted. Only bytes received move filled forward, and the next round asks for the
        // rest.
        const ssize_t got = ::getrandom(bits + filled, sizeof bits - filled, 0);
        if (got > 0) filled += static_cast<std::size_t>(got);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    id.reserve(2 * sizeof bits);
    for (const std::uint8_t byte : bits) {
        // High half first, two digits per byte: 0x3a becomes "3a", and 16 bytes give 32
        // characters.
        id += kHex[byte >> 4];
        id += kHex[byte & 0xf];
    }
    return id;
}

IMMessage::IMMessage(std::string receiver, std::vector<IMMessageBody> bodies)
    : IMMessage(newId(), std::move(receiver), std::move(bodies)) {}

IMMessage::IMMessage(std::string messageId, std::string receiver, std::vector<IMMessageBody> bodies)
    : id_(std::move(messageId)), to_(std::move(receiver)), bodies_(std::move(bodies)) {
    // Right for a message being sent. For a received one the creator must call
    // setConversationChatter() with the sender. It copies to_ because receiver has already been
    // moved from.
    chatter_ = to_;
}

std::string IMMessage::messageId() const {
    // Needs no lock: id_ is const and set by the constructor, as is to_.
    return id_;
}

std::string IMMessage::from() const {
    std::lock_guard lock(mutex_);
    return from_;
}

void IMMessage::setFrom(std::string from) {
    std::lock_guard lock(mutex_);
    from_ = std::move(from);
}

std::string IMMessage::to() const {
    return to_;
}

std::string IMMessage::conversationChatter() const {
    std::lock_guard lock(mutex_);
    return chatter_;
}

void IMMessage::setConversationChatter(std::string chatter) {
    std::lock_guard lock(mutex_);
    chatter_ = std::move(chatter);
}

std::int64_t IMMessage::messageType() const {
    std::lock_guard lock(mutex_);
    return messageType_;
}

void IMMessage::setMessageType(std::int64_t type) {
    std::lock_guard lock(mutex_);
    messageType_ = type;
}

std::string IMMessage::groupSenderName() const {
    std::lock_guard lock(mutex_);
    return groupSenderName_;
}

void IMMessage::setGroupSenderName(std::string name) {
    std::lock_guard lock(mutex_);
    groupSenderName_ = std::move(name);
}

std::int64_t IMMessage::timestamp() const {
    std::lock_guard lock(mutex_);
    return timestamp_;
}

void IMMessage::setTimestamp(std::int64_t milliseconds) {
    std::lock_guard lock(mutex_);
    timestamp_ = milliseconds;
}

bool IMMessage::isRead() const {
    std::lock_guard lock(mutex_);
    return isRead_;
}

void IMMessage::setIsRead(bool read) {
    std::lock_guard lock(mutex_);
    isRead_ = read;
}

IMMessageStatus IMMessage::deliveryState() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void IMMessage::setDeliveryState(IMMessageStatus state) {
    std::lock_guard lock(mutex_);
    state_ = state;
}

bool IMMessage::requireEncryption() const {
    std::lock_guard lock(mutex_);
    return requireEncryption_;
}

void IMMessage::setRequireEncryption(bool encrypt) {
    std::lock_guard lock(mutex_);
    requireEncryption_ = encrypt;
}

std::vector<IMMessageBody> IMMessage::bodies() const {
    std::lock_guard lock(mutex_);
    return bodies_;
}

std::optional<IMMessageBody> IMMessage::firstBody() const {
    std::lock_guard lock(mutex_);
    if (bodies_.empty()) return std::nullopt;
    return bodies_.front();
}

void IMMessage::setBodies(std::vector<IMMessageBody> bodies) {
    std::lock_guard lock(mutex_);
    bodies_ = std::move(bodies);
}

bool IMMessage::updateBody(std::size_t index, const std::function<void(IMMessageBody&)>& change) {
    std::lock_guard lock(mutex_);
    if (index >= bodies_.size()) return false;
    // Runs with the lock held, and the mutex is not recursive: change must not call an accessor of
    // this message that locks, or it deadlocks. It must not keep the reference either, as
    // setBodies() can replace the vector later.
    change(bodies_[index]);
    return true;
}

Value IMMessage::ext() const {
    std::lock_guard lock(mutex_);
    // The lock covers the handle only. The dictionary behind it is shared with whoever set it, so
    // changes to its contents are not guarded here.
    return ext_;
}

void IMMessage::setExt(Value ext) {
    std::lock_guard lock(mutex_);
    ext_ = std::move(ext);
}

}  // namespace sys
