#include "platform/kits/im/IMMessage.h"

#include <atomic>
#include <random>

#include "platform/foundation/Digest.h"

namespace sys {
namespace {

// Unique across processes and phones: a random part fixed per process and a counter.
std::string newMessageId() {
    static const std::string prefix = [] {
        std::random_device device;
        std::string seed;
        for (int i = 0; i < 4; ++i) seed += std::to_string(device());
        return Digest::md5Hex(seed).substr(0, 16);
    }();
    static std::atomic<std::uint64_t> counter{0};
    return prefix + "-" + std::to_string(++counter);
}

}  // namespace

IMMessage::IMMessage(std::string receiver, std::vector<IMMessageBody> bodies)
    : IMMessage(newMessageId(), std::move(receiver), std::move(bodies)) {}

IMMessage::IMMessage(std::string messageId, std::string receiver, std::vector<IMMessageBody> bodies)
    : id_(std::move(messageId)), to_(std::move(receiver)), bodies_(std::move(bodies)) {
    chatter_ = to_;
}

std::string IMMessage::messageId() const {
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
    change(bodies_[index]);
    return true;
}

Value IMMessage::ext() const {
    std::lock_guard lock(mutex_);
    return ext_;
}

void IMMessage::setExt(Value ext) {
    std::lock_guard lock(mutex_);
    ext_ = std::move(ext);
}

}  // namespace sys
