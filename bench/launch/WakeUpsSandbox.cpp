// Writes, into the sandbox of DRAPOLIX_HOME, what an earlier run leaves for a man signed in to
// the demo service (DRAPOLIX_API_HOST): his session with its IM password from a real phone
// sign-in (the code read from the service's log), the day's and the first start's pop-ups
// already shown and answered, and stored chat messages with a seeded goddess, whose
// conversation then heads his messages list.
// The wake-ups at rest measurement starts the app on it and opens that chat.
//
//   drapolix_wakeups_sandbox SERVICE_LOG MOBILE GODDESS_UID MESSAGES
//
// Prints "signed-in <uid> account <his chat id> chatter <goddess's chat id>" and exits 0; on a
// failure says what failed and exits 1.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/LianxuPushManger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/im/IMMessage.h"
#include "platform/kits/im/IMStore.h"
#include "shell/HttpRequestEngine.h"
#include "shell/SystemManager.h"
#include "shell/TNDataWrapper.h"
#include "shell/XAuthSign.h"
#include "shell/drapolixAppDelegate.h"
#include "testing/AnsweredRequest.h"
#include "ui/GlobalConfig.h"

namespace {

int fail(const std::string& what) {
    std::fprintf(stderr, "wakeups sandbox: %s\n", what.c_str());
    return 1;
}

using testing::answered;

// The code the service logged for the number, as a person reads it there (10 s at most).
std::optional<std::string> loggedCode(const std::string& log, const std::string& mobile) {
    const std::string mark = "code for " + mobile + ": ";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ifstream in(log);
        std::string line;
        std::optional<std::string> code;
        while (std::getline(in, line)) {
            const auto at = line.find(mark);
            if (at != std::string::npos) code = line.substr(at + mark.size(), 6);
        }
        if (code) return code;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || std::atoi(argv[4]) <= 0) {
        std::fprintf(stderr,
                     "usage: drapolix_wakeups_sandbox SERVICE_LOG MOBILE GODDESS_UID MESSAGES\n");
        return 2;
    }
    const std::string log = argv[1], mobile = argv[2], goddessUid = argv[3];
    const int count = std::atoi(argv[4]);

    sys::Dictionary number{{"mobile", mobile}};
    XAuthSign::encryptionWithValueParams(number);
    if (!answered("api/user/code", sys::Value(std::make_shared<sys::Dictionary>(number))))
        return fail("no answer to the code request");
    const auto code = loggedCode(log, mobile);
    if (!code) return fail("no code for " + mobile + " in " + log);
    const auto login = answered("api/user/mobile_login",
                                sys::Value::dictionary({{"code", *code}, {"mobile", mobile}}));
    if (!login) return fail("the sign-in was not answered");
    UserCenter::sharedInstance().finishLogin(TNDataWrapper::dataWrapperWithObject(*login), nullptr);
    const auto man = UserCenter::sharedInstance().currentUserInfo();
    if (!UserCenter::hasLogin() || !man || man->imPassword().empty())
        return fail("the sign-in gave no session with an IM password");

    // The day's first start came earlier: its points and promotion, which pop up over the home,
    // were shown then.
    if (!answered(SystemManager::kAppStatePath,
                  sys::Value::dictionary({{"token", man->accessToken()}, {"type", "online"}}),
                  HttpRequestEngine::kGet))
        return fail("the app's state was not taken");
    // Answered on an earlier start: the invitation to notifications and the home's tip.
    GlobalConfig::saveUserDefaultWithDictionary(
        sys::Dictionary{{kFirstPushKey, true},
                        {"introHomeOfMensVC", true},
                        {"introHomeOfMensVCuid" + man->userID(), true}});

    const std::string account = LianxuPushManger::chatIDForUserID(man->userID());
    const std::string goddess = LianxuPushManger::chatIDForUserID(goddessUid);
    // The client keeps an account's messages under its name (a plain hex name stays as it is).
    const auto store = std::make_shared<sys::IMStore>(sys::Paths::library() / "IMStore" / account);
    if (store->openError()) return fail("no message store");
    const sys::Value him =
        sys::Value::dictionary({{"uid", man->userID()}, {"nickname", man->nickName()}});
    const sys::Value her = sys::Value::dictionary({{"uid", goddessUid}, {"nickname", "女神"}});
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    for (int i = 0; i < count; ++i) {
        const bool mine = i % 2 == 0;
        sys::IMMessage message(
            "rest-" + std::to_string(i), mine ? goddess : account,
            {sys::IMMessageBody::textBody("第" + std::to_string(i) + "条：这件外套配什么裤子？")});
        message.setFrom(mine ? account : goddess);
        message.setExt(
            sys::Value::dictionary({{"sender", mine ? him : her}, {"target", mine ? her : him}}));
        message.setConversationChatter(goddess);
        message.setTimestamp(now - (count - i) * 60000);
        message.setIsRead(true);
        message.setDeliveryState(sys::IMMessageStatus::Delivered);
        if (store->addMessage(message) != sys::IMStore::Insert::Added)
            return fail("message " + std::to_string(i) + " not stored");
    }
    std::printf("signed-in %s account %s chatter %s\n", man->userID().c_str(), account.c_str(),
                goddess.c_str());
    return 0;
}
