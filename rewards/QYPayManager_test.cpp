#include "rewards/QYPayManager.h"

#include <gtest/gtest.h>

#include "platform/kits/AlipayKit.h"
#include "platform/kits/WeChatKit.h"
#include "testing/SandboxTest.h"

namespace {

class QYPayManagerTest : public testing::SandboxTest {
protected:
    std::vector<std::string> results;
    void expectResult() {
        QYPayManager::sharedInstance()->setPaymentResult(
            [this](bool success, const std::string& message) {
                results.push_back((success ? "paid " : "not paid ") + message);
            });
    }
};

TEST_F(QYPayManagerTest, SafepayGoesToAlipayEverythingElseToWeChat) {
    sys::WeChatKit::shared().registerApp("wxabc");
    const auto manager = QYPayManager::sharedInstance();

    expectResult();
    EXPECT_TRUE(manager->handleOpenURL(sys::AlipayKit::resultURL(
        "drapolix", sys::Dictionary{{"resultStatus", "9000"}, {"memo", "成功"}})));
    expectResult();
    EXPECT_TRUE(manager->handleOpenURL("wxabc://pay/?returnKey=&ret=-2"));
    expectResult();
    EXPECT_FALSE(manager->handleOpenURL("drapolix://?type=5"));
    EXPECT_TRUE(manager->handleOpenURL("wxabc://oauth?code=1")) << "WeChat's, though no payment";
    EXPECT_EQ(results, (std::vector<std::string>{"paid 成功", "not paid "}));
}

}  // namespace
