#include "tools/demoservice/DemoGoddesses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/foundation/Log.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/IMMessageBody.h"
#include "platform/uikit/Image.h"
#include "testing/FakeService.h"
#include "testing/FakeXmppServer.h"
#include "testing/ProsodyServer.h"
#include "testing/SandboxTest.h"
#include "tools/demoservice/DemoService.h"
#include "tools/demoservice/StorePool.h"

namespace demoservice {
namespace {

constexpr double kWait = 30;

struct Heard : sys::IMChatDelegate {
    std::vector<sys::IMMessagePtr> received;
    void didReceiveMessage(const sys::IMMessagePtr& m) override { received.push_back(m); }
};

// A bare XMPP session of an account: what reaches it, and its sends confirmed by the server.
struct Session : sys::IMTransport::Listener {
    explicit Session(const sys::XmppTransport::Settings& settings) : transport(settings) {
        transport.setListener(this);
    }
    ~Session() override { transport.setListener(nullptr); }
    void transportDidReceive(std::vector<sys::IMPacket> packets, bool) override {
        for (auto& packet : packets) received.push_back(std::move(packet));
    }
    void transportDidLoseConnection(const sys::Error&) override {}
    void transportDidReconnect(std::optional<sys::Error>) override {}

    sys::XmppTransport transport;
    std::vector<sys::IMPacket> received;
};

std::string textOf(const sys::IMPacket& packet) {
    const sys::ArrayPtr bodies = packet.bodies.asArray();
    return bodies && !bodies->empty() ? (*bodies)[0]["text"].asString() : std::string();
}

IMAccount person(std::int64_t uid, std::int64_t sex, std::string nickname) {
    IMAccount account;
    account.uid = uid;
    account.sex = sex;
    account.nickname = std::move(nickname);
    account.avatar = "pic/avatar/" + std::to_string(uid) + ".png";
    account.name = IMAccounts::nameFor(uid);
    account.password = IMAccounts::newPassword();
    return account;
}

sys::Value entry(const IMAccount& account) {
    return sys::Value::dictionary(
        {{"uid", std::to_string(account.uid)}, {"nickname", account.nickname}, {"avatar", ""}});
}

// A sandbox with the service's store, and the goddesses' memory in it.
class SandboxWithGoddessMemory : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        stores.emplace(sandbox() / "demo.sqlite");
        memory = std::make_shared<GoddessMemory>(*stores);
    }
    void TearDown() override {
        memory.reset();
        stores.reset();
        SandboxTest::TearDown();
    }

    std::optional<StorePool> stores;
    std::shared_ptr<GoddessMemory> memory;
};

