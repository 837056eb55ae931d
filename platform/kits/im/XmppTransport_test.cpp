/*
 * Drives the XMPP client through its public interface, against a real prosody server, a scripted
 * server and peer processes that get killed, and checks what reaches the client's delegates, its
 * store and the log. A test builds a Phone, logs it in and then pumps the main run loop until a
 * condition holds, so callbacks run on the test's own thread and its locals need no locks. Two
 * kinds of time are at work: kWait bounds real waiting for servers and processes, while
 * reconnection and answer time-outs follow a manual clock that stands still until a test advances
 * it. Each fixture supplies the server's settings, and the shared base turns them into phones and
 * logins. Where a test shows that something does not happen, it runs the loop until idle or sends
 * a later message before looking.
 */
#include "platform/kits/im/XmppTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <sstream>

#include "platform/foundation/Config.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/IMErrorCode.h"
#include "platform/kits/im/IMHubTransport.h"
#include "platform/kits/im/IMStore.h"
#include "platform/kits/im/XmppPacketCodec.h"
#include "platform/kits/im/XmppStream.h"
#include "testing/ChildProcess.h"
#include "testing/FakeService.h"
#include "testing/FakeXmppServer.h"
#include "testing/ProsodyServer.h"
#include "testing/SandboxTest.h"

namespace {

namespace fs = std::filesystem;

constexpr double kWait = 30;  // seconds of real time for the server and the other process

// What a client tells its delegates.
struct Heard : sys::IMChatDelegate {
    // Live messages land here and kept ones in `offline`, so a test can tell by which callback a
    // message came. Both lists grow over the whole life of the phone, across logins and
    // reconnections, unless a test clears them.
    std::vector<sys::IMMessagePtr> received;
    std::vector<sys::IMMessagePtr> offline;
    // Counts callbacks, not messages: two kept messages in one call give 1 here and 2 entries in
    // `offline`. That is how a test sees that a backlog came as one batch.
    int offlineBatches = 0;
    // One entry per finished send, with nullopt for success. The message itself is not noted, so a
    // test matches entries by their index in sending order, or asks the message for its delivery
    // state.
    std::vector<std::optional<sys::Error>> sent;
    // An empty entry means the connection is back, an error means reconnecting gave up. A single
    // try that fails before the give-up leaves no entry here, which is why some tests count tries
    // in the log instead.
    std::vector<std::optional<sys::Error>> reconnects;
    int attachments = 0;
    // The texts of what arrived, live or kept for the account, in the order they arrived.
    std::vector<std::string> arrivals;

    void didReceiveMessage(const sys::IMMessagePtr& m) override {
        received.push_back(m);
        // The first body is dereferenced unchecked, so a message sent to a phone in these tests
        // needs at least one body.
        arrivals.push_back(m->firstBody()->text);
    }
    void didReceiveOfflineMessages(const std::vector<sys::IMMessagePtr>& ms) override {
        ++offlineBatches;
        offline.insert(offline.end(), ms.begin(), ms.end());
        // Kept and live messages share this one list. After a reconnection a text may come by
        // either route, depending on which phone was back first, and order checks must not depend
        // on that.
        for (const auto& m : ms) arrivals.push_back(m->firstBody()->text);
    }
    void didSendMessage(const sys::IMMessagePtr&, const std::optional<sys::Error>& e) override {
        sent.push_back(e);
    }
    void didMessageAttachmentsStatusChanged(const sys::IMMessagePtr&,
                                            const std::optional<sys::Error>&) override {
        ++attachments;
    }
    void didAutoReconnectFinishedWithError(const std::optional<sys::Error>& e) override {
        reconnects.push_back(e);
    }

    // Searches the live messages only, so a message that came in an offline batch gives null here.
    // The first match is returned; a second copy with the same id has to be looked for in the
    // lists themselves.
    sys::IMMessagePtr receivedWithId(const std::string& id) const {
        for (const auto& m : received) {
            if (m->messageId() == id) return m;
        }
        return nullptr;
    }
};

// `client` owns the transport and `transport` is a borrowed pointer to that same object, valid as
// long as the client lives. A Phone can be returned by value because moving the unique_ptr leaves
// the transport at its address.
struct Phone {
    std::unique_ptr<sys::IMClient> client;
    sys::XmppTransport* transport = nullptr;
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
};

// Derived from the account name, so that the server's setup, the logins, the peer process and the
// file host agree on a password without sharing any state.
std::string password(const std::string& account) {
    return "pw-" + account + "-7Qz";
}

// Wraps one body into a message and hands back what sendMessage returns. Tests keep that pointer
// to read the id and to follow the delivery state, which changes later as the run loop turns.
sys::IMMessagePtr send(sys::IMClient& from, std::string to, sys::IMMessageBody body,
                       sys::Value ext = {}) {
    auto message = std::make_shared<sys::IMMessage>(std::move(to), std::vector{std::move(body)});
    message->setExt(std::move(ext));
    return from.sendMessage(message);
}

// Comparing the encoded text makes a failed expectation print both sides as JSON.
std::string json(const sys::Value& value) {
    return sys::Json::encode(value);
}

// The file host of the attachments: every upload can be fetched at the address it answers.
void serveFiles(testing::FakeService& host) {
    // The counter must outlive this function, because the handler stored in the host goes on using
    // it. Sharing it through the lambda does that, and the atomic keeps the numbers distinct even
    // if two uploads are handled at once.
    auto count = std::make_shared<std::atomic<int>>(0);
    // Like the service, it keeps files only from an account with its password.
    host.reply("POST", "/im/files", [&host, count](const testing::RecordedRequest& request) {
        std::map<std::string, std::string> parts;
        // Keyed by part name, a repeated name keeps its last value. The lookups below use
        // operator[], so an absent account or password reads as an empty string and ends in the
        // refusal instead of an exception.
        for (const auto& part : request.parts) parts[part.name] = part.bytes;
        if (!parts.contains("file")) return testing::FakeReply{"{}", 400};
        // A refusal is told by errCode in the body, unlike the absent file above with its status
        // 400. An uploader therefore has to read the answer's JSON to learn that it failed.
        if (parts["password"].empty() || parts["password"] != password(parts["account"])) {
            return testing::FakeReply{R"({"errCode":1,"errMsg":"","data":""})"};
        }
        // Counting before use makes the first path /im/files/1. The GET route is registered before
        // the upload is answered, so the address already works when the client reads it.
        const std::string path = "/im/files/" + std::to_string(++*count);
        host.reply("GET", path, parts["file"], 200, "application/octet-stream");
        return testing::FakeReply{R"({"errCode":200,"errMsg":"","data":{"url":")" + host.baseUrl() +
                                  path + R"("}})"};
    });
}

class XmppTestBase : public testing::SandboxTest {
protected:
    // Virtual because the port is known only to the fixture that owns the server. It is asked each
    // time phone() is called without settings of its own, not when the fixture is built.
    virtual sys::XmppTransport::Settings settings() const = 0;

    Phone phone() { return phone(settings()); }
    Phone phone(const sys::XmppTransport::Settings& settings) {
        Phone p;
        auto transport = std::make_unique<sys::XmppTransport>(settings);
        // The raw pointer has to be taken before the transport moves into the client; afterwards
        // the local unique_ptr is empty.
        p.transport = transport.get();
        p.client = std::make_unique<sys::IMClient>(std::move(transport));
        // The delegate is added before any login, so that the batch the server hands over during
        // the login is heard as well.
        p.client->addDelegate(p.heard);
        return p;
    }

    // Turns the asynchronous login into a call that returns its error, or nullopt on success.
    // `answered` is kept apart from the error because a success carries none. If no answer comes
    // within kWait the result is nullopt too, and it is the failure recorded by the expectation
    // that marks the test.
    std::optional<sys::Error> login(sys::IMClient& client, const std::string& account,
                                    std::optional<std::string> secret = std::nullopt) {
        bool answered = false;
        std::optional<sys::Error> error;
        client.asyncLogin(account, secret.value_or(password(account)),
                          sys::unbound([&](const sys::Value&, std::optional<sys::Error> e) {
                              answered = true;
                              error = e;
                          }));
        EXPECT_TRUE(loop().runUntil([&] { return answered; }, kWait)) << "no answer to the login";
        return error;
    }
};

// ---- Against a real prosody server.

class XmppTransportTest : public XmppTestBase {
protected:
    // The base class sets up first, before anything is served or registered. The three accounts
    // are the only ones this test registers; a message to some other name, such as "nobody"
    // further down, is one the server cannot deliver.
    void SetUp() override {
        XmppTestBase::SetUp();
        ASSERT_TRUE(server.isRunning());
        serveFiles(files);
        for (const char* account : {"alice", "bob", "carol"}) {
            ASSERT_TRUE(server.addAccount(account, password(account)));
        }
    }

