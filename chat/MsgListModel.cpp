#include "chat/MsgListModel.h"

#include <algorithm>

#include "chat/LianxuPushManger.h"
#include "chat/MessageExt.h"
#include "chat/SystemChatUserID.h"
#include "platform/kits/im/IMClient.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(MsgListModel, TNListModel);

namespace {

// How far back the list looks for a message that names the other user truthfully.
constexpr std::size_t kMessagesSearchedForPeer = 20;

bool namesChatter(const sys::Dictionary& user, const std::string& chatter) {
    const sys::Value& uid = user.get(MessageExt::kUid);
    return uid.isString() && !uid.asString().empty() &&
           LianxuPushManger::chatIDForUserID(uid.asString()) == chatter;
}

}  // namespace

std::vector<std::shared_ptr<MsgListItem>> MsgListModel::conversationsArray(sys::IMClient& client) {
    std::vector<std::shared_ptr<MsgListItem>> rows;
    for (const auto& conversation : client.loadAllConversationsFromDatabase(true)) {
        const auto latest = conversation->latestMessage();
        if (!latest) continue;
        auto row = std::make_shared<MsgListItem>();
        row->time = latest->timestamp();
        row->type = MsgListItem::kChat;
        row->conversation = conversation;
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a->time > b->time; });
    return rows;
}

sys::Dictionary MsgListModel::verifiedOtherUser(const sys::IMConversation& conversation,
                                                const std::string& currentUserID) {
    const std::string& chatter = conversation.chatter();
    const bool system = chatter == LianxuPushManger::systemChatID();
    auto messages = conversation.loadNumbersOfMessages(kMessagesSearchedForPeer,
                                                       std::numeric_limits<std::int64_t>::max());
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        sys::Dictionary user = MessageExt::otherUser(MessageExt::trustedExt(**it), currentUserID);
        if (namesChatter(user, chatter)) return user;
        if (system) {
            user.set(MessageExt::kUid, sys::Value(std::string(SystemChatUserID)));
            return user;
        }
    }
    if (!system) return {};
    return sys::Dictionary{{MessageExt::kUid, sys::Value(std::string(SystemChatUserID))}};
}
