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
//   journey_second_phone --home DIR --mobile M --code C --voice-to UID --nickname NAME
//                        --seconds S
//     signs in with the code, logs in to the IM server, uploads a clip of S seconds (a tone) to
//     the service's file host and prints {"uploaded": url}; once its input ends, sends UID the
//     voice message with that link, as a chat sends a clip it has uploaded, and prints
//     {"sent": id} once the server has taken it. What happens to the service in between (it may
//     be stopped) is the caller's.
//   journey_second_phone --home DIR --mobile M --code C --text-to UID --nickname NAME
//                        --message TEXT
//     signs in with the code, logs in to the IM server and sends UID the text TEXT, as his chat
//     does; prints {"sent": id} once the server has taken it.
// It exits 0 on success; on a failure it prints {"error": what} and exits 1.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "account/UserInfo.h"
#include "chat/ChatSendHelper.h"
#include "chat/LianxuPushManger.h"
#include "chat/MessageExt.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMChatDelegate.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/IMFileHost.h"
#include "platform/kits/im/XmppTransport.h"
#include "platform/media/AmrCodec.h"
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

// The phone signed in with a code and logged in to the IM server.
struct SignedIn {
    std::shared_ptr<UserInfo> user;
    std::unique_ptr<sys::IMClient> im;
    std::shared_ptr<Sent> sent = std::make_shared<Sent>();

    std::string account() const { return LianxuPushManger::chatIDForUserID(user->userID()); }
    // The chat extension of a message to `to`, called `nickname`.
    sys::Dictionary extTo(const std::string& to, const std::string& nickname) const {
        return {{MessageExt::kSender, user->extForMsg()},
                {MessageExt::kTarget,
                 sys::Dictionary{{MessageExt::kUid, to}, {MessageExt::kNickname, nickname}}}};
    }
    // Waits until the server has taken the message sent last; 0, or a failure said.
    int reportSent() {
        sys::RunLoop::main().runUntil([&] { return sent->done; }, 30);
        im->logoff(false);
        if (!sent->done) return fail("the server never took the message");
        if (sent->outcome) return fail("the message failed: " + *sent->outcome);
        say(sys::Value::dictionary({{"sent", sent->id}}));
        return 0;
    }
};

// Signs in with the option's code and logs in to the IM server; none when either failed (said).
std::optional<SignedIn> signIn(std::map<std::string, std::string>& option) {
    const auto reply = answered(
        "api/user/mobile_login",
        sys::Value::dictionary({{"code", option["--code"]}, {"mobile", option["--mobile"]}}));
    if (!reply) {
        fail("the sign-in was not answered");
        return std::nullopt;
    }
    SignedIn phone;
    phone.user = std::make_shared<UserInfo>();
    phone.user->parseData(TNDataWrapper::dataWrapperWithObject((*reply)["data"]));
    if (phone.user->userID().empty()) {
        fail("the sign-in was refused");
        return std::nullopt;
    }
    phone.im = std::make_unique<sys::IMClient>(
        std::make_unique<sys::XmppTransport>(sys::XmppTransport::settingsFromConfig()));
    phone.im->addDelegate(phone.sent);
    std::optional<bool> loggedIn;
    phone.im->asyncLogin(phone.account(), phone.user->imPassword(),
                         sys::unbound([&](const sys::Value& info, std::optional<sys::Error>) {
                             loggedIn = info.isDictionary();
                         }));
    sys::RunLoop::main().runUntil([&] { return loggedIn.has_value(); }, 30);
    if (!loggedIn.value_or(false)) {
        fail("the IM login failed");
        return std::nullopt;
    }
    return phone;
}

int sendRedPacket(std::map<std::string, std::string>& option) {
    auto phone = signIn(option);
    if (!phone) return 1;
    const std::string to = option["--red-packet-to"];
    sys::Dictionary ext = phone->extTo(to, option["--nickname"]);
    ext.set(MessageExt::kAction, "7");
    ext.set(MessageExt::kOrderId, option["--order"]);
    ext.set(MessageExt::kMsg, option["--message"]);
    ChatSendHelper::sendTextMessageWithString("【红包】", LianxuPushManger::chatIDForUserID(to),
                                              false, false, sys::Value(ext), *phone->im);
    return phone->reportSent();
}

int sendText(std::map<std::string, std::string>& option) {
    auto phone = signIn(option);
    if (!phone) return 1;
    const std::string to = option["--text-to"];
    ChatSendHelper::sendTextMessageWithString(
        option["--message"], LianxuPushManger::chatIDForUserID(to), false, false,
        sys::Value(phone->extTo(to, option["--nickname"])), *phone->im);
    return phone->reportSent();
}

// `seconds` of a steady tone, as a clip travels.
sys::Data toneClip(int seconds) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds) *
                                      sys::AmrCodec::kSampleRate);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double phase =
            2 * std::numbers::pi * 440 * static_cast<double>(i) / sys::AmrCodec::kSampleRate;
        samples[i] = static_cast<std::int16_t>(8000 * std::sin(phase));
    }
    return sys::AmrCodec::encode(samples);
}

int sendVoice(std::map<std::string, std::string>& option) {
    const int seconds = std::atoi(option["--seconds"].c_str());
    if (seconds <= 0) return fail("--seconds wants a whole number of seconds");
    auto phone = signIn(option);
    if (!phone) return 1;
    const sys::Data clip = toneClip(seconds);
    sys::IMFileHost files(sys::XmppTransport::settingsFromConfig().fileHost);
    std::optional<std::string> link;
    bool uploaded = false;
    files.upload(clip, {phone->account(), phone->user->imPassword()},
                 [&](std::string url, std::optional<sys::Error> error) {
                     if (!error) link = std::move(url);
                     uploaded = true;
                 });
    sys::RunLoop::main().runUntil([&] { return uploaded; }, 30);
    if (!link) return fail("the clip was not uploaded");
    say(sys::Value::dictionary({{"uploaded", *link}}));

    for (std::string line; std::getline(std::cin, line);) {
    }
    sys::IMMessageBody voice;
    voice.type = sys::IMBodyType::Voice;
    voice.displayName = "voice.amr";
    voice.remotePath = *link;
    voice.fileLength = static_cast<std::int64_t>(clip.size());
    voice.duration = seconds;
    const std::string to = option["--voice-to"];
    ChatSendHelper::sendVoice(voice, LianxuPushManger::chatIDForUserID(to), false, false,
                              sys::Value(phone->extTo(to, option["--nickname"])), *phone->im);
    return phone->reportSent();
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
                     "--red-packet-to UID --nickname NAME --order ORDER --message TEXT | --code C "
                     "--voice-to UID --nickname NAME --seconds S | --code C --text-to UID "
                     "--nickname NAME --message TEXT)\n");
        return 2;
    }
    sys::Paths::setRootForTesting(option["--home"]);
    if (option.count("--ask-code")) return askForCode(option["--mobile"]);
    if (option.count("--voice-to")) {
        for (const char* required : {"--code", "--nickname", "--seconds"}) {
            if (!option.count(required)) return fail(std::string("missing ") + required);
        }
        return sendVoice(option);
    }
    if (option.count("--text-to")) {
        for (const char* required : {"--code", "--nickname", "--message"}) {
            if (!option.count(required)) return fail(std::string("missing ") + required);
        }
        return sendText(option);
    }
    for (const char* required : {"--code", "--red-packet-to", "--nickname", "--order"}) {
        if (!option.count(required)) return fail(std::string("missing ") + required);
    }
    return sendRedPacket(option);
}