    // The values fill Settings by position: host, port, domain, resource, file host. giveUpAfter
    // is left out and keeps its default of 300 s; tests that need a shorter limit change a copy of
    // this result.
    sys::XmppTransport::Settings settings() const override {
        return {"127.0.0.1", server.port(), server.domain(), "drapolix", files.baseUrl()};
    }

    // The server ends at once; answers once both phones noticed.
    void killServerUnder(const Phone& a, const Phone& b) {
        // Waits until both clients have noticed the loss, since a message sent earlier would still
        // go to the dead connection. Both should be connected on entry. A fatal failure here
        // leaves only this helper, not the calling test, as is usual for gtest's ASSERT macros in
        // a function.
        server.kill();
        ASSERT_TRUE(loop().runUntil(
            [&] { return !a.client->isConnected() && !b.client->isConnected(); }, kWait));
    }

    // Runs until `done`. The test's clock stands still while anything of `phones` waits for the
    // server (a login under way, a message unconfirmed); once nothing does and a task is due on
    // the clock (a reconnection's next try), the clock goes to that task, and no further. So the
    // tries fall one after the other, each ended before the next, and never the time-out of an
    // answer the server is still working on, however slow the machine or the server: real time
    // only bounds a hang.
    bool runWithTimers(std::initializer_list<const Phone*> phones,
                       const std::function<bool()>& done) {
        const auto onlyTheClockLeft = [&] {
            // With no task due there is nothing to advance to, so the loop simply goes on waiting
            // for the server or for `done`. Only the phones passed in are asked; one left out
            // could have its answer time-out run down by the clock.
            return loop().nextDueTime() &&
                   std::none_of(phones.begin(), phones.end(),
                                [](const Phone* p) { return p->transport->awaitsServer(); });
        };
        for (;;) {
            // kWait bounds each round between two clock steps, not the whole run, so a long
            // back-off with many tries does not use up one shared allowance. A false result means
            // one round hung.
            if (!loop().runUntil([&] { return done() || onlyTheClockLeft(); }, kWait)) {
                return false;
            }
            if (done()) return true;
            // The step is the distance to the next task: with the clock at 2 s and a try due at 6
            // s it moves by 4 s. Going further would start several timers at once and could run
            // out an answer time-out along with them.
            clock().advance(*loop().nextDueTime() - clock().now());
        }
    }

    // Both servers belong to the fixture and the phones are locals of the test body, so the phones
    // are destroyed first and close their connections against servers that still exist.
    testing::ProsodyServer server;
    testing::FakeService files;
};

// The lines the other process printed, read as JSON, without its "ready".
std::map<std::string, sys::Value> reportsOf(const std::string& output) {
    // Reads the whole output again at every call, which suits polling. A last line still being
    // written does not parse as JSON and is left out until it is complete. Reports are keyed by
    // message id, so the size of the map counts distinct messages and a repeated id keeps its
    // latest report.
    std::map<std::string, sys::Value> reports;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const auto value = sys::Json::decode(line);
        if (value && value->isDictionary() && (*value)["id"].isString()) {
            reports[(*value)["id"].asString()] = *value;
        }
    }
    return reports;
}

// Sends one text, one picture and one voice clip to a second process, which reports what it got
// and sends it back. The content is thus checked on both sides: through the peer's printed reports
// and through the echoes that arrive here.
TEST_F(XmppTransportTest, TwoProcessesExchangeTextPictureAndVoiceWithTheirExtensions) {
    const fs::path peerHome = sandbox() / "peer";
    fs::create_directories(peerHome);
    testing::ChildProcess peer({IM_TEST_PEER, "--port", std::to_string(server.port()), "--domain",
                                server.domain(), "--file-host", files.baseUrl(), "--account", "bob",
                                "--password", password("bob"), "--home", peerHome.string()},
                               true);
    ASSERT_TRUE(peer.waitForOutput(
        [](const std::string& out) { return out.find(R"("ready":true)") != std::string::npos; },
        std::chrono::seconds(30)))
        << peer.output();

    Phone alice = phone();
    ASSERT_EQ(login(*alice.client, "alice"), std::nullopt);
    // The extension mixes what an encoding could damage: a nested dictionary, non-ASCII letters,
    // XML's own special characters, an array and a fraction. 12.5 has an exact binary form, so its
    // text stays the same after a round trip.
    const sys::Value ext = sys::Value::dictionary(
        {{"sender", sys::Value::dictionary({{"uid", "1"}, {"nickname", "阿明 <&>"}})},
         {"action", "4"},
         {"goods", sys::Value::array({"12", "13"})},
         {"price", 12.5}});
    sys::Data clip{'#', '!', 'A', 'M', 'R', '\n'};
    // Multiplying by 7 and keeping the low byte gives 0, 7, 14 and so on; at i = 37 the product
    // 259 wraps to 3. As 7 is odd, 256 steps pass through every byte value, zero and those above
    // 127 included, and 2000 steps repeat that several times.
    for (int i = 0; i < 2000; ++i) clip.push_back(static_cast<std::uint8_t>(i * 7));
    // Width and height differ on purpose: with a square picture, a swap of the two would pass the
    // size checks below.
    const auto picture =
        sys::Image::withPixels(sys::PixelBuffer(300, 200, sys::Color::rgb255(200, 40, 90)));

    const auto text =
        send(*alice.client, "bob", sys::IMMessageBody::textBody("你好 <b> & 'x'"), ext);
    const auto image =
        send(*alice.client, "bob", sys::IMMessageBody::imageBody(picture, "p.jpg"), ext);
    const auto voice =
        send(*alice.client, "bob", sys::IMMessageBody::voiceDataBody(clip, "v.amr", 7), ext);

    // Three kinds of progress are awaited together, because the peer's output, the echoes and the
    // attachments' downloads arrive independently. The text has no attachment, so the picture and
    // the voice clip account for the two status changes; further ones do no harm.
    ASSERT_TRUE(loop().runUntil(
        [&] {
            return reportsOf(peer.output()).size() == 3 && alice.heard->received.size() == 3 &&
                   alice.heard->attachments >= 2;
        },
        kWait))
        << peer.output();
    EXPECT_EQ(alice.heard->sent, (std::vector<std::optional<sys::Error>>(3, std::nullopt)));

    // What the other process got.
    const auto reports = reportsOf(peer.output());
    for (const auto& message : {text, image, voice}) {
        const sys::Value& report = reports.at(message->messageId());
        EXPECT_EQ(report["error"], sys::Value());
        EXPECT_EQ(report["from"].asString(), "alice");
        EXPECT_EQ(json(report["ext"]), json(ext));
    }
    const sys::Value& textBody = reports.at(text->messageId())["bodies"].asArray()->at(0);
    EXPECT_EQ(textBody["text"].asString(), "你好 <b> & 'x'");
    const sys::Value& imageBody = reports.at(image->messageId())["bodies"].asArray()->at(0);
    // The digest is compared with the file the sender's body points to, not with the pixels, since
    // what travels is the encoded picture.
    EXPECT_EQ(imageBody["md5"].asString(),
              sys::Digest::md5Hex(*sys::readFile(image->firstBody()->localPath)));
    EXPECT_EQ(imageBody["width"].asDouble(), 300);
    EXPECT_EQ(imageBody["height"].asDouble(), 200);
    const sys::Value& voiceBody = reports.at(voice->messageId())["bodies"].asArray()->at(0);
    EXPECT_EQ(voiceBody["md5"].asString(), sys::Digest::md5Hex(clip));
    EXPECT_EQ(voiceBody["duration"].asInt(), 7);

    // What came back: the same content, the extension with the original's id added.
    std::map<std::string, sys::IMMessagePtr> echoes;
    // An echo is a new message with an id of its own. The original's id, which the peer put into
    // the extension, is what pairs the two, whatever order the echoes arrive in.
    for (const auto& m : alice.heard->received) echoes[m->ext()["echo"].asString()] = m;
    for (const auto& message : {text, image, voice}) {
        const sys::IMMessagePtr echo = echoes.at(message->messageId());
        EXPECT_EQ(echo->from(), "bob");
        sys::Dictionary expected = *ext.asDictionary();
        // The reply is expected to carry the sent extension plus this one key. The addition is
        // made on a copy, so `ext` itself stays as it was for the next message in the loop.
        expected.set("echo", message->messageId());
        EXPECT_EQ(json(echo->ext()), json(sys::Value(std::move(expected))));
    }
    EXPECT_EQ(echoes.at(text->messageId())->firstBody()->text, "你好 <b> & 'x'");
    const auto voiceBack = *echoes.at(voice->messageId())->firstBody();
    EXPECT_EQ(voiceBack.attachmentStatus, sys::IMDownloadStatus::Succeeded);
    EXPECT_EQ(sys::readFile(voiceBack.localPath), clip);
    EXPECT_EQ(voiceBack.duration, 7);
    const auto imageBack = *echoes.at(image->messageId())->firstBody();
    EXPECT_EQ(imageBack.size.width, 300);
    EXPECT_EQ(imageBack.size.height, 200);
    EXPECT_EQ(imageBack.thumbnailStatus, sys::IMDownloadStatus::Succeeded);

    // The peer runs until its input is closed. The exit code then shows that it ended in order,
    // after the exchange and not in the middle of it.
    peer.closeInput();
    EXPECT_EQ(peer.wait(), 0) << peer.output();
}

