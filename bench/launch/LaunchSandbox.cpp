// Writes, into the sandbox of DRAPOLIX_HOME, what a previous run leaves for a signed-in man: his
// user file and stored chat messages with one goddess (20, or the count given). The whole-launch
// measurement starts the app on it; the memory measurement opens that chat.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/LianxuPushManger.h"
#include "platform/foundation/Paths.h"
#include "platform/kits/im/IMMessage.h"
#include "platform/kits/im/IMStore.h"

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20;
    if (count <= 0) {
        std::fprintf(stderr, "usage: drapolix_launch_sandbox [MESSAGES]\n");
        return 2;
    }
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
    for (int i = 0; i < count; ++i) {
        const bool mine = i % 2 == 0;
        sys::IMMessage message(
            "m" + std::to_string(i), mine ? goddess : account,
            {sys::IMMessageBody::textBody("第" + std::to_string(i) + "条：这件外套配什么裤子？")});
        message.setFrom(mine ? account : goddess);
        // Who is who, as the client writes it into every message: the list names the goddess
        // and opens her chat from it.
        const sys::Value man42 = sys::Value::dictionary({{"uid", "42"}, {"nickname", "阿明"}});
        const sys::Value her = sys::Value::dictionary({{"uid", "2001"}, {"nickname", "小美"}});
        message.setExt(sys::Value::dictionary(
            {{"sender", mine ? man42 : her}, {"target", mine ? her : man42}}));
        message.setConversationChatter(goddess);
        message.setTimestamp(1765700000000 + i * 60000);
        message.setIsRead(true);
        message.setDeliveryState(sys::IMMessageStatus::Delivered);
        if (store->addMessage(message) != sys::IMStore::Insert::Added) {
            std::fprintf(stderr, "launch sandbox: message %d not stored\n", i);
            return 1;
        }
    }
    std::printf("launch sandbox: a signed-in man with %d stored messages\n", count);
    // Where the bare chat window finds the same page.
    std::printf("store %s chatter %s\n",
                (sys::Paths::library() / "IMStore" / account / sys::IMStore::kDatabaseName).c_str(),
                goddess.c_str());
    return 0;
}
