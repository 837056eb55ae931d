#include "platform/kits/WeChatKit.h"

#include <gtest/gtest.h>

#include "platform/kits/DemoKitTest.h"
#include "platform/kits/KitDemoMode.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace {

struct WeChatListener : sys::WeChatKitDelegate {
    void onResp(const sys::WeChatResponse& response) override { responses.push_back(response); }
    std::vector<sys::WeChatResponse> responses;
};

class WeChatKitTest : public testing::SandboxTest {
protected:
    static sys::WeChatKit& kit() { return sys::WeChatKit::shared(); }
};

TEST_F(WeChatKitTest, ReturnURLsBecomeResponsesForTheDelegate) {
    auto listener = std::make_shared<WeChatListener>();
    EXPECT_FALSE(kit().sendAuthRequest("snsapi_userinfo", "s1")) << "not registered";
    kit().registerApp("wxabc");
    EXPECT_TRUE(kit().sendAuthRequest("snsapi_userinfo", "s1"));

    EXPECT_FALSE(kit().handleOpenURL("wxother://oauth?code=1", listener));
    EXPECT_TRUE(kit().handleOpenURL("wxabc://oauth?code=C0DE&state=s1", listener));
    EXPECT_TRUE(kit().handleOpenURL("wxabc://oauth?state=s1", listener));
    EXPECT_TRUE(kit().handleOpenURL("wxabc://pay/?returnKey=&ret=-2", listener));
    ASSERT_EQ(listener->responses.size(), 3u);
    EXPECT_EQ(listener->responses[0].code, "C0DE");
    EXPECT_EQ(listener->responses[0].errCode, sys::WeChatResponse::kSuccess);
    EXPECT_EQ(listener->responses[1].errCode, sys::WeChatResponse::kUserCancel);
    EXPECT_EQ(listener->responses[2].kind, sys::WeChatResponse::Kind::Pay);
    EXPECT_EQ(listener->responses[2].errCode, sys::WeChatResponse::kUserCancel);

    kit().setInstalledForTesting(false);
    EXPECT_FALSE(kit().sendPayRequest({}));
}

class WeChatKitTestDemo : public kittest::DemoKitTest {
protected:
    static sys::WeChatKit& kit() { return sys::WeChatKit::shared(); }
};

TEST_F(WeChatKitTestDemo, TheDemoApprovesAuthorisationAndAsksBeforePaying) {
    kit().registerApp("wxabc");

    kit().sendAuthRequest("snsapi_userinfo", "s1");
    clock().advance(sys::WeChatKit::kDemoAnswerDelay);
    ASSERT_EQ(app->urls.size(), 1u);
    EXPECT_EQ(kit().responseForURL(app->urls[0])->code, sys::WeChatKit::kDemoAuthCode);

    kit().sendPayRequest({"wxabc", "partner", "prepay-1", "Sign=WXPay", "nonce", 1, "sign"});
    const auto alerts = sys::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(app->urls.size() == 1u) << "nothing before the person answers";
    alerts.front()->pressButtonWithTitle("确认");
    clock().advance(sys::WeChatKit::kDemoAnswerDelay);
    ASSERT_EQ(app->urls.size(), 2u);
    EXPECT_EQ(kit().responseForURL(app->urls[1])->errCode, sys::WeChatResponse::kSuccess);
    EXPECT_EQ(kit().responseForURL(app->urls[1])->returnKey, "prepay-1") << "names its payment";
}

}  // namespace
