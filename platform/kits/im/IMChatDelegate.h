#pragma once

#include <optional>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/kits/im/IMMessage.h"

namespace sys {

// What the IM client tells its chat delegates, always on the main run loop. Every operation
// does nothing unless a delegate overrides it.
class IMChatDelegate {
public:
    virtual ~IMChatDelegate() = default;

    virtual void didReceiveMessage(const IMMessagePtr& /*message*/) {}
    // The messages kept by the service while the account was away, oldest first, then the end
    // of that delivery.
    virtual void didReceiveOfflineMessages(const std::vector<IMMessagePtr>& /*messages*/) {}
    virtual void didFinishedReceiveOfflineMessages() {}
    // The end of a send: no error when the service took the message.
    virtual void didSendMessage(const IMMessagePtr& /*message*/,
                                const std::optional<Error>& /*error*/) {}
    // An attachment or thumbnail of the message was downloaded, or failed to be.
    virtual void didMessageAttachmentsStatusChanged(const IMMessagePtr& /*message*/,
                                                    const std::optional<Error>& /*error*/) {}
    // The client logged in by itself (automatic login).
    virtual void didAutoLoginWithInfo(const Value& /*loginInfo*/,
                                      const std::optional<Error>& /*error*/) {}
    // The client reconnected by itself after the connection broke.
    virtual void didAutoReconnectFinishedWithError(const std::optional<Error>& /*error*/) {}
    virtual void didUnreadMessagesCountChanged() {}
};

}  // namespace sys
