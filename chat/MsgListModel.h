#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/MsgListItem.h"
#include "platform/foundation/Value.h"
#include "ui/TNListModel.h"

namespace sys {
class IMClient;
}

// The conversation list's rows, rebuilt whole from the IM client's local store; no paging.
class MsgListModel : public TNListModel {
public:
    // One row per stored conversation that holds a message, newest latest message first, with
    // everything its cell shows (summary, unread count, time, other user) worked out here, from
    // one query of the store. Reads the store only, so it runs off the main thread.
    static std::vector<std::shared_ptr<MsgListItem>> conversationsArray(sys::IMClient& client);

    // The other user of a conversation as its newest messages (newest first) name them
    // ({"uid", "nickname", "avatar"}), believed only when the entry's user is the
    // conversation's own account: the newest message whose entry passes counts. The system
    // account's conversation always names the system user. Empty when no message names the
    // account.
    static sys::Dictionary verifiedOtherUser(const std::string& chatter,
                                             const std::vector<sys::IMMessagePtr>& newestFirst,
                                             const std::string& currentUserID);
};