TEST_F(XmppTransportTest, ALongChineseTextTravelsWhole) {
    Phone alice = phone();
    Phone bob = phone();
    ASSERT_EQ(login(*alice.client, "alice"), std::nullopt);
    ASSERT_EQ(login(*bob.client, "bob"), std::nullopt);
    std::string text;
    // Both characters take three bytes in UTF-8, so the text is 27,000 bytes long. It is far too
    // long to count on one network read bringing it whole, so a break inside a character has to be
    // joined again. It still lies below the 71,680 bytes that the bad-server test uses as too
    // large.
    for (int i = 0; i < 9000; ++i) text += i % 2 ? "汉" : "字";
    const sys::Value ext = sys::Value::dictionary(
        {{"sender", sys::Value::dictionary({{"uid", "1001"}, {"nickname", "林默"}})},
         {"target", sys::Value::dictionary({{"uid", "2"}, {"nickname", "苏小暖"}})}});
    const auto sent = send(*alice.client, "bob", sys::IMMessageBody::textBody(text), ext);
    ASSERT_TRUE(loop().runUntil([&] { return !alice.heard->sent.empty(); }, kWait));
    // What follows << is evaluated only when the assertion fails, and that is just when there is
    // an error to dereference.
    ASSERT_EQ(alice.heard->sent[0], std::nullopt) << alice.heard->sent[0]->domain;
    ASSERT_TRUE(loop().runUntil(
        [&] { return bob.heard->receivedWithId(sent->messageId()) != nullptr; }, kWait));
    const auto got = bob.heard->receivedWithId(sent->messageId());
    EXPECT_EQ(got->firstBody()->text, text);
    EXPECT_EQ(json(got->ext()), json(ext));
}

TEST_F(XmppTransportTest, ControlCharactersTravelWithoutBreakingTheStream) {
    Phone alice = phone();
    Phone bob = phone();
    ASSERT_EQ(login(*alice.client, "alice"), std::nullopt);
    ASSERT_EQ(login(*bob.client, "bob"), std::nullopt);
    // The zero byte is added as a char because a literal converted to std::string would end at it.
    // XML 1.0 allows none of these three control characters in a document, so written raw into the
    // stanza they would make the server close the stream.
    const std::string text = std::string("bell\x07 tab\x0B nul") + '\0' + " end";
    send(*alice.client, "bob", sys::IMMessageBody::textBody(text));
    send(*alice.client, "bob", sys::IMMessageBody::textBody("after"));
    // Bob's copy and the server's confirmation to Alice travel apart: wait for both.
    ASSERT_TRUE(loop().runUntil(
        [&] { return bob.heard->received.size() == 2 && alice.heard->sent.size() == 2; }, kWait));
    EXPECT_EQ(alice.heard->sent, (std::vector<std::optional<sys::Error>>(2, std::nullopt)));
    EXPECT_EQ(bob.heard->received[0]->firstBody()->text, text) << "exactly as written";
    EXPECT_EQ(bob.heard->received[1]->firstBody()->text, "after");
    // The second text has already shown that the stream survived the first. This check adds that
    // the connection was not lost in between or afterwards.
    EXPECT_TRUE(alice.client->isConnected()) << "the server kept the stream";
}

// ---- Processes killed while messages travel: nothing the server took is lost.

class XmppKillTest : public XmppTransportTest {
protected:
    // The other phone, in `mode` (see im_test_peer), with its files in `home`.
    std::unique_ptr<testing::ChildProcess> startPeer(const std::string& account,
                                                     const fs::path& home,
                                                     std::vector<std::string> mode) {
        // What both kill tests share stands first and the mode's own arguments are appended.
        // Starting again with the same `home` gives the new process the store its killed
        // predecessor left.
        std::vector<std::string> args{
            IM_TEST_PEER,    "--port",          std::to_string(server.port()),
            "--domain",      server.domain(),   "--file-host",
            files.baseUrl(), "--account",       account,
            "--password",    password(account), "--home",
            home.string()};
        args.insert(args.end(), mode.begin(), mode.end());
        auto peer = std::make_unique<testing::ChildProcess>(args, true);
        // An expectation and not an assertion, because gtest's fatal macros need a function that
        // returns void and this one returns the process.
        EXPECT_TRUE(peer->waitForOutput(
            [](const std::string& out) { return out.find(R"("ready":true)") != std::string::npos; },
            std::chrono::seconds(30)))
            << peer->output();
        return peer;
    }

    static std::size_t linesWith(const std::string& output, std::string_view key) {
        std::size_t count = 0;
        // Counts occurrences of the key by searching on from one character past the last hit. That
        // equals the number of lines as long as the peer prints the key once per line.
        for (std::size_t at = output.find(key); at != std::string::npos;
             at = output.find(key, at + 1)) {
            ++count;
        }
        return count;
    }

    static void kill(testing::ChildProcess& peer) {
        // SIGKILL cannot be caught, so the process gets no chance to flush or close anything and
        // leaves on disk only what it had already written. The exit status is 128 plus the signal,
        // here 128 + 9 = 137, which also shows that it had not ended by itself before.
        peer.signal(SIGKILL);
        EXPECT_EQ(peer.wait(), 128 + SIGKILL);
    }

