#include "platform/net/Reachability.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include <string>
#include <thread>
#include <vector>

#include "testing/ChildProcess.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

using Status = Reachability::Status;

class ReachabilityTest : public ::testing::SandboxTest {
protected:
    Reachability& reachability = Reachability::sharedManager();
    std::vector<Status> reported;

    void listen() {
        reachability.setReachabilityStatusChangeBlock([this](Status s) { reported.push_back(s); });
    }
};

TEST_F(ReachabilityTest, ChangesAreReportedLaterOnTheMainLoopWhileMonitoring) {
    listen();
    EXPECT_EQ(reachability.networkReachabilityStatus(), Status::Unknown);
    reachability.startMonitoring();
    loop().runUntilIdle();
    // What the interfaces say at start: reachable or not, but known.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0], Status::Unknown);
    EXPECT_EQ(reported[0], reachability.networkReachabilityStatus());
    reported.clear();

    for (Status status : {Status::NotReachable, Status::ViaWiFi, Status::ViaWWAN}) {
        reachability.setStatusForTesting(status);
        EXPECT_EQ(reachability.networkReachabilityStatus(), status);
    }
    EXPECT_TRUE(reported.empty());
    loop().runUntilIdle();
    EXPECT_EQ(reported,
              (std::vector<Status>{Status::NotReachable, Status::ViaWiFi, Status::ViaWWAN}));
    EXPECT_TRUE(reachability.isReachable());
}

TEST_F(ReachabilityTest, NothingIsReportedAfterStop) {
    listen();
    reachability.startMonitoring();
    reachability.setStatusForTesting(Status::NotReachable);
    reachability.stopMonitoring();  // before the loop delivered anything
    reachability.setStatusForTesting(Status::ViaWiFi);
    loop().runUntilIdle();
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(reachability.isMonitoring());
    EXPECT_EQ(reachability.networkReachabilityStatus(), Status::ViaWiFi);
}

// Runs `ip` with `args` in the network namespace of the calling thread; true when it succeeded.
bool ip(std::vector<std::string> args) {
    args.insert(args.begin(), "ip");
    return ::testing::ChildProcess(std::move(args)).wait() == 0;
}

TEST_F(ReachabilityTest, ALinkComingUpIsReportedWithoutBeingAsked) {
    listen();
    // A network namespace of its own, on a thread of its own: the machine's links stay as they
    // are, and the monitor's socket watches the new namespace, which starts with no network.
    // Then a link comes up there with an address, as a network joined.
    bool isolated = false;
    bool linked = false;
    std::thread([&] {
        isolated = ::unshare(CLONE_NEWNET) == 0;
        if (!isolated) return;
        reachability.startMonitoring();
        linked = ip({"link", "add", "v0", "type", "veth", "peer", "name", "v1"}) &&
                 ip({"link", "set", "v1", "up"}) && ip({"link", "set", "v0", "up"}) &&
                 ip({"addr", "add", "10.200.0.1/24", "dev", "v0"});
    }).join();
    if (!isolated) GTEST_SKIP() << "no network namespace can be made here";
    ASSERT_TRUE(linked);
    ASSERT_TRUE(loop().runUntil([&] {
        return !reported.empty() && reported.back() == Status::ViaWiFi;
    })) << reported.size()
        << " reports";
    EXPECT_EQ(reported.front(), Status::NotReachable) << "at the start, before the link";
    EXPECT_TRUE(reachability.isReachable());
}

// A routing netlink socket subscribed to link and address changes, as the watcher's, with the
// smallest receive buffer the kernel allows.
int smallLinkSocket() {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) return -1;
    const int tiny = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &tiny, sizeof tiny);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST_F(ReachabilityTest, AnOverflowOfTheLinkSocketHasTheNetworkLookedAtAgain) {
    // In a network namespace of its own: two sockets that nobody reads while links come and
    // go, until the kernel has dropped messages for both. The first read of the one shows the
    // overflow (ENOBUFS); the other goes to the watcher's read, which must answer "look again"
    // and leave nothing behind, where stopping at the error lost the change.
    bool isolated = false;
    bool changed = false;
    int firstError = 0;
    bool drained = false;
    bool lookAgain = false;
    std::thread([&] {
        isolated = ::unshare(CLONE_NEWNET) == 0;
        if (!isolated) return;
        const int witness = smallLinkSocket();
        const int watched = smallLinkSocket();
        if (witness < 0 || watched < 0) return;
        changed = ip({"link", "add", "v0", "type", "veth", "peer", "name", "v1"}) &&
                  ip({"link", "set", "v1", "up"}) && ip({"link", "set", "v0", "up"}) &&
                  ip({"addr", "add", "10.200.0.1/24", "dev", "v0"});
        std::array<char, 8192> buffer;
        if (::recv(witness, buffer.data(), buffer.size(), 0) < 0) firstError = errno;
        lookAgain = Reachability::drainLinkMessages(watched);
        drained = ::recv(watched, buffer.data(), buffer.size(), 0) < 0 && errno == EAGAIN;
        ::close(witness);
        ::close(watched);
    }).join();
    if (!isolated) GTEST_SKIP() << "no network namespace can be made here";
    ASSERT_TRUE(changed);
    ASSERT_EQ(firstError, ENOBUFS) << "the links' messages did not overflow the socket";
    EXPECT_TRUE(lookAgain);
    EXPECT_TRUE(drained) << "messages left behind the overflow wake the watcher again";
}

}  // namespace
}  // namespace sys