class DemoGoddessesTest : public SandboxWithGoddessMemory {
protected:
    void SetUp() override {
        SandboxWithGoddessMemory::SetUp();
        ASSERT_TRUE(server.isRunning());
        const IMAccountFiles accounts(server.dataFolder(), server.domain());
        for (const IMAccount* p : {&seededMan, &newMan, &suXiaonuan, &xiaQing, &system}) {
            accounts.write(p->name, p->password);
        }
        // Where the man's pictures and voice clips go; the goddess only reads their type.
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

    template <class Client>
    bool logIn(Client& client, const IMAccount& account) {
        bool loggedIn = false;
        if constexpr (std::is_same_v<Client, sys::IMClient>) {
            client.asyncLogin(account.name, account.password,
                              sys::unbound([&](const sys::Value&, std::optional<sys::Error> e) {
                                  loggedIn = !e;
                              }));
        } else {
            client.transport.login(account.name, account.password,
                                   [&](std::optional<sys::Error> e) { loggedIn = !e; });
        }
        return loop().runUntil([&] { return loggedIn; }, kWait);
    }

    // A text from the man to a goddess, sent as the app sends it: with the chat's extension.
    void write(sys::IMClient& client, const IMAccount& from, const IMAccount& to,
               sys::IMMessageBody body, sys::Dictionary payload = {}) {
        auto message = std::make_shared<sys::IMMessage>(to.name, std::vector{std::move(body)});
        sys::Dictionary ext{{"sender", entry(from)}, {"target", entry(to)}};
        for (auto& [key, value] : payload) ext.set(key, value);
        message->setExt(sys::Value(std::make_shared<sys::Dictionary>(std::move(ext))));
        client.sendMessage(message);
    }

    // Sends a text from the session and returns once the server confirmed it.
    bool sendConfirmed(Session& session, const IMAccount& to, const std::string& text) {
        return sendConfirmed(session, to, "t-" + text, text);
    }

    // Sends a text under the id and returns once the server confirmed it.
    bool sendConfirmed(Session& session, const IMAccount& to, const std::string& id,
                       const std::string& text) {
        sys::IMPacket packet;
        packet.id = id;
        packet.to = to.name;
        packet.bodies = sys::Value(sys::Array{sys::IMMessageBody::textBody(text).wireRecord()});
        bool confirmed = false;
        session.transport.send(packet,
                               [&](std::optional<sys::Error> e, std::int64_t) { confirmed = !e; });
        return loop().runUntil([&] { return confirmed; }, kWait);
    }

    // Her answers so far, as texts, once her answer to a text asking for an omnibus came: she
    // answers in order, so whatever else she answered before that has come too.
    std::vector<std::string> answersUpToAnOmnibus(Session& man, const IMAccount& goddess) {
        EXPECT_TRUE(sendConfirmed(man, goddess, "last", "精选集"));
        EXPECT_TRUE(loop().runUntil(
            [&] {
                return !man.received.empty() && man.received.back().ext["action"].asString() == "6";
            },
            kWait));
        std::vector<std::string> texts;
        for (const auto& packet : man.received) texts.push_back(textOf(packet));
        return texts;
    }

    std::unique_ptr<DemoGoddesses> startGoddesses(std::vector<std::string> goods) {
        auto goddesses = std::make_unique<DemoGoddesses>(
            DemoGoddesses::Settings{im(), "http://127.0.0.1:8080", std::move(goods), memory},
            people);
        EXPECT_TRUE(loop().runUntil([&] { return goddesses->answering() == 2; }, kWait));
        return goddesses;
    }

    // The man signs in and writes to 苏小暖 while a person is signed in as her: the script
    // stands aside for that person.
    void aPersonHoldsSuXiaonuan(const DemoGoddesses& goddesses, Session& man, Session& herself) {
        ASSERT_TRUE(logIn(man, seededMan));
        ASSERT_TRUE(logIn(herself, suXiaonuan));
        ASSERT_TRUE(loop().runUntil([&] { return goddesses.answering() == 1; }, kWait));
        ASSERT_TRUE(sendConfirmed(man, suXiaonuan, "在吗"));
    }

    testing::ProsodyServer server;
    testing::FakeService files;
    const IMAccount seededMan = person(1001, 1, "林默");
    // A man who signed up after the seeding: the goddesses know him from his messages only.
    const IMAccount newMan = person(3001, 1, "新来的");
    const IMAccount suXiaonuan = person(2001, 0, "苏小暖");
    const IMAccount xiaQing = person(2002, 0, "夏晴");
    const IMAccount system = person(IMAccounts::kSystemUid, 2, "系统通知");
    const std::vector<IMAccount> people = {seededMan, suXiaonuan, xiaQing};
};

TEST_F(DemoGoddessesTest, AGoddessGreetsThenAnswersWhatArrivedInKind) {
    const std::vector<std::string> goods =
        DemoGoddesses::seededGoods(DemoService::defaultSeedFolder());
    ASSERT_GE(goods.size(), 6u);
    const auto goddesses = startGoddesses(goods);
    sys::IMClient client(std::make_unique<sys::XmppTransport>(im()));
    auto heard = std::make_shared<Heard>();
    client.addDelegate(heard);
    ASSERT_TRUE(logIn(client, newMan));

    // A first text has the greeting alone as its answer.
    write(client, newMan, suXiaonuan, sys::IMMessageBody::textBody("你好"));
    ASSERT_TRUE(loop().runUntil([&] { return heard->received.size() == 1; }, kWait));
    EXPECT_EQ(heard->received[0]->firstBody()->text, DemoGoddesses::greetingOf("苏小暖"));

    const auto picture =
        sys::Image::withPixels(sys::PixelBuffer(40, 30, sys::Color::rgb255(200, 40, 90)));
    struct Case {
        const char* what;
        sys::IMMessageBody body;
        sys::Dictionary payload;
        std::string answer;
        std::string goods;  // the picked goods ids; "" for a plain answer
    };
    const std::vector<Case> cases{
        {"text",
         sys::IMMessageBody::textBody("想要通勤的"),
         {},
         DemoGoddesses::pickTextOf(3),
         goods[0] + "," + goods[1] + "," + goods[2]},
        {"picture",
         sys::IMMessageBody::imageBody(picture, "me.jpg"),
         {},
         DemoGoddesses::kPictureReply,
         ""},
        {"voice",
         sys::IMMessageBody::voiceDataBody({1, 2, 3}, "v.amr", 3),
         {},
         DemoGoddesses::kVoiceReply,
         ""},
        {"red packet",
         sys::IMMessageBody::textBody("【红包】"),
         {{"action", "7"}, {"msg", "恭喜发财"}, {"order_id", "88"}},
         DemoGoddesses::kRedPacketReply,
         ""},
        {"emoticon text",
         sys::IMMessageBody::textBody("[微笑]"),
         {},
         DemoGoddesses::pickTextOf(3),
         goods[3] + "," + goods[4] + "," + goods[5]},
    };
    for (const Case& c : cases) {
        const std::size_t before = heard->received.size();
        write(client, newMan, suXiaonuan, c.body, c.payload);
        ASSERT_TRUE(loop().runUntil([&] { return heard->received.size() == before + 1; }, kWait))
            << c.what;
        const sys::IMMessagePtr answer = heard->received.back();
        EXPECT_EQ(answer->from(), suXiaonuan.name) << c.what;
        EXPECT_EQ(answer->firstBody()->text, c.answer) << c.what;
        EXPECT_EQ(answer->ext()["action"].asString(), c.goods.empty() ? "" : "4") << c.what;
        EXPECT_EQ(answer->ext()["goods"].asString(), c.goods) << c.what;
        EXPECT_EQ(answer->ext()["sender"]["uid"].asString(), "2001") << c.what;
        EXPECT_EQ(answer->ext()["sender"]["avatar"].asString(),
                  "http://127.0.0.1:8080/pic/avatar/2001.png");
        // He is named as his own messages name him, the server having vouched for the sender.
        EXPECT_EQ(answer->ext()["target"]["uid"].asString(), "3001") << c.what;
        EXPECT_EQ(answer->ext()["target"]["nickname"].asString(), "新来的") << c.what;
    }

    // A text asking for an omnibus is answered with the seeded one.
    const std::size_t before = heard->received.size();
    write(client, newMan, suXiaonuan, sys::IMMessageBody::textBody("有精选集推荐吗"));
    ASSERT_TRUE(loop().runUntil([&] { return heard->received.size() == before + 1; }, kWait));
    const sys::IMMessagePtr omnibus = heard->received.back();
    EXPECT_EQ(omnibus->firstBody()->text, "推荐给你一套搭配");
    EXPECT_EQ(omnibus->ext()["action"].asString(), "6");
    EXPECT_EQ(omnibus->ext()["jid"].asString(), "1");
    EXPECT_EQ(omnibus->ext()["photo"].asString(),
              "http://127.0.0.1:8080/pic/poster/omnibus_WORK.png");
}

TEST_F(DemoGoddessesTest, AFirstTextAskingForAnOmnibusGetsTheGreetingAndTheOmnibus) {
    const auto goddesses = startGoddesses({"30001"});
    sys::IMClient client(std::make_unique<sys::XmppTransport>(im()));
    auto heard = std::make_shared<Heard>();
    client.addDelegate(heard);
    ASSERT_TRUE(logIn(client, newMan));

    write(client, newMan, xiaQing, sys::IMMessageBody::textBody("精选集"));
    ASSERT_TRUE(loop().runUntil([&] { return heard->received.size() == 2; }, kWait));
    EXPECT_EQ(heard->received[0]->firstBody()->text, DemoGoddesses::greetingOf("夏晴"));
    EXPECT_EQ(heard->received[1]->firstBody()->text, "推荐给你一套搭配");
    EXPECT_EQ(heard->received[1]->ext()["action"].asString(), "6");
}

TEST_F(DemoGoddessesTest, AGoddessNeverAnswersTheNoticeAccountAndWithoutGoodsAnswersInWords) {
    sys::Log::Capture log;
    const auto goddesses = startGoddesses({});
    Session notices(im());
    ASSERT_TRUE(logIn(notices, system));
    ASSERT_TRUE(sendConfirmed(notices, xiaQing, "【通知】"));

    // A plain XMPP client without the chat's extension: the seeded man by his account.
    Session man(im());
    ASSERT_TRUE(logIn(man, seededMan));
    ASSERT_TRUE(sendConfirmed(man, xiaQing, "你好"));
    ASSERT_TRUE(sendConfirmed(man, xiaQing, "想要通勤的"));
    ASSERT_TRUE(loop().runUntil([&] { return man.received.size() == 2; }, kWait));
    EXPECT_EQ(textOf(man.received[0]), DemoGoddesses::greetingOf("夏晴"));
    EXPECT_EQ(textOf(man.received[1]), DemoGoddesses::kTextReply);
    EXPECT_EQ(man.received[1].ext["target"]["uid"].asString(), "1001");
    EXPECT_EQ(man.received[1].ext["target"]["nickname"].asString(), "林默");

    // Whatever she had sent the notice account came before her answers to the man, and before
    // the server's confirmation of this.
    ASSERT_TRUE(sendConfirmed(notices, seededMan, "【通知】"));
    EXPECT_TRUE(notices.received.empty());
    EXPECT_TRUE(log.contains("IM: goddess 夏晴 sends a greeting to 林默"));
}

TEST_F(DemoGoddessesTest, APersonSignedInAsAGoddessGetsHerMessagesAndTheScriptWaits) {
    sys::Log::Capture log;
    const auto goddesses = startGoddesses({});
    Session man(im());
    ASSERT_TRUE(logIn(man, seededMan));

    // A session of her account with the app's resource and plain presence: a person.
    auto herself = std::make_unique<Session>(im());
    ASSERT_TRUE(logIn(*herself, suXiaonuan));
    ASSERT_TRUE(loop().runUntil([&] { return goddesses->answering() == 1; }, kWait));
    EXPECT_EQ(goddesses->online(), 2u);
    ASSERT_TRUE(sendConfirmed(man, suXiaonuan, "在吗"));
    ASSERT_TRUE(loop().runUntil([&] { return herself->received.size() == 1; }, kWait));
    EXPECT_EQ(textOf(herself->received[0]), "在吗");

    // She signs out: the script answers again, and had not seen the first message (else this
    // text would get a plain answer after the greeting, before the voice answer).
    herself.reset();
    ASSERT_TRUE(loop().runUntil([&] { return goddesses->answering() == 2; }, kWait));
    ASSERT_TRUE(sendConfirmed(man, suXiaonuan, "你好"));
    sys::IMPacket voice;
    voice.id = "voice-1";
    voice.to = suXiaonuan.name;
    voice.bodies = sys::Value(
        sys::Array{sys::IMMessageBody::voiceDataBody({1, 2, 3}, "v.amr", 3).wireRecord()});
    man.transport.send(voice, nullptr);
    ASSERT_TRUE(loop().runUntil([&] { return man.received.size() >= 2; }, kWait));
    ASSERT_EQ(man.received.size(), 2u);
    EXPECT_EQ(textOf(man.received[0]), DemoGoddesses::greetingOf("苏小暖"));
    EXPECT_EQ(textOf(man.received[1]), DemoGoddesses::kVoiceReply);
    EXPECT_TRUE(log.contains("IM: goddess 苏小暖 steps aside for a person signed in"));
}

// A person holds her account while the service restarts and the man writes on: the script,
// back, stays quiet (what came meanwhile was the person's to answer), and answers again only
// once that session is gone.
TEST_F(DemoGoddessesTest, WhileAPersonHoldsHerAccountTheRestartedScriptStaysQuiet) {
    sys::Log::Capture log;
    auto goddesses = startGoddesses({});
    Session man(im());
    auto herself = std::make_unique<Session>(im());
    ASSERT_NO_FATAL_FAILURE(aPersonHoldsSuXiaonuan(*goddesses, man, *herself));

    goddesses.reset();  // the service stops; the man writes on to the person
    ASSERT_TRUE(sendConfirmed(man, suXiaonuan, "看看这件"));
    goddesses = std::make_unique<DemoGoddesses>(
        DemoGoddesses::Settings{im(), "http://127.0.0.1:8080", {}, memory}, people);
    ASSERT_TRUE(loop().runUntil([&] { return goddesses->online() == 2; }, kWait));
    ASSERT_TRUE(sendConfirmed(man, suXiaonuan, "还在吗"));
    ASSERT_TRUE(loop().runUntil([&] { return herself->received.size() == 3; }, kWait));
    // Her other answers would have come before the answer to this text of the other goddess's.
    ASSERT_TRUE(sendConfirmed(man, xiaQing, "你好"));
    ASSERT_TRUE(loop().runUntil([&] { return !man.received.empty(); }, kWait));
    for (const sys::IMPacket& packet : man.received) {
        EXPECT_EQ(packet.from, xiaQing.name) << textOf(packet);
    }
    EXPECT_EQ(goddesses->answering(), 1u);

    // The person signs out: the script answers again, what comes from now on.
    herself.reset();
    ASSERT_TRUE(loop().runUntil([&] { return goddesses->answering() == 2; }, kWait));
    ASSERT_TRUE(sendConfirmed(man, suXiaonuan, "你好"));
    ASSERT_TRUE(loop().runUntil(
        [&] {
            return std::any_of(man.received.begin(), man.received.end(),
                               [&](const auto& p) { return p.from == suXiaonuan.name; });
        },
        kWait));
}

// A person held her account when the service stopped, and has signed out by the time it is
// back: what came while the person held it was the person's, and the script, back with nobody
// signed in as her, answers only what comes from then on (it answered the person's
// conversation from her archive: a greeting in its middle, thanks for red packets).
TEST_F(DemoGoddessesTest, WhatCameWhileAPersonHeldHerAccountStaysThePersonsAcrossARestart) {
    auto goddesses = startGoddesses({});
    Session man(im());
    auto herself = std::make_unique<Session>(im());
    ASSERT_NO_FATAL_FAILURE(aPersonHoldsSuXiaonuan(*goddesses, man, *herself));

    goddesses.reset();  // the service stops while the person chats
    ASSERT_TRUE(sendConfirmed(man, suXiaonuan, "看看这件"));
    ASSERT_TRUE(loop().runUntil([&] { return herself->received.size() == 2; }, kWait));
    herself.reset();
    goddesses = startGoddesses({});
    const std::vector<std::string> expected{DemoGoddesses::greetingOf("苏小暖"),
                                            "推荐给你一套搭配"};
    EXPECT_EQ(answersUpToAnOmnibus(man, suXiaonuan), expected);
}

TEST_F(DemoGoddessesTest, WhatTheServerKeptForHerWaitsForThePersonWhoSignsInAsHer) {
    // The notice account writes to her while nobody is signed in as her: the server keeps it.
    Session notices(im());
    ASSERT_TRUE(logIn(notices, system));
    ASSERT_TRUE(sendConfirmed(notices, suXiaonuan, "【通知】"));

    // The script comes online and answers, yet leaves the kept notice alone.
    const auto goddesses = startGoddesses({});
    Session herself(im());
    ASSERT_TRUE(logIn(herself, suXiaonuan));
    ASSERT_TRUE(loop().runUntil([&] { return !herself.received.empty(); }, kWait));
    EXPECT_EQ(textOf(herself.received[0]), "【通知】");
}

TEST_F(DemoGoddessesTest, ARestartedScriptNeverRepeatsAnEarlierRunsMessageIdsNorItsGreeting) {
    Session man(im());
    ASSERT_TRUE(logIn(man, seededMan));
    std::vector<std::string> firstIds;
    for (int run = 0; run < 2; ++run) {
        const auto goddesses = startGoddesses({});
        const std::size_t before = man.received.size();
        ASSERT_TRUE(sendConfirmed(man, suXiaonuan, "你好" + std::to_string(run)));
        ASSERT_TRUE(loop().runUntil([&] { return man.received.size() >= before + 1; }, kWait));
        ASSERT_EQ(man.received.size(), before + 1) << "one answer";
        // Confirmed before the service stops: else it goes again, under its id, at the start.
        ASSERT_TRUE(loop().runUntil([&] { return goddesses->unconfirmed() == 0; }, kWait));
        EXPECT_EQ(textOf(man.received.back()),
                  run == 0 ? DemoGoddesses::greetingOf("苏小暖") : DemoGoddesses::kTextReply)
            << "she remembers she greeted him";
        firstIds.push_back(man.received.back().id);
    }
    // Each run's first message: the client keeps both.
    EXPECT_FALSE(firstIds[0].empty());
    EXPECT_NE(firstIds[0], firstIds[1]);
}

// The service restarts, then the IM server is killed twice while the man chats: every text
// of his has one answer (and the first one the greeting), none of them again.
TEST_F(DemoGoddessesTest, SheAnswersEachMessageOnceThroughRestartsOfTheServiceAndTheIMServer) {
    auto man = std::make_unique<Session>(im());
    ASSERT_TRUE(logIn(*man, seededMan));
    std::vector<std::string> heard;
    int sent = 0;
    std::unique_ptr<DemoGoddesses> goddesses;
    const auto chat = [&] {
        ++sent;
        ASSERT_TRUE(sendConfirmed(*man, suXiaonuan, "m" + std::to_string(sent), "想要通勤的"));
        ASSERT_TRUE(loop().runUntil(
            [&] { return heard.size() + man->received.size() >= std::size_t(sent); }, kWait));
        // Confirmed before the next stop or kill: else it goes again, under its id.
        ASSERT_TRUE(loop().runUntil([&] { return goddesses->unconfirmed() == 0; }, kWait));
    };
    goddesses = startGoddesses({});
    chat();
    chat();
    goddesses.reset();  // the service stops and starts again
    goddesses = startGoddesses({});
    chat();
    for (int kill = 0; kill < 2; ++kill) {
        server.kill();
        ASSERT_TRUE(loop().runUntil([&] { return goddesses->online() == 0; }, kWait));
        for (const auto& packet : man->received) heard.push_back(textOf(packet));
        man.reset();
        server.start();
        clock().advance(10);  // her next try
        ASSERT_TRUE(loop().runUntil([&] { return goddesses->answering() == 2; }, kWait));
        man = std::make_unique<Session>(im());
        ASSERT_TRUE(logIn(*man, seededMan));
        chat();
    }
    for (const std::string& text : answersUpToAnOmnibus(*man, suXiaonuan)) heard.push_back(text);
    const std::vector<std::string> expected{
        DemoGoddesses::greetingOf("苏小暖"), DemoGoddesses::kTextReply, DemoGoddesses::kTextReply,
        DemoGoddesses::kTextReply,           DemoGoddesses::kTextReply, "推荐给你一套搭配"};
    EXPECT_EQ(heard, expected);
}

// A client resends a message it is not sure went out under the same id: she answers it once.
// Another message under a used id is another message.
TEST_F(DemoGoddessesTest, AMessageResentUnderItsIdIsAnsweredOnce) {
    sys::Log::Capture log;
    const auto goddesses = startGoddesses({});
    Session man(im());
    ASSERT_TRUE(logIn(man, seededMan));
    ASSERT_TRUE(sendConfirmed(man, xiaQing, "a1", "你好"));
    ASSERT_TRUE(loop().runUntil([&] { return man.received.size() == 1; }, kWait));
    for (int copy = 0; copy < 2; ++copy) ASSERT_TRUE(sendConfirmed(man, xiaQing, "a2", "在吗"));
    ASSERT_TRUE(sendConfirmed(man, xiaQing, "a2", "想要通勤的"));
    const std::vector<std::string> expected{DemoGoddesses::greetingOf("夏晴"),
                                            DemoGoddesses::kTextReply, DemoGoddesses::kTextReply,
                                            "推荐给你一套搭配"};
    EXPECT_EQ(answersUpToAnOmnibus(man, xiaQing), expected);
    EXPECT_TRUE(log.contains("IM: goddess 夏晴 had answered message a2 from 林默"));
    const auto lines = log.lines();
    EXPECT_EQ(std::ranges::count_if(lines,
                                    [](const std::string& line) {
                                        return line.find("IM: goddess 夏晴 got \"在吗\"") !=
                                               std::string::npos;
                                    }),
              1)
        << "the copy is not counted";
}

// The server goes away and comes back; a man writes to her before she is back: the server keeps
// it, and she answers it once she is.
TEST_F(DemoGoddessesTest, WhatCameWhileSheWasAwayIsAnsweredWhenSheIsBack) {
    const auto goddesses = startGoddesses({});
    server.kill();
    ASSERT_TRUE(loop().runUntil([&] { return goddesses->online() == 0; }, kWait));
    server.start();
    // Her next try waits on the clock, which stands still until the man's text is kept.
    Session man(im());
    ASSERT_TRUE(logIn(man, seededMan));
    ASSERT_TRUE(sendConfirmed(man, suXiaonuan, "在吗"));
    EXPECT_TRUE(man.received.empty());

    clock().advance(10);
    ASSERT_TRUE(loop().runUntil([&] { return !man.received.empty(); }, kWait))
        << "she never answered what came while she was away";
    EXPECT_EQ(textOf(man.received[0]), DemoGoddesses::greetingOf("苏小暖"));
}

// She comes back with an answer the server never confirmed while a text came for her meanwhile:
// the answer she sends again follows that text in her archive, and she still answers the text.
TEST_F(DemoGoddessesTest, ATextThatCameWhileSheWasAwayIsAnsweredThoughHerResentAnswerFollowsIt) {
    const auto goddesses = startGoddesses({});
    // His first session never acknowledges her greeting, so it stays open until the server is
    // gone: closed first, it would leave the greeting to be handed to him again at his next login.
    auto earlier = std::make_optional<Session>(im());
    ASSERT_TRUE(logIn(*earlier, seededMan));
    ASSERT_TRUE(sendConfirmed(*earlier, suXiaonuan, "你好"));
    ASSERT_TRUE(loop().runUntil([&] { return earlier->received.size() == 1; }, kWait));
    ASSERT_TRUE(loop().runUntil([&] { return goddesses->unconfirmed() == 0; }, kWait));
    server.kill();
    earlier.reset();
    ASSERT_TRUE(loop().runUntil([&] { return goddesses->online() == 0; }, kWait));
    sys::IMPacket kept;
    kept.id = "demo-kept-1";
    kept.to = seededMan.name;
    kept.bodies = sys::Value(sys::Array{sys::IMMessageBody::textBody("还在吗").wireRecord()});
    ASSERT_TRUE(memory->answerOnce(suXiaonuan.name, seededMan.name, "t-earlier", "earlier",
                                   {kept.encode()}));
    server.start();
    // Her next try waits on the clock, which stands still until the man's text is kept.
    Session man(im());
    ASSERT_TRUE(logIn(man, seededMan));
    ASSERT_TRUE(sendConfirmed(man, suXiaonuan, "在吗"));

    clock().advance(10);
    ASSERT_TRUE(loop().runUntil([&] { return man.received.size() >= 2; }, kWait))
        << "she never answered what came while she was away";
    EXPECT_EQ(textOf(man.received[0]), "还在吗");
    EXPECT_EQ(textOf(man.received[1]), DemoGoddesses::kTextReply);
}

// The service is down when a man writes to her: she answers his text once it is back, and only
// that text.
TEST_F(DemoGoddessesTest, ATextWrittenWhileTheServiceWasDownIsAnsweredWhenItIsBack) {
    Session man(im());
    ASSERT_TRUE(logIn(man, seededMan));
    auto goddesses = startGoddesses({});
    ASSERT_TRUE(sendConfirmed(man, suXiaonuan, "你好"));
    ASSERT_TRUE(loop().runUntil([&] { return man.received.size() == 1; }, kWait));
    ASSERT_TRUE(loop().runUntil([&] { return goddesses->unconfirmed() == 0; }, kWait));
    goddesses.reset();

    ASSERT_TRUE(sendConfirmed(man, suXiaonuan, "在吗"));
    goddesses = startGoddesses({});
    const std::vector<std::string> expected{DemoGoddesses::greetingOf("苏小暖"),
                                            DemoGoddesses::kTextReply, "推荐给你一套搭配"};
    EXPECT_EQ(answersUpToAnOmnibus(man, suXiaonuan), expected);
}

// The IM server crashes twice while she is online: what it kept for her account is still there
// for the person who signs in as her.
TEST_F(DemoGoddessesTest, WhatTheServerKeptForHerOutlivesItsCrashes) {
    {
        Session notices(im());
        ASSERT_TRUE(logIn(notices, system));
        ASSERT_TRUE(sendConfirmed(notices, suXiaonuan, "【通知】"));
    }
    const auto goddesses = startGoddesses({});
    for (int kill = 0; kill < 2; ++kill) {
        server.kill();
        ASSERT_TRUE(loop().runUntil([&] { return goddesses->online() == 0; }, kWait));
        server.start();
        clock().advance(10);  // her next try
        ASSERT_TRUE(loop().runUntil([&] { return goddesses->answering() == 2; }, kWait));
    }
    Session herself(im());
    ASSERT_TRUE(logIn(herself, suXiaonuan));
    ASSERT_TRUE(loop().runUntil([&] { return goddesses->answering() == 1; }, kWait));
    Session man(im());
    ASSERT_TRUE(logIn(man, seededMan));
    ASSERT_TRUE(sendConfirmed(man, suXiaonuan, "在吗"));
    ASSERT_TRUE(loop().runUntil(
        [&] { return !herself.received.empty() && textOf(herself.received.back()) == "在吗"; },
        kWait));
    EXPECT_EQ(textOf(herself.received[0]), "【通知】");
}

// Her connection breaks right after her answer went out, before the server said it has it: she
// sends it again on the next connection, and once the server has it, never again.
class DemoGoddessesAnswerTest : public SandboxWithGoddessMemory {
protected:
    std::string manWrites(const std::string& id, const std::string& text) const {
        return "<message type='chat' id='" + id + "' from='" + man.name + "@localhost/phone' to='" +
               goddess.name + "@localhost'><body>" + text + "</body></message>";
    }