    // Every message of `chatter`'s conversation in the store in `folder`, by id.
    static std::map<std::string, sys::IMMessagePtr> stored(const fs::path& folder,
                                                           const std::string& chatter) {
        // Opens the store a client keeps in this folder, also while that client is still running,
        // and reads it anew at each call. The latest possible time as upper bound takes in the
        // whole conversation, and the limit of 100,000 lies far above the 240 messages that twelve
        // bursts of twenty make.
        const sys::IMStore store(folder);
        std::map<std::string, sys::IMMessagePtr> messages;
        for (auto& m :
             store.messagesBefore(chatter, std::numeric_limits<std::int64_t>::max(), 100'000)) {
            messages.emplace(m->messageId(), m);
        }
        return messages;
    }

    // Fixed, so that a failure comes back at the same kills.
    std::mt19937 random{26};
};

// Alice stays logged in while bob's process is killed twelve times in the middle of a burst. Each
// new process works on the same folder, so the final store shows what survived all the kills
// together.
TEST_F(XmppKillTest, AReceiverKilledAgainAndAgainLosesNoMessageTheServerTook) {
    constexpr int kKills = 12;
    constexpr int kBurst = 20;
    const fs::path home = sandbox() / "bob";
    const fs::path bobStore = home / "Library" / "IMStore" / "bob";
    Phone alice = phone();
    ASSERT_EQ(login(*alice.client, "alice"), std::nullopt);
    std::vector<sys::IMMessagePtr> sent;
    for (int round = 0; round < kKills; ++round) {
        auto bob = startPeer("bob", home, {"--mode", "receive"});
        for (int i = 0; i < kBurst; ++i) {
            sent.push_back(send(*alice.client, "bob",
                                sys::IMMessageBody::textBody("r" + std::to_string(round) + "-" +
                                                             std::to_string(i))));
        }
        // Killed while the burst is arriving: some stored, some on the way, some not yet sent.
        const auto killAfter = std::uniform_int_distribution<std::size_t>(1, kBurst - 8)(random);
        // killAfter lies between 1 and 12, both included, so the kill is due at least eight lines
        // short of a full burst. The generator's seed is fixed, and gtest builds a new fixture for
        // each test, so the sequence of kill points does not depend on which tests ran before.
        ASSERT_TRUE(loop().runUntil(
            [&] { return linesWith(bob->output(), R"("got")") >= killAfter; }, kWait))
            << bob->output();
        kill(*bob);
    }
    // All 240 messages have to be confirmed first. From then on the server has answered for each
    // of them, and one that is absent from bob's store would be a loss.
    ASSERT_TRUE(loop().runUntil([&] { return alice.heard->sent.size() == sent.size(); }, kWait));
    for (const auto& error : alice.heard->sent) ASSERT_EQ(error, std::nullopt);

    auto bob = startPeer("bob", home, {"--mode", "receive"});
    // Polls the store and not the process's output, because a message printed by a process that
    // was then killed proves nothing about what is on disk.
    ASSERT_TRUE(
        loop().runUntil([&] { return stored(bobStore, "alice").size() >= sent.size(); }, kWait))
        << stored(bobStore, "alice").size() << " of " << sent.size();
    // Bob's process is ended before the last reading, so the exact count below is taken from a
    // store that no longer changes.
    bob->closeInput();
    EXPECT_EQ(bob->wait(), 0);
    const auto kept = stored(bobStore, "alice");
    EXPECT_EQ(kept.size(), sent.size()) << "each message once";
    for (const auto& message : sent) {
        ASSERT_TRUE(kept.contains(message->messageId())) << message->firstBody()->text;
        EXPECT_EQ(kept.at(message->messageId())->firstBody()->text, message->firstBody()->text);
    }
}

// The mirror case: here the sender dies. A message may have reached the server without its
// confirmation reaching the sender, so the next process sends it again under the same id, and the
// receiver has to recognise it.
TEST_F(XmppKillTest, ASenderKilledAgainAndAgainLeavesNothingDeliveringAndNothingLost) {
    constexpr int kKills = 12;
    constexpr int kBurst = 20;
    const fs::path home = sandbox() / "alice";
    const fs::path aliceStore = home / "Library" / "IMStore" / "alice";
    Phone bob = phone();
    ASSERT_EQ(login(*bob.client, "bob"), std::nullopt);
    for (int round = 0; round < kKills; ++round) {
        auto alice = startPeer(
            "alice", home, {"--mode", "send", "--to", "bob", "--count", std::to_string(kBurst)});
        // Killed while its messages are on their way: stored, some confirmed, some not.
        const auto killAfter = std::uniform_int_distribution<std::size_t>(0, kBurst - 5)(random);
        // The range is 0 to 15 here. With 0 the condition holds at once and the process is killed
        // right after it reported ready, before any confirmation is waited for.
        ASSERT_TRUE(loop().runUntil(
            [&] { return linesWith(alice->output(), R"("sent")") >= killAfter; }, kWait))
            << alice->output();
        kill(*alice);
    }
    // Opened once more, it sends what it left with the same ids.
    auto alice = startPeer("alice", home, {"--mode", "send", "--to", "bob", "--count", "0"});
    // This process was started with a count of 0, so it writes nothing new and has only its
    // predecessors' leftovers to send. "settled" is the sign awaited before it is ended.
    ASSERT_TRUE(loop().runUntil(
        [&] { return alice->output().find(R"("settled":true)") != std::string::npos; }, kWait))
        << alice->output();
    alice->closeInput();
    EXPECT_EQ(alice->wait(), 0);
    EXPECT_EQ(linesWith(alice->output(), R"("failed")"), 0u) << alice->output();

    const auto sent = stored(aliceStore, "bob");
    ASSERT_GE(sent.size(), static_cast<std::size_t>(kKills) * kBurst)
        << "every message is stored before it leaves";
    // Opens the store afresh, after the last process has ended: no message may be left in the
    // state between written and confirmed.
    EXPECT_TRUE(sys::IMStore(aliceStore).deliveringMessages().empty());
    const auto conversation = bob.client->conversationForChatter("alice");
    // Delivery to bob is separate from the confirmation to alice, so it is awaited by itself.
    // Waiting for "at least" and then comparing exactly keeps a surplus from passing unnoticed.
    ASSERT_TRUE(loop().runUntil(
        [&] { return conversation->messagesCount() >= static_cast<std::int64_t>(sent.size()); },
        kWait))
        << conversation->messagesCount() << " of " << sent.size();
    const auto received = stored(sys::Paths::library() / "IMStore" / "bob", "alice");
    EXPECT_EQ(received.size(), sent.size()) << "a message sent again is kept once";
    // Checks both ends for each message: the sender's store says delivered, and the receiver's
    // store has the same id. Either one alone would let a false confirmation or an unnoticed
    // delivery through.
    for (const auto& [id, message] : sent) {
        EXPECT_EQ(message->deliveryState(), sys::IMMessageStatus::Delivered) << id;
        EXPECT_TRUE(received.contains(id)) << message->firstBody()->text;
    }
}

TEST_F(XmppTransportTest, AnAccountAwayAtSendTimeGetsItsMessagesOnLogin) {
    Phone alice = phone();
    ASSERT_EQ(login(*alice.client, "alice"), std::nullopt);
    const auto first = send(*alice.client, "carol", sys::IMMessageBody::textBody("first"),
                            sys::Value::dictionary({{"n", 1}}));
    const auto second = send(*alice.client, "carol", sys::IMMessageBody::textBody("second"));
    send(*alice.client, "nobody", sys::IMMessageBody::textBody("to no one"));
    // The server answers in order, so the three results can be matched by index with the three
    // sends above, the undeliverable one being the last.
    ASSERT_TRUE(loop().runUntil([&] { return alice.heard->sent.size() == 3; }, kWait));
    EXPECT_EQ(alice.heard->sent[0], std::nullopt) << "the server keeps it for carol";
    EXPECT_EQ(alice.heard->sent[1], std::nullopt);
    ASSERT_TRUE(alice.heard->sent[2]) << "an account the service does not know";
    EXPECT_EQ(alice.heard->sent[2]->code, static_cast<std::int64_t>(sys::IMErrorCode::MessageLost));

    Phone carol = phone();
    ASSERT_EQ(login(*carol.client, "carol"), std::nullopt);
    ASSERT_TRUE(loop().runUntil([&] { return carol.heard->offline.size() == 2; }, kWait));
    // Both messages come in a single call and nothing comes as live, so an app can treat what
    // waited as one batch.
    EXPECT_EQ(carol.heard->offlineBatches, 1);
    EXPECT_TRUE(carol.heard->received.empty());
    EXPECT_EQ(carol.heard->offline[0]->messageId(), first->messageId());
    EXPECT_EQ(carol.heard->offline[0]->firstBody()->text, "first");
    EXPECT_EQ(json(carol.heard->offline[0]->ext()), R"({"n":1})");
    EXPECT_EQ(carol.heard->offline[1]->messageId(), second->messageId());
    EXPECT_EQ(carol.heard->offline[1]->from(), "alice");
    // Kept messages carry the time the server took them, not the time of the login.
    const auto realNow = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    // The stamp comes from the server's real clock, while the test's own clock is manual. It is
    // therefore compared with the system's time, with a minute's tolerance in milliseconds.
    EXPECT_NEAR(static_cast<double>(carol.heard->offline[0]->timestamp()),
                static_cast<double>(realNow), 60'000.0);

    // Away again after a logoff: only what came since arrives at the next login.
    carol.client->logoff(false);
    // Sent before the server has seen carol go, it would reach the session going away.
    ASSERT_TRUE(loop().runUntil([&] { return !carol.transport->isClosing(); }, kWait));
    send(*alice.client, "carol", sys::IMMessageBody::textBody("third"));
    ASSERT_TRUE(loop().runUntil([&] { return alice.heard->sent.size() == 4; }, kWait));
    ASSERT_EQ(login(*carol.client, "carol"), std::nullopt);
    // Heard keeps the first login's two messages, so the second batch brings the total to three
    // and the new message has index 2. A total of five would mean that the first two had been
    // handed over again.
    ASSERT_TRUE(loop().runUntil([&] { return carol.heard->offlineBatches == 2; }, kWait));
    ASSERT_EQ(carol.heard->offline.size(), 3u);
    EXPECT_EQ(carol.heard->offline[2]->firstBody()->text, "third");
}

TEST_F(XmppTransportTest, WhenTheServerComesBackTheClientsReconnectAndSaySo) {
    // A failed try is not told to the delegates before the give-up. The captured log is where this
    // test can see that it took place.
    sys::Log::Capture log;
    Phone alice = phone();
    Phone bob = phone();
    ASSERT_EQ(login(*alice.client, "alice"), std::nullopt);
    ASSERT_EQ(login(*bob.client, "bob"), std::nullopt);

    killServerUnder(alice, bob);
    // Logged in and connected are two different states: a lost connection keeps the account, and
    // so a message can still be accepted and wait.
    EXPECT_TRUE(alice.client->isLoggedIn());
    const auto waiting = send(*alice.client, "bob", sys::IMMessageBody::textBody("while down"));
    // Running until idle gives a wrongly reported failure the chance to arrive before the next
    // lines state that there is none.
    loop().runUntilIdle();
    EXPECT_TRUE(alice.heard->sent.empty()) << "it waits for the connection";
    EXPECT_EQ(waiting->deliveryState(), sys::IMMessageStatus::Delivering);

    // The first try finds nobody; it is not the end of the reconnection.
    clock().advance(sys::XmppTransport::kReconnectDelay);
    ASSERT_TRUE(loop().runUntil(
        [&] {
            return log.contains("the login of alice failed") &&
                   log.contains("the login of bob failed");
        },
        kWait));
    loop().runUntilIdle();
    EXPECT_TRUE(alice.heard->reconnects.empty());

    server.start();
    ASSERT_TRUE(server.isRunning());
    // The delay doubles after the failed try at 2 s, so the next one is due 4 s later, which is
    // this step. The server has to run before the clock moves, or this try would fail as well and
    // put the next one 8 s away.
    clock().advance(2 * sys::XmppTransport::kReconnectDelay);
    ASSERT_TRUE(loop().runUntil(
        [&] { return alice.heard->reconnects.size() == 1 && bob.heard->reconnects.size() == 1; },
        kWait));
    EXPECT_EQ(alice.heard->reconnects[0], std::nullopt);
    EXPECT_EQ(bob.heard->reconnects[0], std::nullopt) << bob.heard->reconnects[0]->domain << "\n"
                                                      << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(alice.client->isConnected());

    const auto back = send(*alice.client, "bob", sys::IMMessageBody::textBody("back"));
    ASSERT_TRUE(loop().runUntil(
        [&] {
            return bob.heard->receivedWithId(back->messageId()) != nullptr &&
                   alice.heard->sent.size() == 2;
        },
        kWait));
    // Checked through `arrivals`, because "while down" may reach bob live or as a kept message,
    // depending on whose reconnection finished first.
    EXPECT_EQ(bob.heard->arrivals, (std::vector<std::string>{"while down", "back"}));
    EXPECT_EQ(alice.heard->sent, (std::vector<std::optional<sys::Error>>(2, std::nullopt)));
    EXPECT_EQ(waiting->deliveryState(), sys::IMMessageStatus::Delivered);
}

// Follows the back-off second by second to show two things: a message written meanwhile triggers a
// try of its own, and that extra try does not shift the schedule of the others.
TEST_F(XmppTransportTest, AMessageWrittenWhileReconnectingHasTheConnectionTriedAtOnce) {
    sys::Log::Capture log;
    Phone alice = phone();
    ASSERT_EQ(login(*alice.client, "alice"), std::nullopt);
    auto failedTries = [&] {
        const auto lines = log.lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("the login of alice failed") != std::string::npos;
        });
    };
    server.kill();
    ASSERT_TRUE(loop().runUntil([&] { return !alice.client->isConnected(); }, kWait));
    // The tries 2, 6, 14 and 30 s after the loss find nobody; the next is due at 62 s.
    long tries = 0;
    // The delays double from 2 s: 2, 2 + 4 = 6, 6 + 8 = 14, 14 + 16 = 30. Each failure has to be
    // awaited before the clock moves on, because the next try is scheduled only once the current
    // one has ended.
    for (const double delay : {2.0, 4.0, 8.0, 16.0}) {
        clock().advance(delay);
        ++tries;
        ASSERT_TRUE(loop().runUntil([&] { return failedTries() == tries; }, kWait));
    }
    // Written at 40 s with the server still away: the try it asks for finds nobody, and the
    // back-off's own try still comes at 62 s.
    clock().advance(10);
    const auto early = send(*alice.client, "bob", sys::IMMessageBody::textBody("at 40 s"));
    ASSERT_TRUE(loop().runUntil([&] { return failedTries() == 5; }, kWait));
    // From 40 s this leads to 61.5 s, half a second before the regular try. The count must still
    // be 5, four regular tries and the one asked for; the next half second then brings the sixth.
    clock().advance(21.5);
    loop().runUntilIdle();
    EXPECT_EQ(failedTries(), 5);
    clock().advance(0.5);
    ASSERT_TRUE(loop().runUntil([&] { return failedTries() == 6; }, kWait));
    EXPECT_EQ(early->deliveryState(), sys::IMMessageStatus::Delivering);

