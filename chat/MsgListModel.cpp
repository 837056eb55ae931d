#include "chat/MsgListModel.h"

#include <algorithm>

#include "account/UserCenter.h"
#include "chat/LianxuPushManger.h"
#include "chat/MessageExt.h"
#include "chat/MsgListCell.h"
#include "chat/SystemChatUserID.h"
#include "platform/kits/im/IMClient.h"
#include "platform/uikit/ClassRegistry.h"
#include "ui/GlobalConfig.h"
#include "ui/NSDate_Category.h"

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
    const std::string self = UserCenter::currentUserID();
    for (auto& summary : client.loadConversationSummaries(kMessagesSearchedForPeer)) {
        if (summary.recent.empty()) continue;
        const sys::IMMessagePtr& latest = summary.recent.front();
        const std::string& chatter = summary.conversation->chatter();
        auto row = std::make_shared<MsgListItem>();
        row->time = latest->timestamp();
        row->type =
            chatter == LianxuPushManger::systemChatID() ? MsgListItem::kSystem : MsgListItem::kChat;
        row->info = MsgListCell::subTitleMessageByConversation(latest);
        row->num = summary.unread;
        row->format_time = formattedTimeFromTimeInterval(latest->timestamp());
        // The other user comes from the conversation's own account, never from an extension
        // entry that another user could have written.
        const sys::Dictionary other = verifiedOtherUser(chatter, summary.recent, self);
        row->avatar = GlobalConfig::convertToString(other.get(MessageExt::kAvatar));
        row->nickname = GlobalConfig::convertToString(other.get(MessageExt::kNickname));
        row->uid = GlobalConfig::convertToString(other.get(MessageExt::kUid));
        row->conversation = std::move(summary.conversation);
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a->time > b->time; });
    return rows;
}

sys::Dictionary MsgListModel::verifiedOtherUser(const std::string& chatter,
                                                const std::vector<sys::IMMessagePtr>& newestFirst,
                                                const std::string& currentUserID) {
    const bool system = chatter == LianxuPushManger::systemChatID();
    for (const sys::IMMessagePtr& message : newestFirst) {
        sys::Dictionary user =
            MessageExt::otherUser(MessageExt::trustedExt(*message), currentUserID);
        if (namesChatter(user, chatter)) return user;
        if (system) {
            user.set(MessageExt::kUid, sys::Value(std::string(SystemChatUserID)));
            return user;
        }
    }
    if (!system) return {};
    return sys::Dictionary{{MessageExt::kUid, sys::Value(std::string(SystemChatUserID))}};
}
