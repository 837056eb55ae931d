/*
 * Answers from the held message at each call, keeping no copy that could go stale.
 */
#include "chat/MessageModel.h"

sys::IMMessageStatus MessageModel::status() const {
    return message ? message->deliveryState() : sys::IMMessageStatus::Pending;
}

std::string MessageModel::messageId() const {
    return message ? message->messageId() : std::string();
}