    // Back at 62 s, after that try; the next is due at 122 s. Written at 70 s, a message goes.
    server.start();
    ASSERT_TRUE(server.isRunning());
    clock().advance(8);
    loop().runUntilIdle();
    // The server has been running again while the clock went from 62 s to 70 s, yet the client has
    // not found it. The following delay would be 64 s and is capped at 60, which puts the next
    // regular try at 122 s.
    ASSERT_FALSE(alice.client->isConnected());
    const double writtenAt = clock().now();
    const auto message = send(*alice.client, "bob", sys::IMMessageBody::textBody("at 70 s"));
    ASSERT_TRUE(loop().runUntil(
        [&] { return message->deliveryState() == sys::IMMessageStatus::Delivered; }, kWait))
        << "it waited for the try at 122 s";
    // The clock has not moved since the message was written, so no timer can have brought the
    // connection back; the message itself did.
    EXPECT_EQ(clock().now(), writtenAt);
    EXPECT_TRUE(alice.client->isConnected());
    EXPECT_EQ(early->deliveryState(), sys::IMMessageStatus::Delivered);
    EXPECT_EQ(alice.heard->sent, (std::vector<std::optional<sys::Error>>(2, std::nullopt)));
}

TEST_F(XmppTransportTest, WhatIsWrittenWhileTheServerIsDownGoesOnceAndInOrderWhenItIsBack) {
    Phone alice = phone();
    Phone bob = phone();
    ASSERT_EQ(login(*alice.client, "alice"), std::nullopt);
    ASSERT_EQ(login(*bob.client, "bob"), std::nullopt);
    std::vector<std::string> texts;
    auto say = [&](int n) {
        texts.push_back("m" + std::to_string(n));
        send(*alice.client, "bob", sys::IMMessageBody::textBody(texts.back()));
    };
    // The server stops while a burst is on its way: some reached bob, some are unconfirmed.
    for (int n = 0; n < 10; ++n) say(n);
    // Three of ten arrivals are enough to know that the burst is under way. How many of the rest
    // reached the server or were confirmed is left open, and the checks below hold for any such
    // split.
    ASSERT_TRUE(loop().runUntil([&] { return bob.heard->arrivals.size() >= 3; }, kWait));
    killServerUnder(alice, bob);
    for (int n = 10; n < 20; ++n) say(n);
    loop().runUntilIdle();
    for (const auto& error : alice.heard->sent) EXPECT_EQ(error, std::nullopt);

    server.start();
    ASSERT_TRUE(runWithTimers({&alice, &bob},
                              [&] {
                                  return alice.heard->sent.size() == texts.size() &&
                                         bob.heard->arrivals.size() >= texts.size();
                              }))
        << alice.heard->sent.size() << " confirmed, " << bob.heard->arrivals.size() << " arrived";
    // A second copy of a message could still be on its way when the counts are reached. Draining
    // the loop lets it show up, and comparing the whole list then catches duplicates, gaps and a
    // changed order at once.
    loop().runUntilIdle();
    for (const auto& error : alice.heard->sent) EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(bob.heard->arrivals, texts) << "each once, in the order written";
}

TEST_F(XmppTransportTest, WhatWaitsFailsOnLogoffOrWhenReconnectingGivesUp) {
    auto settings = this->settings();
    settings.giveUpAfter = 10;
    Phone alice = phone(settings);
    Phone bob = phone();
    ASSERT_EQ(login(*alice.client, "alice"), std::nullopt);
    ASSERT_EQ(login(*bob.client, "bob"), std::nullopt);
    killServerUnder(alice, bob);

    // Logging off ends the wait of bob's message.
    const auto bobs = send(*bob.client, "alice", sys::IMMessageBody::textBody("signed out"));
    loop().runUntilIdle();
    EXPECT_TRUE(bob.heard->sent.empty());
    bob.client->logoff(false);
    // The loop is not run between the logoff and this check, so the waiting message has to fail
    // within the logoff call itself.
    ASSERT_EQ(bob.heard->sent.size(), 1u);
    ASSERT_TRUE(bob.heard->sent[0]);
    EXPECT_EQ(bob.heard->sent[0]->code, static_cast<std::int64_t>(sys::IMErrorCode::NotLoggedIn));

    // Alice's client tries until the setting's seconds have passed, then gives up.
    const auto alices = send(*alice.client, "bob", sys::IMMessageBody::textBody("given up"));
    // Only alice is passed in: bob has logged off and makes no further tries. With a limit of 10 s
    // the tries at 2 and 6 s fit in, while the next by doubling would fall at 14 s.
    ASSERT_TRUE(runWithTimers({&alice}, [&] { return !alice.heard->reconnects.empty(); }));
    ASSERT_TRUE(alice.heard->reconnects[0]);
    // No step before runWithTimers moves the clock, so the distance from its start is the time
    // since the connection was lost.
    EXPECT_GE(clock().now() - sys::ManualClock::kDefaultStart, 10);
    ASSERT_EQ(alice.heard->sent.size(), 1u);
    ASSERT_TRUE(alice.heard->sent[0]);
    EXPECT_EQ(alice.heard->sent[0]->code,
              static_cast<std::int64_t>(sys::IMErrorCode::ConnectionLost));
    EXPECT_TRUE(alice.client->isLoggedIn()) << "the client goes on trying";
    EXPECT_FALSE(alice.client->isConnected());
    // Reads alice's store from disk as well, because a message left as delivering there would be
    // taken for one still to be sent at the next start.
    const sys::IMStore store(sys::Paths::library() / "IMStore" / "alice");
    EXPECT_TRUE(store.deliveringMessages().empty());
    EXPECT_EQ(alice.client->storedMessage("bob", "alice", alices->messageId())->deliveryState(),
              sys::IMMessageStatus::Failed);
    EXPECT_EQ(bobs->deliveryState(), sys::IMMessageStatus::Failed);
}

