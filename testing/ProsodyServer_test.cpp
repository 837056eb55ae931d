#include "testing/ProsodyServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

#include "platform/foundation/XmppLoginProbe.h"

namespace testing {
namespace {

// What a program beside the test gets when it asks for `port` on 127.0.0.1: the errno of its
// bind, 0 when it got the port (and let it go again).
int bindElsewhere(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const int result = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int error = result == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// While the server is down, its port is refused to whoever connects and to whoever else asks
// for it (tests run side by side, each picking free ports), so it starts again on its port.
TEST(ProsodyServerTest, ADownServerKeepsItsPortUntilItStartsAgain) {
    ASSERT_TRUE(ProsodyServer::isInstalled());
    ProsodyServer server;
    ASSERT_TRUE(server.isRunning());
    const int port = server.port();

    server.kill();
    EXPECT_EQ(bindElsewhere(port), EADDRINUSE);
    EXPECT_FALSE(sys::offersLogins(port, server.domain(), std::chrono::seconds(5)))
        << "nobody answers there";

    server.start();
    ASSERT_TRUE(server.isRunning());
    EXPECT_EQ(server.port(), port);
    EXPECT_TRUE(sys::offersLogins(port, server.domain(), std::chrono::seconds(30)));
}

}  // namespace
}  // namespace testing
