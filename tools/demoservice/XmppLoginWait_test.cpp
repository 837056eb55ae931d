/*
 * Exercises the login probe and the wait built on it against a fake XMPP server, a listener that
 * never answers and a port nobody listens on. The wait's callbacks arrive through the test's run
 * loop, so each test has to run that loop before it looks at its counter.
 */
#include "tools/demoservice/XmppLoginWait.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "platform/foundation/XmppLoginProbe.h"
#include "testing/FakeXmppServer.h"
#include "testing/SandboxTest.h"

namespace {

using namespace std::chrono_literals;
using XmppLoginProbeTest = testing::SandboxTest;

// A port that takes connections (the listener stays open) but never answers: a server still
// starting, or any other program on the port.
class SilentListener {
public:
    // No port is set in the address, so bind() gets port 0 and the kernel picks a free one;
    // getsockname() then reads the choice back.
    SilentListener() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(fd_, 4);
        socklen_t size = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

// A port nothing listens on: bound for a moment, then let go.
int closedPort() {
    // The listener is destroyed on return, after its port number has been read.
    const SilentListener listener;
    return listener.port();
}

TEST_F(XmppLoginProbeTest, OnlyAServerThatOffersAMechanismTakesLogins) {
    const testing::FakeXmppServer server("alice");
    EXPECT_TRUE(sys::offersLogins(server.port(), "localhost", 2s));

    const SilentListener silent;
    EXPECT_FALSE(sys::offersLogins(silent.port(), "localhost", 200ms))
        << "a server that has not answered its stream header yet takes no login";
    EXPECT_FALSE(sys::offersLogins(closedPort(), "localhost", 2s));
}

TEST_F(XmppLoginProbeTest, TheWaitPostsReadyOnceTheServerTakesLogins) {
    const testing::FakeXmppServer server("alice");
    int ready = 0;
    const demoservice::XmppLoginWait wait(server.port(), "localhost", [&ready] { ++ready; });
    EXPECT_TRUE(loop().runUntil([&ready] { return ready > 0; }, 10));
    // Keeps the loop running after the first callback, so that a second one would be counted.
    loop().runUntil([] { return false; }, 0.2);
    EXPECT_EQ(ready, 1) << "posted once";
}

TEST_F(XmppLoginProbeTest, AWaitForAServerThatNeverCameEndsWithItsOwner) {
    int ready = 0;
    {
        const demoservice::XmppLoginWait wait(closedPort(), "localhost", [&ready] { ++ready; });
        loop().runUntil([] { return false; }, 0.2);
    }
    // Runs the loop once more after the wait is gone, to catch a callback that was posted late.
    loop().runUntil([] { return false; }, 0.1);
    EXPECT_EQ(ready, 0);
}

}  // namespace
