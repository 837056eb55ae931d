/*
 * Tests the payment kit in two settings. The plain fixture checks which return URLs are accepted
 * and that an in-app end reaches only the latest order's callback. The demo fixture presses the
 * dialog's buttons, advances a clock and reads the URLs opened on the app delegate. The kit is one
 * shared object, so the order count checked in the demo test holds only if the kit starts empty.
 */
#include "platform/kits/AlipayKit.h"

#include <gtest/gtest.h>

#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/DemoKitTest.h"
#include "platform/kits/KitDemoMode.h"
#include "platform/kits/PaymentNotice.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"

namespace {

class AlipayKitTest : public testing::SandboxTest {
protected:
    static sys::AlipayKit& kit() { return sys::AlipayKit::shared(); }
};

TEST_F(AlipayKitTest, ReadsOnlySafepayResults) {
    // Built with the kit's own resultURL, so this is a round trip: the Chinese memo must survive
    // JSON and percent escaping both ways.
    const std::string url = sys::AlipayKit::resultURL(
        "drapolix", sys::Dictionary{{"resultStatus", "9000"}, {"memo", "支付成功"}});
    sys::Value result;
    EXPECT_TRUE(kit().processOrderWithPaymentResult(
        url, sys::unbound([&](const sys::Value& r) { result = r; })));
    EXPECT_EQ(result["resultStatus"].asString(), "9000");
    EXPECT_EQ(result["memo"].asString(), "支付成功");

    int calls = 0;
    const auto count = sys::unbound([&](const sys::Value&) { ++calls; });
    // The refused forms are an empty host, a missing query, a query that decodes to "{broken" and
    // so is not JSON, and text without a scheme.
    for (const char* other : {"drapolix://?type=4", "drapolix://safepay/",
                              "drapolix://safepay/?%7Bbroken", "not a url"}) {
        EXPECT_FALSE(kit().processOrderWithPaymentResult(other, count)) << other;
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(AlipayKitTest, AnInAppEndReachesTheLatestOrdersCallbackOnce) {
    std::vector<std::string> heard;
    // Both callbacks write to one list, so its content shows which of them ran and how often.
    kit().payOrder("order=1", "drapolix",
                   sys::unbound([&](const sys::Value&) { heard.push_back("first"); }));
    kit().payOrder("order=2", "drapolix", sys::unbound([&](const sys::Value& r) {
                       heard.push_back("second " + r["resultStatus"].asString());
                   }));
    kit().finishInAppForTesting(sys::Dictionary{{"resultStatus", "6001"}});
    // Finds no callback, because the call before took it; a "second 9000" entry would mean it ran
    // twice.
    kit().finishInAppForTesting(sys::Dictionary{{"resultStatus", "9000"}});
    EXPECT_EQ(heard, (std::vector<std::string>{"second 6001"}));
}

class AlipayKitTestDemo : public kittest::DemoKitTest {
protected:
    static sys::AlipayKit& kit() { return sys::AlipayKit::shared(); }
};

TEST_F(AlipayKitTestDemo, TheDemoAsksThePersonThenAnswersThroughTheReturnURL) {
    // Cancel comes first and confirm second, which fixes the order of the statuses expected below.
    for (const char* answer : {"取消", "确认"}) {
        kit().payOrder("order=1", "drapolix", nullptr);
        // Exactly one alert on each pass also means that the first dialog is gone before the
        // second opens. The assertion guards the front() call that follows.
        ASSERT_EQ(sys::AlertView::visibleAlerts().size(), 1u);
        sys::AlertView::visibleAlerts().front()->pressButtonWithTitle(answer);
        // The answer must already be scheduled when the clock moves, so on confirm the payment
        // notice has to end within the button press.
        clock().advance(sys::AlipayKit::kDemoAnswerDelay);
    }
    ASSERT_EQ(app->urls.size(), 2u);
    std::vector<std::string> statuses;
    for (const auto& url : app->urls) {
        kit().processOrderWithPaymentResult(
            url, sys::unbound([&](const sys::Value& r) {
                statuses.push_back(r["resultStatus"].asString() + " " + r["result"].asString());
            }));
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{R"(6001 order=1&success="false")",
                                                  R"(9000 order=1&success="true")"}))
        << "each answer names the order it is for";
    // A cancelled order stays in the record too, hence two.
    EXPECT_EQ(kit().orders().size(), 2u);
}

TEST_F(AlipayKitTestDemo, AConfirmedPaymentReportsTheOrderAndItsAmountToTheService) {
    testing::FakeService service;
    service.reply("POST", sys::PaymentNotice::kPath, R"({"errCode":200,"errMsg":"","data":{}})");
    // Points the notice at the fake service; this has to be in place before the button is pressed,
    // as confirming sends it.
    sys::Config::shared().setForTesting("api_host", service.baseUrl());
    sys::Config::shared().setForTesting("pay_notify_key", "k3y");

    // Starts before the payment, because the wait below recognises the end of the notice by its
    // log line.
    sys::Log::Capture log;
    // The two reported fields sit among others and in quotes; the service should receive RP7 and
    // 5.0 without the quotes.
    kit().payOrder(R"(partner="2088"&out_trade_no="RP7"&subject="红包"&total_fee="5.0"&sign="x")",
                   "drapolix", nullptr);
    sys::AlertView::visibleAlerts().front()->pressButtonWithTitle("确认");
    // The service's answer comes in real time; the kit's own delay after it is the clock's.
    ASSERT_TRUE(loop().runUntil([&] { return log.contains("payment reported to the service"); }));
    clock().advance(sys::AlipayKit::kDemoAnswerDelay);
    ASSERT_EQ(app->urls.size(), 1u);
    const auto notices = service.requests("POST", sys::PaymentNotice::kPath);
    // Stops the test here if no notice came, since the checks below read the first one.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].formValue("trade_ref"), "RP7");
    EXPECT_EQ(notices[0].formValue("total_fee"), "5.0");
    // HMAC-SHA1("k3y", "channel=alipay&total_fee=5.0&trade_ref=RP7").
    EXPECT_EQ(notices[0].formValue("sign"), "0b8f268a83d8710901df6ef4de74b4c1b66dd1fa");
}

}  // namespace