    static int count(const std::string& text, const std::string& part) {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    const IMAccount man = person(1001, 1, "林默");
    const IMAccount goddess = person(2001, 0, "苏小暖");
    testing::FakeXmppServer server{goddess.name};
};

TEST_F(DemoGoddessesAnswerTest, AnAnswerTheServerDidNotConfirmGoesAgainOnTheNextConnection) {
    sys::XmppTransport::Settings im;
    im.port = server.port();
    server.send(manWrites("m1", "你好"));
    server.dropClientOnReceiving("<message");
    DemoGoddesses goddesses({im, "http://127.0.0.1:8080", {}, memory}, {man, goddess});
    ASSERT_TRUE(loop().runUntil(
        [&] {
            return count(server.received(), DemoGoddesses::greetingOf("苏小暖")) > 0 &&
                   goddesses.online() == 0;
        },
        kWait));
    EXPECT_EQ(goddesses.unconfirmed(), 0u) << "the connection is gone";

    // Each next connection brings a text; her answer to it comes after any answer sent again.
    for (int connection = 2; connection <= 3; ++connection) {
        if (connection == 3) {
            server.dropClient();
            ASSERT_TRUE(loop().runUntil([&] { return goddesses.online() == 0; }, kWait));
        }
        server.send(manWrites("m" + std::to_string(connection), "想要通勤的"));
        clock().advance(10);  // her next try
        ASSERT_TRUE(loop().runUntil(
            [&] {
                return count(server.received(), DemoGoddesses::kTextReply) == connection - 1 &&
                       goddesses.unconfirmed() == 0;
            },
            kWait))
            << server.received();
    }
    EXPECT_EQ(server.sessions(), 3);
    const std::string received = server.received();
    const auto greeting = received.find(DemoGoddesses::greetingOf("苏小暖"));
    const auto id = received.rfind("demo-", greeting);
    ASSERT_NE(id, std::string::npos);
    const std::string greetingId = received.substr(id, received.find_first_of("'\"", id) - id);
    EXPECT_EQ(count(received, "id=\"" + greetingId + "\""), 2) << "sent, and sent again once";
    EXPECT_EQ(count(received, DemoGoddesses::greetingOf("苏小暖")), 2);
}

TEST(DemoGoddessesSeedTest, AMissingGoodsFileIsAnError) {
    EXPECT_THROW(DemoGoddesses::seededGoods("/nonexistent-seed-folder"), std::runtime_error);
}

}  // namespace
}  // namespace demoservice