TEST_F(XmppTransportTest, AfterGivingUpTheClientStillTriesAndAResendGoesOutOnceTheServerIsBack) {
    sys::Log::Capture log;
    auto settings = this->settings();
    settings.giveUpAfter = 10;
    Phone alice = phone(settings);
    ASSERT_EQ(login(*alice.client, "alice"), std::nullopt);
    auto tries = [&] {
        const auto lines = log.lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("the login of alice failed") != std::string::npos;
        });
    };

    // Each way back after the give-up, with the server gone and then back.
    struct Way {
        const char* name;
        std::function<void()> take;
    };
    // Declared before the table because the resend's lambda holds a reference to it. Each round
    // puts its own failed message here, so by the time that way is taken it resends the message of
    // its own round.
    sys::IMMessagePtr failed;
    const std::vector<Way> ways = {
        // (The pause below has had kMaxReconnectDelay of it; a login's own time-out must not
        // pass before the server can answer.)
        {"the slower pace",
         [&] {
             // The pause in the loop has already used up 60 s of the 300 s pace, so 240 s remain.
             // Advancing the full 300 would run 60 s past the moment of the try.
             clock().advance(sys::XmppTransport::kBackgroundRetryDelay -
                             sys::XmppTransport::kMaxReconnectDelay);
         }},
        {"the foreground",
         [&] { alice.client->applicationEvent(sys::IMApplicationEvent::WillEnterForeground); }},
        {"a change of the network", [&] { alice.client->reconnectNow(); }},
        {"a resend", [&] { alice.client->resendMessage(failed); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        server.kill();
        ASSERT_TRUE(loop().runUntil([&] { return !alice.client->isConnected(); }, kWait));
        // The lists keep growing over the four rounds, so each round compares with the counts it
        // found at its start.
        const std::size_t reconnects = alice.heard->reconnects.size();
        const std::size_t sent = alice.heard->sent.size();
        failed = send(*alice.client, "bob", sys::IMMessageBody::textBody(way.name));
        ASSERT_TRUE(
            runWithTimers({&alice}, [&] { return alice.heard->reconnects.size() > reconnects; }));
        ASSERT_TRUE(alice.heard->reconnects.back()) << "gave up";
        ASSERT_EQ(alice.heard->sent.size(), sent + 1);
        EXPECT_TRUE(alice.heard->sent.back()) << "what waited failed";
        EXPECT_TRUE(alice.client->isLoggedIn());

        // Nothing more is tried before the slower pace comes round, or someone asks.
        const int before = tries();
        // 60 s is the longest gap the back-off can have. Had it gone on after the give-up, a try
        // would fall within this step, so an unchanged count shows that it has ended.
        clock().advance(sys::XmppTransport::kMaxReconnectDelay);
        loop().runUntilIdle();
        EXPECT_EQ(tries(), before);

        server.start();
        ASSERT_TRUE(server.isRunning());
        way.take();
        ASSERT_TRUE(loop().runUntil([&] { return alice.client->isConnected(); }, kWait))
            << ::testing::PrintToString(log.lines());
        EXPECT_EQ(alice.heard->reconnects.back(), std::nullopt);
    }
    // The resend went out as soon as the connection was back.
    ASSERT_TRUE(loop().runUntil(
        [&] { return failed->deliveryState() == sys::IMMessageStatus::Delivered; }, kWait));
    EXPECT_EQ(alice.heard->sent.back(), std::nullopt);
    Phone bob = phone();
    ASSERT_EQ(login(*bob.client, "bob"), std::nullopt);
    ASSERT_TRUE(loop().runUntil([&] { return !bob.heard->offline.empty(); }, kWait));
    // Four messages failed while the server was down, one per round, and only the last was sent
    // again. A single kept message means that the other three were not sent behind the user's back
    // on a later reconnection.
    ASSERT_EQ(bob.heard->offline.size(), 1u) << "only the resent message was taken";
    EXPECT_EQ(bob.heard->offline[0]->messageId(), failed->messageId());
}

TEST_F(XmppTransportTest, AfterGivingUpAMessageHasTheConnectionTriedAndFailsOnlyIfItIsNotThere) {
    auto settings = this->settings();
    settings.giveUpAfter = 10;
    Phone alice = phone(settings);
    ASSERT_EQ(login(*alice.client, "alice"), std::nullopt);
    server.kill();
    ASSERT_TRUE(runWithTimers({&alice}, [&] { return !alice.heard->reconnects.empty(); }));
    // The server is still away: a new message fails at once, without waiting for the pace.
    const double gaveUpAt = clock().now();
    const auto lost = send(*alice.client, "bob", sys::IMMessageBody::textBody("still away"));
    // No clock step is needed here: the message has the connection tried at once, and that try's
    // failure ends the message too. The unchanged clock below confirms it.
    ASSERT_TRUE(loop().runUntil([&] { return alice.heard->sent.size() == 1; }, kWait));
    EXPECT_TRUE(alice.heard->sent[0]);
    EXPECT_EQ(lost->deliveryState(), sys::IMMessageStatus::Failed);
    EXPECT_EQ(clock().now(), gaveUpAt);
    // Back: the next one goes.
    server.start();
    const auto back = send(*alice.client, "bob", sys::IMMessageBody::textBody("back"));
    ASSERT_TRUE(loop().runUntil([&] { return alice.heard->sent.size() == 2; }, kWait));
    EXPECT_EQ(alice.heard->sent[1], std::nullopt);
    EXPECT_EQ(back->deliveryState(), sys::IMMessageStatus::Delivered);
}

TEST_F(XmppTransportTest, AStalledServerConfirmsLateAndNothingShowsFailed) {
    Phone alice = phone();
    Phone bob = phone();
    ASSERT_EQ(login(*alice.client, "alice"), std::nullopt);
    ASSERT_EQ(login(*bob.client, "bob"), std::nullopt);
    // Their logins' readings of the archive are over before the server stands still.
    ASSERT_TRUE(loop().runUntil(
        [&] { return !alice.transport->awaitsServer() && !bob.transport->awaitsServer(); }, kWait));
    // The server stands still with the connections open: what alice writes reaches it, and
    // no answer comes back, for longer than a confirmation may take.
    server.pause();
    std::vector<sys::IMMessagePtr> written;
    for (const char* text : {"one", "two", "three"}) {
        written.push_back(send(*alice.client, "bob", sys::IMMessageBody::textBody(text)));
    }
    loop().runUntilIdle();
    // One second past the 30 s time-out, so the client treats the connection as stalled and drops
    // it. The pause itself left the connections open, so without this time-out the client would
    // have no sign of trouble.
    clock().advance(sys::XmppTransport::kAnswerTimeout + 1);
    loop().runUntilIdle();
    EXPECT_TRUE(alice.heard->sent.empty()) << "none failed while the server stood still";
    for (const auto& message : written) {
        EXPECT_EQ(message->deliveryState(), sys::IMMessageStatus::Delivering);
    }

    server.resume();
    // The server may now handle both what was written before the stall and what is sent again on
    // the new connection. The same text can therefore reach bob twice, and it is the id that lets
    // him keep it once.
    ASSERT_TRUE(runWithTimers({&alice, &bob},
                              [&] {
                                  return alice.heard->sent.size() == written.size() &&
                                         bob.heard->arrivals.size() >= written.size();
                              }))
        << alice.heard->sent.size() << " confirmed, " << bob.heard->arrivals.size() << " arrived";
    loop().runUntilIdle();
    for (const auto& error : alice.heard->sent) EXPECT_EQ(error, std::nullopt);
    for (const auto& message : written) {
        // Asks the store and not the message objects, so that the state an app would load after a
        // restart is the one checked.
        EXPECT_EQ(
            alice.client->storedMessage("bob", "alice", message->messageId())->deliveryState(),
            sys::IMMessageStatus::Delivered);
    }
    EXPECT_EQ(bob.heard->arrivals, (std::vector<std::string>{"one", "two", "three"}))
        << "each once, in order";
}

// What the sender's phone marks on its own copy while the message is on its way (a voice clip
// played while it shows "sending") stays on that phone: the message sent again after a stall
// is the one sent first, so the receiver keeps it once, unmarked.
TEST_F(XmppTransportTest, AMessageSentAgainAfterAStallCarriesWhatWentFirst) {
    struct Mark {
        const char* name;
        std::function<void(sys::IMMessage&)> apply;
    };
    // The two ways differ in what they touch. The first gives the message a new dictionary, while
    // the second alters the one it already holds, and a transport that kept a reference to that
    // dictionary for the resend would send the change along.
    const Mark marks[] = {
        {"a new extension",
         [](sys::IMMessage& message) {
             sys::Dictionary copy = *message.ext().asDictionary();
             copy.set("isPlayed", true);
             message.setExt(sys::Value(std::move(copy)));
         }},
        {"the extension changed in place",
         [](sys::IMMessage& message) { message.ext().asDictionary()->set("isPlayed", true); }},
    };
    Phone alice = phone();
    Phone bob = phone();
    ASSERT_EQ(login(*alice.client, "alice"), std::nullopt);
    ASSERT_EQ(login(*bob.client, "bob"), std::nullopt);
    // Their logins' readings of the archive are over before the server stands still.
    ASSERT_TRUE(loop().runUntil(
        [&] { return !alice.transport->awaitsServer() && !bob.transport->awaitsServer(); }, kWait));
    for (const Mark& mark : marks) {
        SCOPED_TRACE(mark.name);
        // The lists are emptied for each mark, so the counts of 1 and 2 below refer to this round
        // alone.
        bob.heard->arrivals.clear();
        bob.heard->received.clear();
        alice.heard->sent.clear();
        server.pause();
        const auto clip =
            send(*alice.client, "bob", sys::IMMessageBody::textBody(mark.name),
                 sys::Value(sys::Dictionary{{"isPlayed", false}, {"order", std::string("7")}}));
        // Lets the message go out before it is marked. Otherwise the mark could already be part of
        // the first copy, and the comparison would say nothing about the second.
        loop().runUntilIdle();
        mark.apply(*clip);
        // The stored copy carries the mark as well, so a resend built from the store would be
        // noticed just like one built from the message object.
        ASSERT_TRUE(alice.client->updateMessageExtToDB(*clip));
        clock().advance(sys::XmppTransport::kAnswerTimeout + 1);
        loop().runUntilIdle();
        server.resume();
        ASSERT_TRUE(runWithTimers({&alice, &bob}, [&] {
            return alice.heard->sent.size() == 1 && !bob.heard->arrivals.empty();
        }));
        // A second copy would arrive behind the first: a later message shows that none came.
        // Its confirmation may come after bob has it: the next round counts from both.
        send(*alice.client, "bob", sys::IMMessageBody::textBody("after"));
        ASSERT_TRUE(runWithTimers({&alice, &bob}, [&] {
            return alice.heard->sent.size() == 2 && bob.heard->arrivals.back() == "after";
        }));
        // A stray second copy would stand between the two texts, since bob gets alice's messages
        // in the order they were sent.
        EXPECT_EQ(bob.heard->arrivals, (std::vector<std::string>{mark.name, "after"}));
        const auto kept = bob.client->storedMessage("alice", "alice", clip->messageId());
        ASSERT_TRUE(kept);
        EXPECT_EQ(json(kept->ext()), R"({"isPlayed":false,"order":"7"})");
    }
    // Two marks with two messages each, the marked one and "after", make four.
    EXPECT_EQ(bob.client->conversationForChatter("alice")->messagesCount(), 4)
        << "each message kept once";
}

TEST_F(XmppTransportTest, AWrongPasswordIsRefusedAndASecondLoginTakesTheAccountOver) {
    Phone first = phone();
    const auto refused = login(*first.client, "alice", "not-the-password");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, static_cast<std::int64_t>(sys::IMErrorCode::LoginRefused));
    EXPECT_FALSE(first.client->isLoggedIn());
    // An account name that brings a domain of its own is refused like a wrong password. The name
    // must be the bare account, since the transport adds the domain itself.
    const auto badName = login(*first.client, "alice@elsewhere.example");
    ASSERT_TRUE(badName);
    EXPECT_EQ(badName->code, static_cast<std::int64_t>(sys::IMErrorCode::LoginRefused));

    ASSERT_EQ(login(*first.client, "alice"), std::nullopt);
    Phone second = phone();
    ASSERT_EQ(login(*second.client, "alice"), std::nullopt);
    ASSERT_TRUE(loop().runUntil([&] { return !first.client->isLoggedIn(); }, kWait));
    // 8 s of clock time cover the tries at 2 and 6 s that an ordinary lost connection would bring.
    // Had the first phone made one, it would have thrown the second out in turn.
    clock().advance(4 * sys::XmppTransport::kReconnectDelay);
    loop().runUntilIdle();
    EXPECT_FALSE(first.client->isConnected()) << "no fight over the account";
    EXPECT_TRUE(first.heard->reconnects.empty());
    EXPECT_TRUE(second.client->isConnected());
}

