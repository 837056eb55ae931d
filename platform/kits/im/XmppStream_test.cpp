#include "platform/kits/im/XmppStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "testing/FakeXmppServer.h"
#include "testing/ProsodyServer.h"
#include "testing/RecordingProxy.h"
#include "testing/SandboxTest.h"
#include "testing/ThreadWakeUps.h"

namespace {

constexpr double kWait = 30;  // seconds of real time for the server
// Long enough for a thread that looks around on a timer (every 100 ms, or 10 ms on TLS, as
// it once did) to show it several times over.
constexpr double kQuietSpan = 0.5;

class XmppStreamRestTest : public testing::SandboxTest {
protected:
    struct Listener : sys::XmppStream::Listener {
        bool connected = false;
        std::optional<sys::XmppStream::Failure> ended;
        std::vector<sys::XmppElement> received;
        void streamDidConnect() override { connected = true; }
        void streamDidReceive(sys::XmppElement stanza) override {
            received.push_back(std::move(stanza));
        }
        void streamDidDisconnect(sys::XmppStream::Failure failure, std::string) override {
            ended = failure;
        }
        bool answered(const std::string& id) const {
            for (const auto& stanza : received) {
                if (stanza.name == "iq" && stanza.attribute("id") == id) return true;
            }
            return false;
        }
    };

    // A ping to the server, answered.
    void roundTrip(sys::XmppStream& stream, Listener& listener, const std::string& id) {
        sys::XmppElement ping("iq");
        ping.attributes = {{"type", "get"}, {"id", id}, {"to", testing::ProsodyServer::kDomain}};
        ping.addChild({"ping", "urn:xmpp:ping"});
        stream.send(std::move(ping));
        ASSERT_TRUE(loop().runUntil([&] { return listener.answered(id); }, kWait));
    }
};

// With a session open and nothing to send or receive, the stream's thread sleeps until
// something comes: none of its wake-ups in a quiet span, over a plain connection and over TLS.
TEST_F(XmppStreamRestTest, AnOpenSessionWithNothingToDoNeverWakesTheThread) {
    ASSERT_TRUE(testing::ProsodyServer::isInstalled());
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "plain");
        testing::ProsodyServer server;
        std::string trusted;
        if (tls) {
            trusted = server.offerTls().string();
            ASSERT_FALSE(trusted.empty());
            // The server's own certificate is the one the client trusts.
            ::setenv("SSL_CERT_FILE", trusted.c_str(), 1);
        }
        ASSERT_TRUE(server.addAccount("alice", "secret"));
        Listener listener;
        {
            // What the server sends goes through a relay that counts it.
            testing::RecordingProxy wire(server.port());
            sys::XmppStream stream(&listener);
            // A stream that requires TLS gets a session only over TLS with a certificate that
            // checks out.
            stream.connect({"127.0.0.1", wire.port(), "alice@localhost/rest", "secret", tls});
            ASSERT_TRUE(
                loop().runUntil([&] { return listener.connected || listener.ended; }, kWait));
            ASSERT_TRUE(listener.connected) << server.output();
            roundTrip(stream, listener, "first");

            // The thread ends the pass that handled the answer, however long that takes: it
            // then waits with no time-out. In the quiet span that follows (a bounded real wait
            // on the run loop's condition, nothing is posted to it) it wakes only for what
            // comes: the server's request for an acknowledgement of the answer may come in it,
            // as late as a busy server sends it. Every wake-up has to be one of the pieces the
            // server sent in the span (the relay counts them), each of which wakes it once at
            // most: a wake-up beyond them read nothing.
            ASSERT_TRUE(loop().runUntil(
                [] { return testing::waitsOnlyForWhatComes(sys::XmppStream::kThreadName); }));
            const auto before = testing::waitsOf(sys::XmppStream::kThreadName);
            const auto pieces = wire.piecesFromServer();
            loop().runUntil([] { return false; }, kQuietSpan);
            const auto woke = testing::waitsOf(sys::XmppStream::kThreadName) - before;
            const auto came = wire.piecesFromServer() - pieces;
            EXPECT_LE(woke, came) << "the thread woke " << woke << " times for " << came
                                  << " pieces from the server";

            // The count does see the thread at work.
            const auto busy = testing::switchesOf(sys::XmppStream::kThreadName);
            roundTrip(stream, listener, "second");
            EXPECT_GT(testing::switchesOf(sys::XmppStream::kThreadName), busy);

            // A stanza of several TLS records arrives whole, though the socket no longer shows
            // what TLS decrypted and libstrophe did not take yet.
            const std::string text(40'000, 'x');
            sys::XmppElement message("message");
            message.attributes = {{"to", "alice@localhost/rest"}, {"type", "chat"}};
            message.addChild({"body"}).text = text;
            stream.send(std::move(message));
            ASSERT_TRUE(loop().runUntil(
                [&] {
                    for (const auto& stanza : listener.received) {
                        const auto* body = stanza.child("body");
                        if (stanza.name == "message" && body && body->text == text) return true;
                    }
                    return false;
                },
                kWait));
            EXPECT_FALSE(listener.ended);
        }
        if (tls) ::unsetenv("SSL_CERT_FILE");
    }
}

class XmppStreamLoginTest : public XmppStreamRestTest {};

// A server that dies between the client's first SASL step and its answer ends the login as a
// failure, and the same stream logs in once the server answers again. Under the sanitizers, what
// the ended connection left of the stream's own shows in the leak check at exit.
TEST_F(XmppStreamLoginTest, AServerThatDiesDuringAuthenticationEndsTheLogin) {
    testing::FakeXmppServer server("alice");
    server.dieAtNextAuthentication();
    Listener listener;
    sys::XmppStream stream(&listener);
    const sys::XmppStream::Endpoint endpoint{"127.0.0.1", server.port(), "alice@localhost/x",
                                             "secret", false};
    stream.connect(endpoint);
    ASSERT_TRUE(loop().runUntil([&] { return listener.ended.has_value(); }, kWait));
    EXPECT_EQ(listener.ended, sys::XmppStream::Failure::Unreachable);
    EXPECT_FALSE(listener.connected);
    // It died at that step: the client had started SCRAM, whose state libstrophe keeps until the
    // server answers.
    EXPECT_NE(server.received().find("mechanism=\"SCRAM-SHA-1\""), std::string::npos)
        << server.received();

    listener.ended.reset();
    stream.connect(endpoint);
    ASSERT_TRUE(loop().runUntil([&] { return listener.connected || listener.ended; }, kWait));
    EXPECT_TRUE(listener.connected);
}

}  // namespace
