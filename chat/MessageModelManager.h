#pragma once

#include <memory>

#include "chat/MessageModel.h"
#include "platform/kits/im/IMClient.h"

// Makes the chat's rows from the IM client's messages.
class MessageModelManager {
public:
    MessageModelManager() = delete;

    // A new row for the message, never null (a message without a body gives type 0). Whether it
    // is the signed-in user's own is decided by `client`'s login. A voice message that has no
    // extension at all gets {"isPlayed": false} in the client's store. Runs on any thread.
    static std::shared_ptr<MessageModel> modelWithMessage(
        const sys::IMMessagePtr& message, sys::IMClient& client = sys::IMClient::shared());
};
