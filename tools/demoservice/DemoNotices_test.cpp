/*
 * Checks against a real Prosody server that a seeded person receives the service's notices and
 * that a second start sends nothing. The fixture writes the man's and the system account's
 * passwords into the server's data folder, and both sides then connect with the same transport
 * settings. The marker file and the callback counter outlive the first sender, so the second one
 * meets the state the first left behind.
 */
#include "tools/demoservice/DemoNotices.h"

#include <gtest/gtest.h>

#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMClient.h"
#include "testing/ProsodyServer.h"
#include "testing/SandboxTest.h"

namespace demoservice {
namespace {

constexpr double kNoticeWait = 30;

struct NoticeInbox : sys::IMChatDelegate {
    std::vector<sys::IMMessagePtr> received;
    void didReceiveMessage(const sys::IMMessagePtr& m) override { received.push_back(m); }
};

class DemoNoticesTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ASSERT_TRUE(server.isRunning());
        man.uid = 1001;
        man.sex = 1;
        man.name = IMAccounts::nameFor(man.uid);
        man.password = IMAccounts::newPassword();
        system.uid = IMAccounts::kSystemUid;
        system.nickname = "系统通知";
        system.name = IMAccounts::nameFor(system.uid);
        system.password = IMAccounts::newPassword();
        // Both accounts have to exist on the server before the test starts: the man logs in
        // himself, and the notices are sent as the system account.
        const IMAccountFiles accounts(server.dataFolder(), server.domain());
        accounts.write(man.name, man.password);
        accounts.write(system.name, system.password);
    }
    sys::XmppTransport::Settings im() const {
        sys::XmppTransport::Settings settings;
        settings.port = server.port();
        settings.domain = server.domain();
        return settings;
    }

    testing::ProsodyServer server;
    IMAccount man;
    IMAccount system;
};

TEST_F(DemoNoticesTest, EveryoneGetsTheNoticesOnce) {
    sys::IMClient client(std::make_unique<sys::XmppTransport>(im()));
    auto inbox = std::make_shared<NoticeInbox>();
    client.addDelegate(inbox);
    bool loggedIn = false;
    client.asyncLogin(
        man.name, man.password,
        sys::unbound([&](const sys::Value&, std::optional<sys::Error> e) { loggedIn = !e; }));
    ASSERT_TRUE(loop().runUntil([&] { return loggedIn; }, kNoticeWait));

    const auto marker = sys::Paths::root() / "notices_sent";
    // Declared ahead of both senders because their callbacks hold a reference to it.
    int over = 0;
    {
        DemoNotices notices({im(), "http://127.0.0.1:8080", marker, [&] { ++over; }}, {man},
                            system);
        ASSERT_TRUE(loop().runUntil([&] { return over == 1; }, kNoticeWait));
        EXPECT_TRUE(std::filesystem::exists(marker)) << "the sending is over once all went out";
    }
    // The sender being done doesn't mean the man's client has handled the messages, so arrival is
    // awaited separately. Index 1 below is the promotion, as payloads run newest last.
    ASSERT_TRUE(loop().runUntil([&] { return inbox->received.size() == 2; }, kNoticeWait));
    const sys::IMMessagePtr promotion = inbox->received[1];
    EXPECT_EQ(promotion->from(), system.name);
    EXPECT_EQ(promotion->ext()["sender"]["uid"].asString(), "666");
    // The payload travels as JSON text inside the message's ext, so it needs a decode of its own
    // before its fields can be read.
    const auto payload = sys::Json::decode(promotion->ext()["system"].asString());
    ASSERT_TRUE(payload);
    EXPECT_EQ((*payload)["data"]["link"].asString(), "http://127.0.0.1:8080/show/promo/spring");
    EXPECT_EQ((*payload)["data"]["share_title"].asString(), "春装搭配节");

    // The marker stands: nothing goes again, and the sending is over at once.
    DemoNotices again({im(), "http://127.0.0.1:8080", marker, [&] { ++over; }}, {man}, system);
    EXPECT_FALSE(again.isSending());
    loop().runUntilIdle();
    // One call from the first sender and one from `again`, which reports the end though it sent
    // nothing: 1 + 1 = 2.
    EXPECT_EQ(over, 2);
}

}  // namespace
}  // namespace demoservice
