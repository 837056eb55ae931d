#include "chat/AwardSendReporter.h"

#include <gtest/gtest.h>

#include "account/UserCenter.h"
#include "chat/ChatActionCode.h"
#include "chat/LianxuPushManger.h"
#include "chat/MessageExt.h"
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
                  R"({"errCode":404,"errMsg":"没有这个红包"})");
    reporter.reportSent("A1");
    settle();
    EXPECT_EQ(reportedOrders().size(), 1u) << "refused: trying again cannot help";
    EXPECT_TRUE(reporter.orders().empty());

    failReports();
    reporter.paid(UserCenter::currentUserID(), "B2");
    reporter.reportSent("C3");
    settle();
    std::vector<AwardSendReporter::Order> his(2);
    his[0].orderID = "B2";
    his[1].orderID = "C3";
    his[1].sent = true;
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

// Only the report's own refusal (the red packet unpaid, or not his) drops it. Anything else
// keeps it for the next try, or she could never open a red packet he paid for: the service's
// trouble, no answer, and the refusals it gives before it reads the report (an unknown path, an
// unreadable body, a repeated parameter, a signature, a limit), which say nothing of it.
TEST_F(AwardSendReporterTest, OnlyARefusalOfTheReportItselfDropsIt) {
    const struct {
        const char* reply;  // none: the connection is cut
        bool dropped;
    } cases[] = {
        {R"({"errCode":404,"errMsg":"没有这个红包"})", true},
        {R"({"errCode":400,"errMsg":"红包尚未支付"})", true},
        {R"({"errCode":404,"errMsg":"接口不存在: /callback/pay/send_success"})", false},
        {R"({"errCode":400,"errMsg":"请求体格式错误"})", false},
        {R"({"errCode":400,"errMsg":"参数重复: order_id"})", false},
        {R"({"errCode":403,"errMsg":"签名错误"})", false},
        {R"({"errCode":429,"errMsg":"请求太频繁"})", false},
        {R"({"errCode":500,"errMsg":"服务器内部错误"})", false},
        {R"({"errCode":503,"errMsg":"服务器存储空间已满"})", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply ? c.reply : "the connection cut");
        if (c.reply) {
            service.reply("GET", AwardSendReporter::kSendSuccessPath, c.reply);
        } else {
            service.dropConnection("GET", AwardSendReporter::kSendSuccessPath);
        }
        reporter.reportSent("A1");
        settle();
        EXPECT_EQ(reporter.pendingOrders().empty(), c.dropped);

        acceptReports();
        reporter.retryPending();
        settle();
        EXPECT_TRUE(reporter.pendingOrders().empty());
    }
}

