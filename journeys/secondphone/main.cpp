// A man's own phone beside the one a journey drives: a process of its own that talks to the
// demo service and the IM server as his app does, with the app's own request signing and chat
// messages, and prints what it did as JSON lines. Its settings come from the environment
// (DRAPOLIX_API_HOST, DRAPOLIX_IM_HOST, DRAPOLIX_IM_PORT, DRAPOLIX_IM_DOMAIN), its files go
// under --home.
//
//   journey_second_phone --home DIR --mobile M --ask-code
//     asks the service to send a sign-in code to M, prints {"asked": true}; the journey reads
//     the code where a person would, in the service's log.
//   journey_second_phone --home DIR --mobile M --code C --red-packet-to UID --nickname NAME
//                        --order ORDER --message TEXT
//     signs in with the code, logs in to the IM server and sends UID the chat message of the
//     red packet ORDER he paid her, as his chat does; prints {"sent": id} once the server has
//     taken it.
// It exits 0 on success; on a failure it prints {"error": what} and exits 1.
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "account/UserInfo.h"
#include "chat/ChatSendHelper.h"
#include "chat/LianxuPushManger.h"
#include "chat/MessageExt.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/im/IMChatDelegate.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/XmppTransport.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "shell/XAuthSign.h"
#include "testing/AnsweredRequest.h"

namespace {

void say(const sys::Value& line) {
    std::printf("%s\n", sys::Json::encode(line).c_str());
    std::fflush(stdout);
}

int fail(const std::string& what) {
    say(sys::Value::dictionary({{"error", what}}));
    return 1;
}

using testing::answered;

// Reports the message once the server has taken it.
class Sent final : public sys::IMChatDelegate {
public:
    void didSendMessage(const sys::IMMessagePtr& message,
                        const std::optional<sys::Error>& error) override {
        outcome = error ? std::optional<std::string>(error->domain) : std::nullopt;
        id = message->messageId();
        done = true;
    }
    bool done = false;
    std::string id;
    std::optional<std::string> outcome;
};

int askForCode(const std::string& mobile) {
    sys::Dictionary number{{"mobile", mobile}};
    XAuthSign::encryptionWithValueParams(number);
    const auto reply =
        answered("api/user/code", sys::Value(std::make_shared<sys::Dictionary>(number)));
    if (!reply) return fail("no answer to the code request");
    say(sys::Value::dictionary({{"asked", true}}));
    return 0;
}

int sendRedPacket(std::map<std::string, std::string>& option) {
    const auto reply = answered(
        "api/user/mobile_login",
        sys::Value::dictionary({{"code", option["--code"]}, {"mobile", option["--mobile"]}}));
    if (!reply) return fail("the sign-in was not answered");
    const auto user = std::make_shared<UserInfo>();
    user->parseData(TNDataWrapper::dataWrapperWithObject((*reply)["data"]));
    if (user->userID().empty()) return fail("the sign-in was refused");

    sys::IMClient im(
        std::make_unique<sys::XmppTransport>(sys::XmppTransport::settingsFromConfig()));
    auto sent = std::make_shared<Sent>();
    im.addDelegate(sent);
    std::optional<bool> loggedIn;
    im.asyncLogin(
        LianxuPushManger::chatIDForUserID(user->userID()), user->imPassword(),
        [&](const sys::Value& info, std::optional<sys::Error>) { loggedIn = info.isDictionary(); });
    sys::RunLoop::main().runUntil([&] { return loggedIn.has_value(); }, 30);
    if (!loggedIn.value_or(false)) return fail("the IM login failed");

    const std::string to = option["--red-packet-to"];
    const sys::Dictionary ext{
        {MessageExt::kSender, user->extForMsg()},
        {MessageExt::kTarget,
         sys::Dictionary{{MessageExt::kUid, to}, {MessageExt::kNickname, option["--nickname"]}}},
        {MessageExt::kAction, "7"},
        {MessageExt::kOrderId, option["--order"]},
        {MessageExt::kMsg, option["--message"]}};
    ChatSendHelper::sendTextMessageWithString("【红包】", LianxuPushManger::chatIDForUserID(to),
                                              false, false, sys::Value(ext), im);
    sys::RunLoop::main().runUntil([&] { return sent->done; }, 30);
    im.logoff(false);
    if (!sent->done) return fail("the server never took the message");
    if (sent->outcome) return fail("the message failed: " + *sent->outcome);
    say(sys::Value::dictionary({{"sent", sent->id}}));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> option;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        option[name] = i + 1 < argc && std::string_view(argv[i + 1]).substr(0, 2) != "--"
                           ? argv[++i]
                           : std::string("yes");
    }
    if (!option.count("--home") || !option.count("--mobile")) {
        std::fprintf(stderr,
                     "usage: journey_second_phone --home DIR --mobile M (--ask-code | --code C "
                     "--red-packet-to UID --nickname NAME --order ORDER --message TEXT)\n");
        return 2;
    }
    sys::Paths::setRootForTesting(option["--home"]);
    if (option.count("--ask-code")) return askForCode(option["--mobile"]);
    for (const char* required : {"--code", "--red-packet-to", "--nickname", "--order"}) {
        if (!option.count(required)) return fail(std::string("missing ") + required);
    }
    return sendRedPacket(option);
}
