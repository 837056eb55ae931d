#include "tools/demoservice/DemoGoddesses.h"

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/kits/im/IMClient.h"
#include "testing/FakeService.h"
#include "testing/ProsodyServer.h"
#include "testing/SandboxTest.h"
#include "tools/demoservice/DemoService.h"

namespace demoservice {
namespace {

constexpr double kWait = 30;

struct Heard : sys::IMChatDelegate {
    std::vector<sys::IMMessagePtr> received;
    void didReceiveMessage(const sys::IMMessagePtr& m) override { received.push_back(m); }
};

IMAccount person(std::int64_t uid, std::int64_t sex, std::string nickname) {
    IMAccount account;
    account.uid = uid;
    account.sex = sex;
    account.nickname = std::move(nickname);
    account.avatar = "pic/avatar/" + std::to_string(uid) + ".png";
    account.name = IMAccounts::nameFor(std::to_string(uid));
    account.password = IMAccounts::passwordFor(account.name, "salt");
    return account;
}

class DemoGoddessesTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ASSERT_TRUE(server.isRunning());
        for (const IMAccount& p : people) ASSERT_TRUE(server.addAccount(p.name, p.password));
        // Where the man's voice clip goes; the goddess only reads its type.
        files.reply("POST", "/im/files",
                    R"({"errCode":200,"data":{"url":")" + files.baseUrl() + R"(/im/files/1"}})");
    }

    sys::XmppTransport::Settings im() const {
        sys::XmppTransport::Settings settings;
        settings.port = server.port();
        settings.domain = server.domain();
        settings.fileHost = files.baseUrl();
        return settings;
    }

    bool logIn(sys::IMClient& client, const IMAccount& account) {
        bool loggedIn = false;
        client.asyncLogin(account.name, account.password,
                          [&](const sys::Value&, std::optional<sys::Error> e) { loggedIn = !e; });
        return loop().runUntil([&] { return loggedIn; }, kWait);
    }

    void say(sys::IMClient& client, const std::string& to, sys::IMMessageBody body) {
        client.sendMessage(std::make_shared<sys::IMMessage>(to, std::vector{std::move(body)}));
    }

    testing::ProsodyServer server;
    testing::FakeService files;
    const std::vector<IMAccount> people = {person(1001, 1, "林默"), person(2001, 0, "苏小暖"),
                                           person(2002, 0, "夏晴")};
};

TEST_F(DemoGoddessesTest, AGoddessGreetsAManAnswersHisVoiceAndPicksSeededGoods) {
    sys::Log::Capture log;
    const std::vector<std::string> goods =
        DemoGoddesses::seededGoods(DemoService::defaultSeedFolder());
    ASSERT_GE(goods.size(), 4u);
    DemoGoddesses goddesses({im(), "http://127.0.0.1:8080", goods}, people);
    ASSERT_TRUE(loop().runUntil([&] { return goddesses.online() == 2; }, kWait));

    const IMAccount& man = people[0];
    const IMAccount& goddess = people[1];
    sys::IMClient client(std::make_unique<sys::XmppTransport>(im()));
    auto heard = std::make_shared<Heard>();
    client.addDelegate(heard);
    ASSERT_TRUE(logIn(client, man));

    say(client, goddess.name, sys::IMMessageBody::textBody("你好"));
    ASSERT_TRUE(loop().runUntil([&] { return heard->received.size() == 1; }, kWait));
    const sys::IMMessagePtr greeting = heard->received[0];
    EXPECT_EQ(greeting->from(), goddess.name);
    EXPECT_EQ(greeting->firstBody()->text, DemoGoddesses::greetingOf("苏小暖"));
    EXPECT_EQ(greeting->ext()["sender"]["uid"].asString(), "2001") << "her own user id";
    EXPECT_EQ(greeting->ext()["sender"]["avatar"].asString(),
              "http://127.0.0.1:8080/pic/avatar/2001.png");
    EXPECT_EQ(greeting->ext()["target"]["uid"].asString(), "1001");

    say(client, goddess.name, sys::IMMessageBody::voiceDataBody({1, 2, 3}, "v.amr", 3));
    ASSERT_TRUE(loop().runUntil([&] { return heard->received.size() == 2; }, kWait));
    EXPECT_EQ(heard->received[1]->firstBody()->text, DemoGoddesses::kVoiceReply);

    // Each text after the greeting gets the next few seeded goods, as the chat's goods picks.
    say(client, goddess.name, sys::IMMessageBody::textBody("想要通勤的"));
    say(client, goddess.name, sys::IMMessageBody::textBody("再来几件"));
    ASSERT_TRUE(loop().runUntil([&] { return heard->received.size() == 4; }, kWait));
    const std::string firstPick = goods[0] + "," + goods[1] + "," + goods[2];
    const std::string secondPick =
        goods[3] + "," + goods[4 % goods.size()] + "," + goods[5 % goods.size()];
    for (const auto& [index, ids] : {std::pair{2, firstPick}, std::pair{3, secondPick}}) {
        const sys::IMMessagePtr pick = heard->received[index];
        EXPECT_EQ(pick->firstBody()->text, DemoGoddesses::pickTextOf(3));
        EXPECT_EQ(pick->ext()["action"].asString(), "4");
        EXPECT_EQ(pick->ext()["goods"].asString(), ids);
        EXPECT_EQ(pick->ext()["sender"]["uid"].asString(), "2001");
        EXPECT_EQ(pick->ext()["target"]["uid"].asString(), "1001");
    }
    // The server confirms her messages in order, the pick after the greeting.
    EXPECT_TRUE(loop().runUntil(
        [&] { return log.contains("IM: goddess 苏小暖 sent a goods pick to 林默"); }, kWait));
    EXPECT_TRUE(log.contains("IM: goddess 苏小暖 sent a greeting to 林默"));
}

TEST_F(DemoGoddessesTest, WithoutSeededGoodsAGoddessAnswersInWords) {
    DemoGoddesses goddesses({im(), "http://127.0.0.1:8080", {}}, people);
    ASSERT_TRUE(loop().runUntil([&] { return goddesses.online() == 2; }, kWait));
    sys::IMClient client(std::make_unique<sys::XmppTransport>(im()));
    auto heard = std::make_shared<Heard>();
    client.addDelegate(heard);
    ASSERT_TRUE(logIn(client, people[0]));
    say(client, people[2].name, sys::IMMessageBody::textBody("你好"));
    say(client, people[2].name, sys::IMMessageBody::textBody("想要通勤的"));
    ASSERT_TRUE(loop().runUntil([&] { return heard->received.size() == 2; }, kWait));
    EXPECT_EQ(heard->received[1]->firstBody()->text, DemoGoddesses::kTextReply);
    EXPECT_FALSE(heard->received[1]->ext().asDictionary()->contains("action"));
}

TEST(DemoGoddessesSeedTest, AMissingGoodsFileIsAnError) {
    EXPECT_THROW(DemoGoddesses::seededGoods("/nonexistent-seed-folder"), std::runtime_error);
}

}  // namespace
}  // namespace demoservice
