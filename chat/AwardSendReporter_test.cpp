#include "chat/AwardSendReporter.h"

#include <gtest/gtest.h>

#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "shell/QYNetworkingReachabilityManager.h"
#include "summon/SummonTest.h"

namespace {

class AwardSendReporterTest : public SummonTest {
protected:
    void failReports() {
        service.reply("GET", AwardSendReporter::kSendSuccessPath,
                      R"({"errCode":500,"errMsg":"服务器忙"})");
    }
    void acceptReports() {
        service.reply("GET", AwardSendReporter::kSendSuccessPath, R"({"errCode":200,"data":{}})");
    }
    std::vector<std::string> reportedOrders() const {
        std::vector<std::string> orders;
        for (const auto& request : service.requests("GET", AwardSendReporter::kSendSuccessPath)) {
            orders.push_back(request.queryValue("order_id").value_or(""));
        }
        return orders;
    }
    // Until every report sent (and every retry of it) has had its answer.
    void settle() {
        loop().runUntilIdle();
        ASSERT_TRUE(loop().runUntil([&] { return reporter.reportsUnderWay() == 0; }));
        loop().runUntilIdle();
    }
    AwardSendReporter& reporter = AwardSendReporter::sharedInstance();
};

TEST_F(AwardSendReporterTest, EachOrderIsTriedABoundedNumberOfTimesAndKeptUntilTaken) {
    failReports();
    reporter.reportSent("A1");
    settle();
    reporter.reportSent("B2");
    settle();
    EXPECT_EQ(reportedOrders(), (std::vector<std::string>{"A1", "A1", "A1", "B2", "B2", "B2"}))
        << "a later red packet gets its own tries";
    EXPECT_EQ(reporter.pendingOrders(), (std::vector<std::string>{"A1", "B2"}));

    acceptReports();
    reporter.retryPending();
    settle();
    EXPECT_EQ(reportedOrders().size(), 8u);
    EXPECT_TRUE(reporter.pendingOrders().empty());
    reporter.retryPending();
    settle();
    EXPECT_EQ(reportedOrders().size(), 8u) << "nothing left to report";
}

TEST_F(AwardSendReporterTest, OrdersAreKeptPerAccountAndOneRefusedOutrightIsDropped) {
    service.reply("GET", AwardSendReporter::kSendSuccessPath,
                  R"({"errCode":404,"errMsg":"订单不存在"})");
    reporter.reportSent("A1");
    settle();
    EXPECT_EQ(reportedOrders().size(), 1u) << "refused: trying again cannot help";
    EXPECT_TRUE(reporter.orders().empty());

    failReports();
    reporter.paid("B2");
    reporter.reportSent("C3");
    settle();
    const std::vector<AwardSendReporter::Order> his{{"B2", "", "", false, ""},
                                                    {"C3", "", "", true, ""}};
    EXPECT_EQ(reporter.orders(), his);
    EXPECT_EQ(reporter.pendingOrders(), std::vector<std::string>{"C3"})
        << "B2's message has not gone out yet";

    signInGoddess();
    EXPECT_TRUE(reporter.orders().empty()) << "another account on the same phone";
    acceptReports();
    reporter.retryPending();
    settle();
    EXPECT_EQ(reportedOrders().size(), 4u) << "nothing of his goes out for her";
    signInMan();
    EXPECT_EQ(reporter.orders(), his);
}

TEST_F(AwardSendReporterTest, TheListTheDeviceKeptGoesToTheAccountSignedIn) {
    sys::UserDefaults::standard().setObject(sys::Value::array({"OLD1"}),
                                            AwardSendReporter::kPendingKey);
    EXPECT_EQ(reporter.pendingOrders(), std::vector<std::string>{"OLD1"});
    EXPECT_TRUE(
        sys::UserDefaults::standard().objectForKey(AwardSendReporter::kPendingKey).isNone());
}

TEST_F(AwardSendReporterTest, PendingOrdersGoOutAgainWhenTheNetworkReturns) {
    QYNetworkingReachabilityManager::startObserveNetworking();
    settle();
    failReports();
    reporter.reportSent("A1");
    settle();
    ASSERT_EQ(reportedOrders().size(), 3u);

    acceptReports();
    auto& network = sys::Reachability::sharedManager();
    network.setStatusForTesting(sys::Reachability::Status::NotReachable);
    settle();
    EXPECT_EQ(reportedOrders().size(), 3u) << "no network, no try";
    network.setStatusForTesting(sys::Reachability::Status::ViaWWAN);
    settle();
    EXPECT_EQ(reportedOrders().size(), 4u);
    EXPECT_TRUE(reporter.pendingOrders().empty());
}

}  // namespace
