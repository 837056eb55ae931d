#include "platform/kits/TradeKit.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>

#include "platform/kits/KitDemoMode.h"
#include "testing/SandboxTest.h"

namespace {

class TradeKitTest : public testing::SandboxTest {
protected:
    static sys::TradeKit& kit() { return sys::TradeKit::shared(); }
};

TEST_F(TradeKitTest, InitialisationAndTradesEndOnceThroughTheirCallbacks) {
    EXPECT_TRUE(kit().isCrashHandlerEnabled());
    std::vector<std::string> heard;
    kit().asyncInit(
        "2318", [&] { heard.push_back("init ok"); },
        [&](const sys::Error& e) { heard.push_back("init " + e.domain); });
    EXPECT_FALSE(kit().isInitialised());
    kit().finishInit();
    kit().finishInit();
    EXPECT_TRUE(kit().isInitialised());

    kit().showItem(
        "open-1", {"mm_1", "", ""},
        [&](const sys::Value& r) {
            heard.push_back("paid " + std::to_string(r["paySuccessOrders"].count()));
        },
        [&](const sys::Error& e) { heard.push_back("trade " + e.domain); });
    kit().finishTrade(sys::Dictionary{{"paySuccessOrders", sys::Value::array({"o1"})}});
    kit().showItem("open-2", {"mm_1", "", ""}, nullptr,
                   [&](const sys::Error& e) { heard.push_back("trade " + e.domain); });
    kit().finishTrade({}, sys::Error{"closed", 1});
    EXPECT_EQ(heard, (std::vector<std::string>{"init ok", "paid 1", "trade closed"}));
    EXPECT_EQ(kit().shownItems().back().params.pid, "mm_1");

    EXPECT_TRUE(kit().handleOpenURL("mallkit2318://back"));
    EXPECT_FALSE(kit().handleOpenURL("drapolix://?type=5"));
    kit().signIn("淘淘");
    EXPECT_TRUE(kit().isSignedIn());
    EXPECT_EQ(kit().signedInNick(), "淘淘");
}

TEST_F(TradeKitTest, TheDemoBuysAConfirmedItemOnTheKitsOwnThread) {
    sys::KitDemoMode::setOn(true);
    std::mutex lock;
    std::optional<std::string> paid;
    std::thread::id caller;
    kit().showItem(
        "AAF7", {"mm_1", "", ""},
        [&](const sys::Value& result) {
            std::lock_guard guard(lock);
            paid = result["paySuccessOrders"].at(0).asString();
            caller = std::this_thread::get_id();
        },
        nullptr);
    ASSERT_TRUE(loop().runUntil([&] {
        std::lock_guard guard(lock);
        return paid.has_value();
    }));
    sys::KitDemoMode::setOn(false);
    kit().resetForTesting();  // joins the kit's thread
    EXPECT_EQ(*paid, "DEMO1-AAF7");
    EXPECT_NE(caller, std::this_thread::get_id());
}

TEST_F(TradeKitTest, TheSignedInBuyerHasAnIdAndANick) {
    kit().signIn("淘淘", "2088007");
    EXPECT_EQ(kit().signedInUserId(), "2088007");
    EXPECT_EQ(kit().signedInNick(), "淘淘");
    kit().signOut();
    EXPECT_FALSE(kit().isSignedIn());
    EXPECT_EQ(kit().signedInUserId(), "");
}

}  // namespace
