/*
 * Drives the shared payment manager with the kits' own return URLs and in-app callbacks, and
 * checks what each payment's callback is told. The tests start payments with record(), which adds
 * one line of text per outcome to results, so the size of that list shows whether an answer was
 * told and whether it was told once. Cases that depend on time move the fixture's clock and then
 * run the loop until it is idle.
 */
#include "rewards/QYPayManager.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/kits/AlipayKit.h"
#include "platform/kits/WeChatKit.h"
#include "platform/uikit/Application.h"
#include "shell/AppKeys.h"
#include "testing/SandboxTest.h"

namespace {

using Kind = QYPayManager::Outcome::Kind;

// Builds a complete set anew at each call, so a test may blank or replace one entry without
// touching the next test's set. A WeChat answer must name the prepay id wx2017 to match a payment
// started with it.
sys::Value wechatFields() {
    return sys::Value::dictionary({{"appid", "wxabc"},
                                   {"partnerid", "1900000109"},
                                   {"prepayid", "wx2017"},
                                   {"package", "Sign=WXPay"},
                                   {"noncestr", "5K8264ILTKCH16CQ"},
                                   {"timestamp", "1412000000"},
                                   {"sign", "C380BEC2BFD727A4B6845133519F3AD6"}});
}

// Flattens an outcome to kind, result text and message with bars between, so one string compare
// checks all three. Both bars stay when the texts are empty: a cancelled payment reads "not
// paid||".
std::string describe(const QYPayManager::Outcome& outcome) {
    // Unknown has no test of its own and takes the last branch, as would a kind added to the enum
    // later.
    const char* kind = outcome.kind == Kind::Paid         ? "paid"
                       : outcome.kind == Kind::NotPaid    ? "not paid"
                       : outcome.kind == Kind::Processing ? "processing"
                                                          : "ask service";
    return std::string(kind) + "|" + outcome.resultText + "|" + outcome.message;
}

class QYPayManagerTest : public testing::SandboxTest {
protected:
    // The app id must be registered before a test pays: without one the kit refuses the request
    // and wechatPay ends not paid at once.
    void SetUp() override {
        testing::SandboxTest::SetUp();
        manager()->registerWechatAPPID();
    }
    static std::shared_ptr<QYPayManager> manager() { return QYPayManager::sharedInstance(); }
    // The callbacks of different payments write to the same list, so a test that replaces one
    // payment with another tells them apart by the order and number of the entries.
    QYPayManager::Callback record() {
        return
            [this](const QYPayManager::Outcome& outcome) { results.push_back(describe(outcome)); };
    }
    // The key is the prepay id the answer names and ret the kit's code; 0 comes out as "paid"
    // below.
    static std::string wechatURL(const std::string& key, int ret) {
        return sys::WeChatKit::shared().returnURL(
            {sys::WeChatResponse::Kind::Pay, ret, {}, {}, key});
    }
    // Alipay's result names the order it answers for.
    static std::string alipayResult(const std::string& order) {
        // The number stands in quotes after out_trade_no, the same form the order strings in these
        // tests use.
        return "partner=\"2088\"&out_trade_no=\"" + order + "\"&success=\"true\"";
    }
    // The default order matches the payments of the status table; another number turns the URL
    // into an answer for a different order.
    static std::string safepayURL(const std::string& status, const std::string& order = "RP1") {
        return sys::AlipayKit::resultURL(
            QYPayManager::kReturnScheme,
            sys::Dictionary{{"resultStatus", status}, {"result", alipayResult(order)}});
    }
    std::vector<std::string> results;
};

TEST_F(QYPayManagerTest, WeChatSendsTheSevenFieldsAndReadsTheResponse) {
    EXPECT_EQ(sys::WeChatKit::shared().appId(), AppKeys::weChatAppId());
    EXPECT_FALSE(sys::WeChatKit::shared().appDescription().empty()) << "the app version";

    auto fields = wechatFields();
    fields.asDictionary()->set("timestamp", std::int64_t{1412000000});  // a number is read too
    manager()->wechatPay(fields, record());
    ASSERT_EQ(sys::WeChatKit::shared().payRequests().size(), 1u);
    const auto sent = sys::WeChatKit::shared().payRequests()[0];
    // Joining the text fields in a fixed order checks six of them in one compare; the timestamp is
    // a number and is checked apart.
    EXPECT_EQ(
        sent.openId + sent.partnerId + sent.prepayId + sent.package + sent.nonceStr + sent.sign,
        "wxabc1900000109wx2017Sign=WXPay5K8264ILTKCH16CQC380BEC2BFD727A4B6845133519F3AD6");
    EXPECT_EQ(sent.timeStamp, 1412000000);
    EXPECT_TRUE(manager()->isPaymentPending());

    // The code is the one for success, so it is the order name alone that keeps this answer from
    // ending the payment as paid.
    EXPECT_TRUE(manager()->handleOpenURL(wechatURL("other-order", 0)));
    EXPECT_TRUE(results.empty()) << "another order's answer is ignored";
    manager()->handleOpenURL(safepayURL("9000"));
    EXPECT_TRUE(results.empty()) << "an Alipay answer never ends a WeChat payment";
    // The cancel ends the payment. The success that follows for the same prepay id finds nothing
    // pending, so the single entry stays "not paid".
    manager()->handleOpenURL(wechatURL("wx2017", sys::WeChatResponse::kUserCancel));
    manager()->handleOpenURL(wechatURL("wx2017", 0));
    EXPECT_EQ(results, (std::vector<std::string>{"not paid||"})) << "told once";
    EXPECT_FALSE(manager()->isPaymentPending());
}

// Six fields blanked in turn and one timestamp without a number in it make the seven equal
// failures expected below.
TEST_F(QYPayManagerTest, IncompleteWeChatFieldsFailWithAMessage) {
    for (const char* missing :
         {"partnerid", "prepayid", "package", "noncestr", "timestamp", "sign"}) {
        auto fields = wechatFields();
        fields.asDictionary()->set(missing, "");
        manager()->wechatPay(fields, record());
    }
    auto zeroStamp = wechatFields();
    zeroStamp.asDictionary()->set("timestamp", "abc");
    manager()->wechatPay(zeroStamp, record());
    EXPECT_TRUE(sys::WeChatKit::shared().payRequests().empty());
    EXPECT_EQ(results, std::vector<std::string>(7, "not paid||订单信息有误，无法支付"));

    results.clear();
    // Had the blank app id counted as a missing field, results would hold an entry; it stays empty
    // because the request went out and the payment is waiting.
    auto noAppId = wechatFields();
    noAppId.asDictionary()->set("appid", "");
    manager()->wechatPay(noAppId, record());
    EXPECT_EQ(sys::WeChatKit::shared().payRequests().size(), 1u) << "the app id is not required";
    EXPECT_TRUE(results.empty());
}

// A request the kit will not send never reaches WeChat, and no answer will come for it: the
// payment ends not paid at once, and nothing stays pending.
TEST_F(QYPayManagerTest, AWeChatRequestTheKitWillNotSendEndsNotPaid) {
    const struct {
        const char* name;
        std::function<void()> kitState;
    } cases[] = {
        {"no app id registered", [] { sys::WeChatKit::shared().registerApp(""); }},
        {"WeChat not installed", [] { sys::WeChatKit::shared().setInstalledForTesting(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        // Both settings are put back before each case. Otherwise the second case would still run
        // with the first one's empty app id and could pass for the wrong reason.
        manager()->registerWechatAPPID();
        sys::WeChatKit::shared().setInstalledForTesting(true);
        c.kitState();
        manager()->wechatPay(wechatFields(), record());
        EXPECT_TRUE(sys::WeChatKit::shared().payRequests().empty());
        EXPECT_EQ(results, std::vector<std::string>{"not paid||"});
        EXPECT_FALSE(manager()->isPaymentPending());
        manager()->handleOpenURL(wechatURL("wx2017", 0));
        EXPECT_EQ(results.size(), 1u) << "told once";
    }
}

// Each status is answered twice, by URL and by the in-app callback, and both ways must give the
// same outcome. Only 9000 passes the result text on; the other rows expect it empty although the
// answer carried one.
TEST_F(QYPayManagerTest, AlipayStatusesByUrlAndByCallback) {
    const std::vector<std::pair<std::string, std::string>> table = {
        {"9000", "paid|" + alipayResult("RP1") + "|"},
        {"6001", "not paid||"},
        {"4000", "not paid||"},
        {"6002", "not paid||"},
        {"8000", "processing||"},
        {"6004", "ask service||"},
        {"", "ask service||"},
        {"1234", "ask service||"},
    };
    for (const auto& [status, expected] : table) {
        results.clear();
        manager()->alipay("partner=\"2088\"&out_trade_no=\"RP1\"", record());
        EXPECT_TRUE(manager()->handleOpenURL(safepayURL(status)));
        EXPECT_EQ(results, std::vector<std::string>{expected}) << "status " << status;

        results.clear();
        // The URL has ended the first payment, so this is a second one for the same order, and the
        // cleared list holds its answer alone.
        manager()->alipay("partner=\"2088\"&out_trade_no=\"RP1\"", record());
        sys::AlipayKit::shared().finishInAppForTesting(
            sys::Dictionary{{"resultStatus", status}, {"result", alipayResult("RP1")}});
        EXPECT_EQ(results, std::vector<std::string>{expected}) << "callback " << status;
    }
    const auto orders = sys::AlipayKit::shared().orders();
    ASSERT_FALSE(orders.empty());
    EXPECT_EQ(orders.front().orderString, "partner=\"2088\"&out_trade_no=\"RP1\"");
    EXPECT_EQ(orders.front().fromScheme, "drapolix");
}

// An answer is matched by the order it names: another order's never ends the pending payment,
// a payment replaced while pending ends undecided (its service is asked), and an answer that
// names no order cannot say the pending payment was made or failed.
TEST_F(QYPayManagerTest, AnswersAreMatchedByTheOrderTheyName) {
    // Nothing is pending here, so a paid answer for RP1 must neither fail the call nor leave a
    // payment behind.
    EXPECT_TRUE(manager()->handleOpenURL(safepayURL("9000"))) << "every URL is answered YES";
    EXPECT_FALSE(manager()->isPaymentPending());
    EXPECT_TRUE(manager()->handleOpenURL("drapolix://?type=5")) << "also one no kit takes";

    manager()->alipay("out_trade_no=\"RP1\"", record());
    // Starting this payment tells RP1's callback before the call returns; the loop does not have
    // to run first.
    manager()->wechatPay(wechatFields(), record());
    EXPECT_EQ(results, (std::vector<std::string>{"ask service||"})) << "RP1 was replaced";
    // Two Alipay successes must leave the WeChat payment alone: this one names no order, the next
    // names the replaced RP1.
    sys::AlipayKit::shared().finishInAppForTesting(sys::Dictionary{{"resultStatus", "9000"}});
    manager()->handleOpenURL(safepayURL("9000", "RP1"));
    EXPECT_EQ(results.size(), 1u) << "the WeChat payment is pending";
    EXPECT_TRUE(manager()->isPaymentPending());

    // Replacing the WeChat payment adds the second entry. The answers for wx2017 and RP1 must add
    // none, which keeps the count at two.
    manager()->alipay("out_trade_no=\"RP2\"", record());
    manager()->handleOpenURL(wechatURL("wx2017", 0));
    manager()->handleOpenURL(safepayURL("9000", "RP1"));
    EXPECT_EQ(results.size(), 2u) << "neither the late WeChat answer nor RP1's ends RP2";
    manager()->handleOpenURL(safepayURL("9000", "RP2"));
    EXPECT_EQ(results.back(), "paid|" + alipayResult("RP2") + "|");

    manager()->alipay("out_trade_no=\"RP3\"", record());
    // A cancel without a result text has no trade number. It does end the payment, but undecided:
    // 6001 counts as not paid only when the order is named.
    manager()->handleOpenURL(sys::AlipayKit::resultURL(QYPayManager::kReturnScheme,
                                                       sys::Dictionary{{"resultStatus", "6001"}}));
    EXPECT_EQ(results.back(), "ask service||") << "no order named: the service tells";
}

// The paying app hands control back with its answer as an opened URL around the app's return;
// a return without one ends the payment undecided, for the service to settle.
TEST_F(QYPayManagerTest, ABackWithoutAnAnswerEndsThePaymentUndecided) {
    auto& app = sys::Application::shared();
    app.setApplicationStateForTesting(sys::ApplicationState::Active);
    // The pending payment has to see the app leave before its return starts the grace period.
    const auto leaveAndComeBack = [&app] {
        app.enterBackground();
        app.becomeActive();
    };

    manager()->wechatPay(wechatFields(), record());
    leaveAndComeBack();
    // One second of the two: the payment must still be pending, or the answer below would come too
    // late to be recorded as paid.
    clock().advance(QYPayManager::kAnswerGrace / 2);
    loop().runUntilIdle();
    manager()->handleOpenURL(wechatURL("wx2017", 0));
    // Goes past the end of the grace, three seconds after the return, to show that the expiry adds
    // no second entry to a payment already answered.
    clock().advance(QYPayManager::kAnswerGrace);
    loop().runUntilIdle();
    EXPECT_EQ(results, (std::vector<std::string>{"paid||"})) << "the answer came in time";

    manager()->alipay("out_trade_no=\"RP5\"", record());
    app.becomeActive();  // never left: nothing to wait for
    clock().advance(QYPayManager::kAnswerGrace);
    loop().runUntilIdle();
    EXPECT_TRUE(manager()->isPaymentPending());

    // The same payment again, now with a real leaving, so the wait that changed nothing above ends
    // it.
    leaveAndComeBack();
    clock().advance(QYPayManager::kAnswerGrace);
    loop().runUntilIdle();
    EXPECT_EQ(results.back(), "ask service||");
    EXPECT_FALSE(manager()->isPaymentPending());
    sys::AlipayKit::shared().finishInAppForTesting(sys::Dictionary{{"resultStatus", "9000"}});
    EXPECT_EQ(results.size(), 2u) << "a late answer finds nothing pending";
}

}  // namespace