// A report goes with the token of whoever is signed in, and the service takes it only from the
// man who paid: his report is tried again only while he is the one signed in.
TEST_F(AwardSendReporterTest, AReportIsTriedAgainOnlyWhileItsOwnManIsSignedIn) {
    failReports();
    service.hold("GET", AwardSendReporter::kSendSuccessPath);
    reporter.reportSent("A1");
    ASSERT_TRUE(loop().runUntil(
        [&] { return service.waiting("GET", AwardSendReporter::kSendSuccessPath) == 1; }));
    UserCenter::sharedInstance().logout();
    signInGoddess();
    service.release("GET", AwardSendReporter::kSendSuccessPath);
    settle();
    EXPECT_EQ(reportedOrders().size(), 1u) << "not tried again under her session";

    acceptReports();
    signInMan();
    EXPECT_EQ(reporter.pendingOrders(), std::vector<std::string>{"A1"}) << "kept for him";
    reporter.retryPending();
    settle();
    EXPECT_EQ(reportedOrders().size(), 2u);
    EXPECT_TRUE(reporter.orders().empty());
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

// A red packet's chat events may come after its man signed out and another signed in: each
// files the order under the man who paid, never under whoever is signed in then.
TEST_F(AwardSendReporterTest, AChatEventFilesTheRedPacketUnderItsPayer) {
    failReports();
    const std::string manChat = LianxuPushManger::chatIDForUserID(kManID);
    const auto redPacket = [&](const std::string& orderID, const std::string& from) {
        auto message = std::make_shared<sys::IMMessage>(
            "goddess-chat", std::vector{sys::IMMessageBody::textBody("【红包】")});
        message->setFrom(from);
        message->setExt(sys::Value::dictionary(
            {{MessageExt::kSender, sys::Value::dictionary({{MessageExt::kUid, kManID}})},
             {MessageExt::kAction, toString(ChatActionCode::RedPacket)},
             {MessageExt::kOrderId, orderID},
             {MessageExt::kMsg, "买杯奶茶"}}));
        return message;
    };
    reporter.paid(kManID, "P1");
    UserCenter::sharedInstance().logout();
    signInGoddess();

    const auto made = redPacket("P1", manChat);
    reporter.attachMessage(kManID, "P1", *made);
    reporter.didSendMessage(made, std::nullopt);
    reporter.didSendMessage(redPacket("P2", "someone-else"), std::nullopt);
    settle();
    EXPECT_TRUE(reporter.orders().empty()) << "nothing of his is filed under her";
    EXPECT_TRUE(reportedOrders().empty()) << "his report never goes with her token";

    acceptReports();
    signInMan();
    ASSERT_EQ(reporter.orders().size(), 1u) << "a sender entry that is not the sender names nobody";
    const auto his = reporter.orders().front();
    EXPECT_EQ(his.orderID, "P1");
    EXPECT_EQ(his.messageID, made->messageId());
    EXPECT_TRUE(his.sent);
    reporter.retryPending();
    settle();
    EXPECT_EQ(reportedOrders(), std::vector<std::string>{"P1"});
    EXPECT_TRUE(reporter.orders().empty());
}

// A kept red packet the service names paid after the man who paid signed out and another
// signed in, while the IM login is still his: its message went out before, and its report is
// his, kept for his own sign-in. It went with the signed-in user's token, filed under her.
TEST_F(AwardSendReporterTest, AKeptRedPacketConfirmedAfterAnotherSignInIsReportedAsItsPayers) {
    loginIM(sys::IMClient::shared(), LianxuPushManger::chatIDForUserID(kManID));
    const std::string chatter = LianxuPushManger::chatIDForUserID(kGoddessID);
    const sys::Value ext = sys::Value::dictionary(
        {{MessageExt::kSender, sys::Value::dictionary({{MessageExt::kUid, kManID}})},
         {MessageExt::kAction, toString(ChatActionCode::RedPacket)},
         {MessageExt::kOrderId, "P1"}});
    reporter.keepUnsent(kManID, "P1", chatter, "【红包】", ext, false);
    const auto kept = reporter.orders();
    ASSERT_EQ(kept.size(), 1u);
    // Its message went out before the app could note it.
    auto message = std::make_shared<sys::IMMessage>(
        kept[0].messageID, chatter, std::vector{sys::IMMessageBody::textBody("【红包】")});
    message->setExt(ext);
    sys::IMClient::shared().sendMessage(message);
    ASSERT_TRUE(loop().runUntil([&] {
        const auto stored = sys::IMClient::shared().storedMessage(
            chatter, LianxuPushManger::chatIDForUserID(kManID), kept[0].messageID);
        return stored && stored->deliveryState() == sys::IMMessageStatus::Delivered;
    }));

    service.hold("GET", PaidOrders::kOrderStatusPath);
    service.reply("GET", PaidOrders::kOrderStatusPath,
                  R"({"errCode":200,"data":{"order_id":"P1","status":"0"}})");
    PaidOrders::shared().confirmKept();
    ASSERT_TRUE(
        loop().runUntil([&] { return service.waiting("GET", PaidOrders::kOrderStatusPath) == 1; }));
    UserCenter::sharedInstance().logout();
    signInGoddess();
    acceptReports();
    service.release("GET", PaidOrders::kOrderStatusPath);
    ASSERT_TRUE(loop().runUntil([&] {
        const auto his = PaidOrders::shared().ordersOf(kManID);
        return his.size() == 1 && his[0].confirmed;
    }));
    settle();
    EXPECT_TRUE(reportedOrders().empty()) << "never with her token";
    EXPECT_TRUE(reporter.orders().empty()) << "nothing of his filed under her";

    signInMan();
    EXPECT_EQ(reporter.pendingOrders(), std::vector<std::string>{"P1"}) << "his, sent";
    reporter.retryPending();
    settle();
    EXPECT_EQ(reportedOrders(), std::vector<std::string>{"P1"});
    EXPECT_TRUE(reporter.orders().empty());
}

}  // namespace
