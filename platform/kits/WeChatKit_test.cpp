/*
 * Checks the kit from both ends: URLs handed to it directly, and the answers it gives itself in
 * demo mode. The first fixture feeds return URLs to handleOpenURL and looks at what a listener
 * collected. The demo fixture sends requests, presses the buttons of the confirmation alert and
 * moves a test clock past the kit's delay before it looks at the URLs the app received. Both use
 * the shared kit, so each test registers the app id it needs.
 */
#include "platform/kits/WeChatKit.h"

#include <gtest/gtest.h>

#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/kits/DemoKitTest.h"
#include "platform/kits/KitDemoMode.h"
#include "platform/kits/PaymentNotice.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"

namespace {

struct WeChatListener : sys::WeChatKitDelegate {
    // Copies each response, so the test can look at all of them in order after the calls.
    void onResp(const sys::WeChatResponse& response) override { responses.push_back(response); }
    std::vector<sys::WeChatResponse> responses;
};

class WeChatKitTest : public testing::SandboxTest {
protected:
    static sys::WeChatKit& kit() { return sys::WeChatKit::shared(); }
};

TEST_F(WeChatKitTest, ReturnURLsBecomeResponsesForTheDelegate) {
    auto listener = std::make_shared<WeChatListener>();
    // Sent before registerApp on purpose: the same call succeeds two lines on, so the missing app
    // id is what refused it.
    EXPECT_FALSE(kit().sendAuthRequest("snsapi_userinfo", "s1")) << "not registered";
    kit().registerApp("wxabc");
    EXPECT_TRUE(kit().sendAuthRequest("snsapi_userinfo", "s1"));

    // Another app's id: the URL is refused and the listener hears nothing, which is why three
    // responses, not four, are counted below.
    EXPECT_FALSE(kit().handleOpenURL("wxother://oauth?code=1", listener));
    EXPECT_TRUE(kit().handleOpenURL("wxabc://oauth?code=C0DE&state=s1", listener));
    // No code in the URL, so it has to be read as a refusal, although no error number is given.
    EXPECT_TRUE(kit().handleOpenURL("wxabc://oauth?state=s1", listener));
    // The form with a slash before the query and an empty return key; the host must still be read
    // as "pay".
    EXPECT_TRUE(kit().handleOpenURL("wxabc://pay/?returnKey=&ret=-2", listener));
    ASSERT_EQ(listener->responses.size(), 3u);
    EXPECT_EQ(listener->responses[0].code, "C0DE");
    EXPECT_EQ(listener->responses[0].errCode, sys::WeChatResponse::kSuccess);
    EXPECT_EQ(listener->responses[1].errCode, sys::WeChatResponse::kUserCancel);
    EXPECT_EQ(listener->responses[2].kind, sys::WeChatResponse::Kind::Pay);
    EXPECT_EQ(listener->responses[2].errCode, sys::WeChatResponse::kUserCancel);

    kit().setInstalledForTesting(false);
    // The kit is still registered here, so only the installed flag can be what refuses the
    // payment.
    EXPECT_FALSE(kit().sendPayRequest({}));
}

class WeChatKitTestDemo : public kittest::DemoKitTest {
protected:
    static sys::WeChatKit& kit() { return sys::WeChatKit::shared(); }
};

TEST_F(WeChatKitTestDemo, TheDemoApprovesAuthorisationAndAsksBeforePaying) {
    kit().registerApp("wxabc");

    kit().sendAuthRequest("snsapi_userinfo", "s1");
    // The answer is posted with this delay, so moving the clock by exactly that much is enough to
    // deliver it.
    clock().advance(sys::WeChatKit::kDemoAnswerDelay);
    ASSERT_EQ(app->urls.size(), 1u);
    EXPECT_EQ(kit().responseForURL(app->urls[0])->code, sys::WeChatKit::kDemoAuthCode);

    kit().sendPayRequest({"wxabc", "partner", "prepay-1", "Sign=WXPay", "nonce", 1, "sign"});
    // The alert is up without moving the clock: the kit's delay belongs to the answer, not to the
    // question.
    const auto alerts = sys::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(app->urls.size() == 1u) << "nothing before the person answers";
    alerts.front()->pressButtonWithTitle("确认");
    clock().advance(sys::WeChatKit::kDemoAnswerDelay);
    ASSERT_EQ(app->urls.size(), 2u);
    EXPECT_EQ(kit().responseForURL(app->urls[1])->errCode, sys::WeChatResponse::kSuccess);
    EXPECT_EQ(kit().responseForURL(app->urls[1])->returnKey, "prepay-1") << "names its payment";
}

// A confirmed payment is first reported to the merchant's service, signed with the shared key;
// the app hears of it only once the service has answered.
TEST_F(WeChatKitTestDemo, AConfirmedPaymentIsReportedToTheServiceBeforeTheAppHearsOfIt) {
    testing::FakeService service;
    // The reply is held back so that the test can look at the app while the service has the notice
    // but hasn't answered it.
    service.hold("POST", sys::PaymentNotice::kPath);
    service.reply("POST", sys::PaymentNotice::kPath, R"({"errCode":200,"errMsg":"","data":{}})");
    sys::Config::shared().setForTesting("api_host", service.baseUrl());
    sys::Config::shared().setForTesting("pay_notify_key", "k3y");
    kit().registerApp("wxabc");

    sys::Log::Capture log;
    kit().sendPayRequest({"wxabc", "partner", "prepay-1", "Sign=WXPay", "nonce", 1, "sign"});
    sys::AlertView::visibleAlerts().front()->pressButtonWithTitle("确认");
    // The request travels in real time, not by the test clock, so the loop is run until it has
    // arrived.
    ASSERT_TRUE(
        loop().runUntil([&] { return service.waiting("POST", sys::PaymentNotice::kPath) == 1; }));
    const auto notice = service.requests("POST", sys::PaymentNotice::kPath).front();
    EXPECT_EQ(notice.formValue("channel"), "wechat");
    EXPECT_EQ(notice.formValue("trade_ref"), "prepay-1");
    // HMAC-SHA1("k3y", "channel=wechat&trade_ref=prepay-1"), worked out apart from this code.
    EXPECT_EQ(notice.formValue("sign"), "62e89632835f9d4f129d1291c93e580f2ee10d33");
    // A whole kit delay passes with the reply still held: had the delay begun at the confirmation,
    // the app's URL would arrive here.
    clock().advance(sys::WeChatKit::kDemoAnswerDelay);
    EXPECT_TRUE(app->urls.empty()) << "the app waits for the service";

    // From here the order is checked in two steps: first the service's answer, then the kit's
    // delay, and only after both the app's URL.
    service.release("POST", sys::PaymentNotice::kPath);
    // The service's answer comes in real time; the kit's own delay after it is the clock's.
    ASSERT_TRUE(loop().runUntil([&] { return log.contains("payment reported to the service"); }));
    EXPECT_TRUE(app->urls.empty()) << "the kit's own delay still runs";
    clock().advance(sys::WeChatKit::kDemoAnswerDelay);
    ASSERT_EQ(app->urls.size(), 1u);
    EXPECT_EQ(kit().responseForURL(app->urls[0])->errCode, sys::WeChatResponse::kSuccess);

    // A cancelled payment tells the service nothing.
    kit().sendPayRequest({"wxabc", "partner", "prepay-2", "Sign=WXPay", "nonce", 1, "sign"});
    sys::AlertView::visibleAlerts().front()->pressButtonWithTitle("取消");
    clock().advance(sys::WeChatKit::kDemoAnswerDelay);
    ASSERT_EQ(app->urls.size(), 2u);
    EXPECT_EQ(kit().responseForURL(app->urls[1])->errCode, sys::WeChatResponse::kUserCancel);
    // Still the one notice of the confirmed payment; the cancelled one added none.
    EXPECT_EQ(service.requests("POST", sys::PaymentNotice::kPath).size(), 1u);
}

}  // namespace
