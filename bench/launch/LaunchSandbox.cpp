// Writes, into the sandbox of DRAPOLIX_HOME, what a previous run leaves for a signed-in man: his
// user file and 20 stored chat messages. The whole-launch measurement starts the app on it.
#include <cstdio>
#include <memory>
#include <string>

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/LianxuPushManger.h"
#include "platform/foundation/Paths.h"
#include "platform/kits/im/IMMessage.h"
#include "platform/kits/im/IMStore.h"

int main() {
    auto man = std::make_shared<UserInfo>();
    man->setUserID("42");
    man->setAccessToken("token-42");
    man->setGender(1);
    UserCenter::sharedInstance().saveCurrentUser(man);

    const std::string account = LianxuPushManger::chatIDForUserID("42");
    const std::string goddess = LianxuPushManger::chatIDForUserID("2001");
    // The client keeps an account's messages under its name (a plain hex name stays as it is).
    const auto store = std::make_shared<sys::IMStore>(sys::Paths::library() / "IMStore" / account);
    if (store->openError()) {
        std::fprintf(stderr, "launch sandbox: no message store\n");
        return 1;
    }
    for (int i = 0; i < 20; ++i) {
        const bool mine = i % 2 == 0;
        sys::IMMessage message(
            "m" + std::to_string(i), mine ? goddess : account,
            {sys::IMMessageBody::textBody("第" + std::to_string(i) + "条：这件外套配什么裤子？")});
        message.setFrom(mine ? account : goddess);
        message.setConversationChatter(goddess);
        message.setTimestamp(1765700000000 + i * 60000);
        message.setIsRead(true);
        message.setDeliveryState(sys::IMMessageStatus::Delivered);
        if (!store->addMessage(message)) {
            std::fprintf(stderr, "launch sandbox: message %d not stored\n", i);
            return 1;
        }
    }
    std::puts("launch sandbox: a signed-in man with 20 stored messages");
    return 0;
}