// ---- Against a server that says strange things.

class XmppBadServerTest : public XmppTestBase {
protected:
    sys::XmppTransport::Settings settings() const override {
        return {"127.0.0.1", server.port(), "localhost", "drapolix", ""};
    }

    // `inside` goes into the stanza as raw XML without escaping, so a test can send damaged
    // content. The default sender belongs to the domain the client is set to; a sender from
    // elsewhere is turned away, as m6 shows further down.
    static std::string message(const std::string& id, const std::string& inside,
                               const std::string& type = "chat",
                               const std::string& from = "alice@localhost/phone") {
        return "<message type='" + type + "' id='" + id + "' from='" + from +
               "' to='bob@localhost/drapolix'>" + inside + "</message>";
    }

    std::vector<std::string> receivedIds(const Heard& heard) const {
        std::vector<std::string> ids;
        for (const auto& m : heard.received) ids.push_back(m->messageId());
        return ids;
    }

    testing::FakeXmppServer server{"bob"};
};

// Sends one good message, a series of damaged or unwanted ones and a good one at the end. The
// stream is read in order, so once m7 has arrived the client has decided on everything before it,
// and the list of ids is final.
TEST_F(XmppBadServerTest, BadInputIsReportedAndLosesNothingElse) {
    sys::Log::Capture log;
    Phone bob = phone();
    ASSERT_EQ(login(*bob.client, "bob"), std::nullopt);
    const std::string ns = sys::XmppPacketCodec::kNamespace;
    server.send(message("m1", "<body>first</body>"));
    // Only the extension is damaged here, so the text is still delivered, with no extension, and
    // the log says why.
    server.send(message("m2", "<body>second</body><ext xmlns='" + ns + "'>{broken</ext>"));
    server.send(message("m3", "<body>room</body>", "groupchat"));
    // 70 * 1024 makes a text of 71,680 bytes, beyond what the connection accepts for one stanza.
    // The message is dropped and logged, but the stream goes on.
    server.send(message("m4", "<body>" + std::string(70 * 1024, 'x') + "</body>"));
    server.send(
        message("m5", "<body>fallback</body><bodies xmlns='" + ns + "'>[{\"type\":42}]</bodies>"));
    server.send(
        "<iq type='get' id='q1' from='localhost'><query xmlns='urn:example:unknown'/></iq>");
    server.send(message("m6", "<body>hi</body>", "chat", "alice@elsewhere.example/phone"));
    server.send(message("m7", "<body>last</body>"));

    ASSERT_TRUE(loop().runUntil([&] { return bob.heard->receivedWithId("m7") != nullptr; }, kWait));
    EXPECT_EQ(receivedIds(*bob.heard), (std::vector<std::string>{"m1", "m2", "m5", "m7"}));
    const auto m2 = bob.heard->receivedWithId("m2");
    EXPECT_EQ(m2->firstBody()->text, "second");
    EXPECT_TRUE(m2->ext().isNone());
    EXPECT_EQ(bob.heard->receivedWithId("m5")->firstBody()->text, "fallback");
    EXPECT_TRUE(
        log.contains("message m2 from alice@localhost/phone: its extension is not a JSON object"));
    EXPECT_TRUE(
        log.contains("message m3 from alice@localhost/phone: messages of type \"groupchat\""));
    EXPECT_TRUE(
        log.contains("message m4 from alice@localhost/phone: larger than the connection accepts"));
    EXPECT_TRUE(log.contains("message m5 from alice@localhost/phone: 1 body of an unknown type"));
    EXPECT_TRUE(log.contains("message m6 from alice@elsewhere.example/phone: the sender is not"));
    // The error reply travels from client to server, independently of the messages awaited above,
    // so it needs a wait of its own.
    ASSERT_TRUE(loop().runUntil(
        [&] { return server.received().find("service-unavailable") != std::string::npos; }, kWait))
        << "a request the client does not know gets an error, as XMPP asks";
    EXPECT_TRUE(bob.client->isConnected());
}

TEST_F(XmppBadServerTest, XmlThatDoesNotParseEndsTheConnectionWhichComesBack) {
    sys::Log::Capture log;
    Phone bob = phone();
    ASSERT_EQ(login(*bob.client, "bob"), std::nullopt);
    server.send(message("m1", "<body>first</body>"));
    // The body is closed by the wrong tag. A stream is one long XML document, so unlike a bad
    // extension this cannot be skipped over: the parser has lost its place and the connection has
    // to be made anew.
    server.send("<message id='m2'><body>broken</message>");
    ASSERT_TRUE(loop().runUntil([&] { return !bob.client->isConnected(); }, kWait));
    EXPECT_TRUE(bob.heard->receivedWithId("m1"));
    EXPECT_TRUE(log.contains("the server sent XML that does not parse"));

    clock().advance(sys::XmppTransport::kReconnectDelay);
    ASSERT_TRUE(loop().runUntil([&] { return bob.heard->reconnects.size() == 1; }, kWait));
    EXPECT_EQ(bob.heard->reconnects[0], std::nullopt);
    // The first login and one reconnection. A higher number would mean that the client had
    // connected more often than its one due try.
    EXPECT_EQ(server.sessions(), 2);
    server.send(message("m3", "<body>again</body>"));
    ASSERT_TRUE(loop().runUntil([&] { return bob.heard->receivedWithId("m3") != nullptr; }, kWait));
}

