// The other phone of the IM tests: a separate process with its own IM client over XMPP. It
// logs in, prints "ready" and then, by its --mode:
//   echo (the default): for every message it receives (attachments downloaded) prints one JSON
//     line of what arrived, then sends the same content back to the sender with the extension
//     plus "echo": the original's id;
//   receive: prints {"got": id} for every message it received (and stored);
//   send: sends --count texts to --to at once and prints {"sent": id} for every one the server
//     confirmed; then, and right after the login, {"settled": true} whenever no message of its
//     store waits for the server any more (the client resends what an earlier run left).
// It ends when its standard input closes.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/foundation/Digest.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/IMStore.h"
#include "platform/kits/im/XmppTransport.h"

namespace {

void say(const sys::Value& line) {
    std::printf("%s\n", sys::Json::encode(line).c_str());
    std::fflush(stdout);
}

class Echo final : public sys::IMChatDelegate {
public:
    explicit Echo(sys::IMClient& client) : client_(client) {}

    void didReceiveMessage(const sys::IMMessagePtr& message) override { take(message); }
    void didReceiveOfflineMessages(const std::vector<sys::IMMessagePtr>& messages) override {
        for (const auto& message : messages) take(message);
    }

private:
    void take(const sys::IMMessagePtr& message) {
        const auto body = message->firstBody();
        if (!body || !body->hasAttachment()) {
            answer(message, std::nullopt);
            return;
        }
        client_.asyncFetchMessageAttachments(
            message, sys::unbound([this](sys::IMMessagePtr m, std::optional<sys::Error> error) {
                answer(m, error ? std::optional<std::string>(error->domain) : std::nullopt);
            }));
    }

    void answer(const sys::IMMessagePtr& message, std::optional<std::string> error) {
        sys::Array reported;
        std::vector<sys::IMMessageBody> echoed;
        for (const sys::IMMessageBody& body : message->bodies()) {
            const sys::Data bytes = body.hasAttachment()
                                        ? sys::readFile(body.localPath).value_or(sys::Data{})
                                        : sys::Data{};
            reported.push_back(sys::Value::dictionary(
                {{"type", static_cast<std::int64_t>(body.type)},
                 {"text", body.text},
                 {"md5", bytes.empty() ? std::string() : sys::Digest::md5Hex(bytes)},
                 {"width", body.size.width},
                 {"height", body.size.height},
                 {"duration", body.duration}}));
            switch (body.type) {
                case sys::IMBodyType::Text:
                    echoed.push_back(sys::IMMessageBody::textBody(body.text));
                    break;
                case sys::IMBodyType::Image:
                    echoed.push_back(
                        sys::IMMessageBody::imageBody(sys::Image::decode(bytes), body.displayName));
                    break;
                case sys::IMBodyType::Voice:
                    echoed.push_back(
                        sys::IMMessageBody::voiceDataBody(bytes, body.displayName, body.duration));
                    break;
                default:
                    break;
            }
        }
        sys::Value report = sys::Value::dictionary({{"id", message->messageId()},
                                                    {"from", message->from()},
                                                    {"ext", message->ext()},
                                                    {"bodies", sys::Value(std::move(reported))}});
        if (error) report.asDictionary()->set("error", *error);
        say(report);

        sys::Dictionary ext;
        if (const auto received = message->ext().asDictionary()) {
            for (const auto& [key, value] : *received) ext.append(key, value);
        }
        ext.set("echo", message->messageId());
        auto reply = std::make_shared<sys::IMMessage>(message->from(), std::move(echoed));
        reply->setExt(sys::Value(std::move(ext)));
        client_.sendMessage(reply);
    }

    sys::IMClient& client_;
};

// Receives and reports what it stored; or sends and reports what the server confirmed.
class Counter final : public sys::IMChatDelegate {
public:
    explicit Counter(std::filesystem::path storeFolder) : storeFolder_(std::move(storeFolder)) {}

    void didReceiveMessage(const sys::IMMessagePtr& message) override {
        say(sys::Value::dictionary({{"got", message->messageId()}}));
    }
    void didReceiveOfflineMessages(const std::vector<sys::IMMessagePtr>& messages) override {
        for (const auto& message : messages) didReceiveMessage(message);
    }
    void didSendMessage(const sys::IMMessagePtr& message,
                        const std::optional<sys::Error>& error) override {
        if (error) {
            say(sys::Value::dictionary(
                {{"failed", message->messageId()}, {"error", error->domain}}));
            return;
        }
        say(sys::Value::dictionary({{"sent", message->messageId()}}));
        reportIfSettled();
    }

    void reportIfSettled() const {
        // A second connection to the store: what the client keeps, not what it remembers.
        const sys::IMStore store(storeFolder_);
        if (store.deliveringMessages().empty()) say(sys::Value::dictionary({{"settled", true}}));
    }

private:
    std::filesystem::path storeFolder_;
};

std::map<std::string, std::string> options(int argc, char** argv) {
    std::map<std::string, std::string> values;
    for (int i = 1; i + 1 < argc; i += 2) values[argv[i]] = argv[i + 1];
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    auto option = options(argc, argv);
    for (const char* required :
         {"--port", "--domain", "--file-host", "--account", "--password", "--home"}) {
        if (!option.count(required)) {
            std::fprintf(stderr,
                         "usage: im_test_peer --port N --domain D --file-host URL --account A "
                         "--password P --home DIR\n");
            return 2;
        }
    }
    sys::Paths::setRootForTesting(option["--home"]);
    sys::XmppTransport::Settings settings;
    settings.port = std::stoi(option["--port"]);
    settings.domain = option["--domain"];
    settings.fileHost = option["--file-host"];
    sys::IMClient client(std::make_unique<sys::XmppTransport>(settings));
    const std::string mode = option.count("--mode") ? option["--mode"] : "echo";
    auto echo = std::make_shared<Echo>(client);
    auto counter =
        std::make_shared<Counter>(sys::Paths::library() / "IMStore" / option["--account"]);
    if (mode == "echo") {
        client.addDelegate(echo);
    } else {
        client.addDelegate(counter);
    }

    std::thread watch([] {
        char buffer[256];
        while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
        sys::RunLoop::main().post(sys::unbound([] { sys::RunLoop::main().stop(); }));
    });
    int status = 0;
    client.asyncLogin(
        option["--account"], option["--password"],
        sys::unbound([&](const sys::Value&, std::optional<sys::Error> error) {
            if (error) {
                say(sys::Value::dictionary({{"error", error->domain}}));
                status = 1;
                sys::RunLoop::main().stop();
                return;
            }
            say(sys::Value::dictionary({{"ready", true}}));
            if (mode != "send") return;
            counter->reportIfSettled();
            const int count = std::stoi(option["--count"]);
            for (int i = 0; i < count; ++i) {
                client.sendMessage(std::make_shared<sys::IMMessage>(
                    option["--to"],
                    std::vector{sys::IMMessageBody::textBody("n" + std::to_string(i))}));
            }
        }));
    sys::RunLoop::main().run();
    client.logoff(false);
    if (status != 0) {
        watch.detach();
        return status;
    }
    watch.join();
    return 0;
}
