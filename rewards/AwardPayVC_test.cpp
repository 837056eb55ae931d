#include "rewards/AwardPayVC.h"

#include <gtest/gtest.h>

#include "platform/foundation/Config.h"
#include "shell/HttpRequestEngine.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"

namespace {

class AwardPayVCTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        sys::Config::shared().setForTesting("api_host", service.baseUrl());
        service.reply("GET", AwardPayVC::kPayListsPath,
                      R"({"errCode":200,"errMsg":"","data":{"order_id":"RP7"}})");
    }

    std::shared_ptr<AwardPayVC> payScreen() {
        auto pay = sys::ViewController::make<AwardPayVC>();
        pay->goddessID = "2001";
        pay->payMoney = "5.0";
        pay->payMessage = "买杯奶茶";
        pay->view();
        return pay;
    }

    // Taps pay and waits until the service has the request; its nonce.
    std::string pay(AwardPayVC& screen) {
        const std::size_t before = service.requests("GET", AwardPayVC::kPayListsPath).size();
        screen.onClickPay();
        EXPECT_TRUE(loop().runUntil([&] {
            return service.requests("GET", AwardPayVC::kPayListsPath).size() > before &&
                   !HttpRequestEngine::sharedInstance().manager().isNetworkActive();
        }));
        return service.requests("GET", AwardPayVC::kPayListsPath)
            .back()
            .queryValue("nonce")
            .value_or("");
    }

    testing::FakeService service;
};

TEST_F(AwardPayVCTest, EveryTryOfOnePaymentCarriesTheSameFreshNonce) {
    const auto screen = payScreen();
    const std::string nonce = pay(*screen);
    EXPECT_EQ(nonce.size(), 32u);
    EXPECT_EQ(nonce.find_first_not_of("0123456789abcdef"), std::string::npos) << nonce;
    EXPECT_EQ(pay(*screen), nonce) << "a second tap retries the same payment";
    EXPECT_FALSE(service.requests("GET", AwardPayVC::kPayListsPath)
                     .back()
                     .queryValue("s")
                     .value_or("")
                     .empty())
        << "the nonce is signed with the rest";

    const auto another = payScreen();
    EXPECT_NE(pay(*another), nonce) << "another payment, another nonce";
}

}  // namespace
