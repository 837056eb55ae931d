#include "platform/net/Reachability.h"

#include <vector>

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

}  // namespace
}  // namespace sys