TEST_F(XmppBadServerTest, OnlyTheServersStampOnWhatItKeptDatesAMessage) {
    using Moment = testing::FakeXmppServer::LoginMoment;
    auto delay = [](const char* stamp) {
        return "<delay xmlns='urn:xmpp:delay' from='localhost' stamp='" + std::string(stamp) +
               "'/>";
    };
    // A sender writes a stamp in the server's name into messages it sends to this resource
    // while the login is under way: before the presence, and after what the server kept.
    server.sendWhileLoggingIn(
        message("early", "<body>early</body>" + delay("2099-01-01T00:00:00Z")), Moment::AfterBind);
    server.sendWhileLoggingIn(message("kept", "<body>kept</body>" + delay("2001-09-09T01:46:40Z")),
                              Moment::AfterPresence);
    server.sendWhileLoggingIn(message("live", "<body>live</body>"), Moment::AfterPresence);
    // This message carries a stamp like the kept one, but it follows "live", which has none. The
    // stamped message right after the presence is expected to count as kept, this one as live.
    server.sendWhileLoggingIn(message("late", "<body>late</body>" + delay("2001-01-01T00:00:00Z")),
                              Moment::AfterPresence);
    Phone bob = phone();
    ASSERT_EQ(login(*bob.client, "bob"), std::nullopt);
    // Counts both lists together, so the wait does not assume how the four messages are divided;
    // the checks below decide that.
    ASSERT_TRUE(loop().runUntil(
        [&] { return bob.heard->received.size() + bob.heard->offline.size() == 4; }, kWait));

    ASSERT_EQ(bob.heard->offline.size(), 1u);
    EXPECT_EQ(bob.heard->offline[0]->messageId(), "kept");
    // 2001-09-09T01:46:40Z is exactly 1,000,000,000 seconds after the start of 1970, which gives
    // this number in milliseconds.
    EXPECT_EQ(bob.heard->offline[0]->timestamp(), 1'000'000'000'000) << "the server's stamp";
    EXPECT_EQ(receivedIds(*bob.heard), (std::vector<std::string>{"early", "live", "late"}));
    const std::int64_t arrival = sys::IMTransport::nowMilliseconds();
    for (const char* id : {"early", "live", "late"}) {
        const auto stored = bob.client->storedMessage("alice", "alice", id);
        ASSERT_TRUE(stored) << id;
        // Exact equality is possible because this test does not advance its clock, so the arrivals
        // and the reading above fall at the same moment.
        EXPECT_EQ(stored->timestamp(), arrival) << id << " is dated by its arrival";
    }
    // The three live messages share one timestamp, so this also shows that among equal times the
    // one that arrived last counts as the latest.
    EXPECT_EQ(bob.client->conversationForChatter("alice")->latestMessage()->messageId(), "late");
}

TEST_F(XmppBadServerTest, TheLoginsPingsAndPresenceReachTheServerInOnePiece) {
    // A server handles what one read brings one stanza after the other, and what another
    // session sends only between reads. Written at once, the ping before the presence, the
    // presence (the server hands over what it kept while handling it) and the ping after it
    // leave no gap where another sender's message, with a stamp in the server's name, could
    // pass for one the server kept.
    Phone bob = phone();
    ASSERT_EQ(login(*bob.client, "bob"), std::nullopt);
    // The value belongs to the latest login and is no running total, as the second check expects 1
    // again after another login.
    EXPECT_EQ(server.loginSegments(), 1);
    bob.client->logoff(false);
    ASSERT_EQ(login(*bob.client, "bob"), std::nullopt);
    EXPECT_EQ(server.loginSegments(), 1) << "again at the next login";
}

TEST_F(XmppBadServerTest, WhereTlsIsRequiredAServerWithoutItGetsNoLogin) {
    // The same server over loopback, as a stream that must have TLS sees it.
    struct Listener : sys::XmppStream::Listener {
        bool connected = false;
        std::optional<sys::XmppStream::Failure> ended;
        void streamDidConnect() override { connected = true; }
        void streamDidReceive(sys::XmppElement) override {}
        void streamDidDisconnect(sys::XmppStream::Failure failure, std::string) override {
            ended = failure;
        }
    } listener;
    // The stream is driven directly, because XmppTransport does not ask for TLS on a loopback
    // address, as the cases below show. The listener is declared first and so outlives the stream
    // that reports to it.
    sys::XmppStream stream(&listener);
    stream.connect({"127.0.0.1", server.port(), "bob@localhost/drapolix", password("bob"), true});
    ASSERT_TRUE(loop().runUntil([&] { return listener.ended.has_value(); }, kWait));
    EXPECT_FALSE(listener.connected);
    // "<auth" opens the SASL request that would carry the password. Searching all the server
    // received for it shows that the client stopped before that step, not merely that the login
    // failed.
    EXPECT_EQ(server.received().find("<auth"), std::string::npos)
        << "the password (PLAIN, all this server offers) never left in the clear";
    EXPECT_EQ(server.sessions(), 0);

    struct Case {
        const char* host;
        bool tls;
    };
    for (const Case& c :
         {Case{"127.0.0.1", false}, Case{"127.1.2.3", false}, Case{"localhost", false},
          Case{"::1", false}, Case{"10.0.0.7", true}, Case{"im.example.com", true},
          Case{"127.0.0.1.example.com", true}, Case{"127.0.0.256", true}, Case{"127.evil", true}}) {
        EXPECT_EQ(sys::XmppTransport::requiresTls(c.host), c.tls) << c.host;
    }
}

// ---- Which transport the settings choose.

class IMTransportChoiceTest : public testing::SandboxTest {};

TEST_F(IMTransportChoiceTest, SettingsChooseTheTransportAndTheServer) {
    auto& config = sys::Config::shared();
    EXPECT_TRUE(dynamic_cast<sys::IMHubTransport*>(sys::IMTransport::makeConfigured().get()))
        << "test processes use the IM service inside the process";
    config.setForTesting("im_transport", "xmpp");
    // dynamic_cast gives null for another class, so the check is on the type actually built. The
    // transport is a temporary and is gone at the end of the statement.
    EXPECT_TRUE(dynamic_cast<sys::XmppTransport*>(sys::IMTransport::makeConfigured().get()));
    {
        sys::Log::Capture log;
        config.setForTesting("im_transport", "carrier pigeon");
        // An unknown value leads to the XMPP transport and a line in the log, not to the
        // in-process service that applies when nothing is set.
        EXPECT_TRUE(dynamic_cast<sys::XmppTransport*>(sys::IMTransport::makeConfigured().get()));
        EXPECT_TRUE(log.contains("\"im_transport\" is neither"));
    }

    // Read before the settings below are changed: settingsFromConfig looks at the configuration at
    // each call, so later it would return the chosen values.
    const auto defaults = sys::XmppTransport::settingsFromConfig();
    EXPECT_EQ(defaults.giveUpAfter, sys::XmppTransport::kGiveUpAfter);
    EXPECT_EQ(defaults.host, "127.0.0.1");
    EXPECT_EQ(defaults.port, 5222);
    EXPECT_EQ(defaults.domain, "localhost");
    EXPECT_EQ(defaults.fileHost, config.apiHost());

    config.setForTesting("im_host", "10.0.0.7");
    config.setForTesting("im_port", "5333");
    config.setForTesting("im_domain", "chat.example");
    config.setForTesting("im_file_host", "http://files.example");
    config.setForTesting("im_reconnect_give_up", "600");
    const auto chosen = sys::XmppTransport::settingsFromConfig();
    EXPECT_EQ(chosen.giveUpAfter, 600);
    EXPECT_EQ(chosen.host, "10.0.0.7");
    EXPECT_EQ(chosen.port, 5333);
    EXPECT_EQ(chosen.domain, "chat.example");
    EXPECT_EQ(chosen.fileHost, "http://files.example");

    sys::Log::Capture log;
    // A port fits in 16 bits, so 99999 is above the limit of 65535. The result falls back to the
    // default 5222, not to the valid 5333 set earlier, and the give-up time likewise returns to
    // its default instead of 600.
    config.setForTesting("im_port", "99999");
    config.setForTesting("im_reconnect_give_up", "soon");
    EXPECT_EQ(sys::XmppTransport::settingsFromConfig().port, 5222);
    EXPECT_EQ(sys::XmppTransport::settingsFromConfig().giveUpAfter,
              sys::XmppTransport::kGiveUpAfter);
    EXPECT_TRUE(log.contains("\"im_port\" is not a port number"));
    EXPECT_TRUE(log.contains("\"im_reconnect_give_up\" is not a number of seconds"));
}

}  // namespace
