/*
 * Checks the trade kit from the app's side while the test, or the demo mode, supplies the mall's
 * answers. The first two tests end requests by hand with finishInit and finishTrade and follow
 * what the handlers hear and when the item service appears. The demo test lets the kit answer by
 * itself, so it has to run the loop and guard what the kit's thread writes. The last one covers
 * the account, which needs no initialisation.
 */
#include "platform/kits/TradeKit.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/UnboundStep.h"
#include "platform/kits/KitDemoMode.h"
#include "platform/uikit/ViewController.h"
#include "testing/SandboxTest.h"

namespace {

class TradeKitTest : public testing::SandboxTest {
protected:
    static sys::TradeKit& kit() { return sys::TradeKit::shared(); }
};

TEST_F(TradeKitTest, InitialisationAndTradesEndOnceThroughTheirCallbacks) {
    EXPECT_TRUE(kit().isCrashHandlerEnabled());
    // Handlers from both requests append here, so the comparison further down checks their order
    // as well as their number.
    std::vector<std::string> heard;
    kit().asyncInit(
        "2318", sys::unbound([&] { heard.push_back("init ok"); }),
        sys::unbound([&](const sys::Error& e) { heard.push_back("init " + e.domain); }));
    EXPECT_FALSE(kit().isInitialised());
    kit().finishInit();
    // Nothing is pending any more, so "init ok" must not be heard twice.
    kit().finishInit();
    EXPECT_TRUE(kit().isInitialised());

    const auto items = kit().itemService();
    ASSERT_TRUE(items);
    EXPECT_EQ(kit().itemService(), items) << "one service";
    // The kit keeps only a weak reference to the presenter; this local pointer keeps it alive for
    // the lock() check below.
    const auto presenter = std::make_shared<sys::ViewController>();
    items->showItem(
        presenter, false, "open-1", 0, {"mm_1", "", ""}, sys::unbound([&](const sys::Value& r) {
            heard.push_back("paid " + std::to_string(r["paySuccessOrders"].count()));
        }),
        sys::unbound([&](const sys::Error& e) { heard.push_back("trade " + e.domain); }));
    kit().finishTrade(sys::Dictionary{{"paySuccessOrders", sys::Value::array({"o1"})}});
    items->showItem(
        {}, true, "open-2", 3, {"mm_2", "", ""}, nullptr,
        sys::unbound([&](const sys::Error& e) { heard.push_back("trade " + e.domain); }));
    kit().finishTrade({}, sys::Error{"closed", 1});
    // One entry for each request: the initialisation, a purchase with one paid order, and the
    // failed trade carrying its error's domain.
    EXPECT_EQ(heard, (std::vector<std::string>{"init ok", "paid 1", "trade closed"}));
    const auto shown = kit().shownItems();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].openId, "open-1");
    EXPECT_EQ(shown[0].presenter.lock(), presenter);
    EXPECT_FALSE(shown[0].push);
    EXPECT_EQ(shown[0].itemType, 0);
    EXPECT_EQ(shown[1].params.pid, "mm_2");
    EXPECT_TRUE(shown[1].push);
    EXPECT_EQ(shown[1].itemType, 3);

    EXPECT_TRUE(kit().handleOpenURL("mallkit2318://back"));
    EXPECT_FALSE(kit().handleOpenURL("drapolix://?type=5"));
    // No user id is given, and the nick is enough to count as signed in.
    kit().signIn("淘淘");
    EXPECT_TRUE(kit().isSignedIn());
    EXPECT_EQ(kit().signedInNick(), "淘淘");
}

TEST_F(TradeKitTest, TheItemServiceComesOnlyWithASuccessfulInitialisation) {
    EXPECT_FALSE(kit().itemService()) << "before";
    kit().asyncInit("2318", nullptr, nullptr);
    EXPECT_FALSE(kit().itemService()) << "while it runs";
    kit().finishInit(sys::Error{"offline", 3});
    EXPECT_FALSE(kit().itemService()) << "after a failure";
    // The failure used up the pending request, so a new asyncInit is needed; finishInit alone
    // would find nothing to end and the service would stay away.
    kit().asyncInit("2318", nullptr, nullptr);
    kit().finishInit();
    EXPECT_TRUE(kit().itemService());
}

// The demo buys a confirmed item and reports its order from the kit's own thread. Each order
// has a number of its own, whatever launch bought it: numbered from 1 at each launch, the
// first purchase of a launch repeated an earlier launch's order, which the app had reported
// already and dropped as the same purchase.
TEST_F(TradeKitTest, TheDemoBuysAConfirmedItemOnTheKitsOwnThreadUnderANumberOfItsOwn) {
    std::vector<std::string> orders;
    // Each pass stands for a launch of the app: the kit is reset in between, while the order
    // numbers are collected across both.
    for (int launch = 0; launch < 2; ++launch) {
        sys::KitDemoMode::setOn(true);
        // The success handler runs on the kit's thread while the test polls on its own, so both
        // sides take this mutex around the shared variables.
        std::mutex lock;
        std::optional<std::string> paid;
        std::thread::id caller;
        kit().asyncInit("2318", nullptr, nullptr);
        loop().runUntilIdle();  // the demo kit initialises on the loop's next turn
        ASSERT_TRUE(kit().itemService());
        kit().itemService()->showItem({}, false, "AAF7", 0, {"mm_1", "", ""},
                                      sys::unbound([&](const sys::Value& result) {
                                          std::lock_guard guard(lock);
                                          paid = result["paySuccessOrders"].at(0).asString();
                                          caller = std::this_thread::get_id();
                                      }),
                                      nullptr);
        // The loop has to keep turning while waiting, and the condition reads the result under the
        // same mutex the handler writes it with.
        ASSERT_TRUE(loop().runUntil([&] {
            std::lock_guard guard(lock);
            return paid.has_value();
        }));
        sys::KitDemoMode::setOn(false);
        // Once the thread is joined, the lines below can read the results without the mutex, and
        // the handler can no longer touch this pass's locals.
        kit().resetForTesting();  // joins the kit's thread; the next launch starts afresh
        EXPECT_TRUE(paid->starts_with("DEMO") && paid->ends_with("-AAF7")) << *paid;
        // The handler must have run on a thread other than the test's, as the real kit's callbacks
        // would.
        EXPECT_NE(caller, std::this_thread::get_id());
        orders.push_back(*paid);
    }
    EXPECT_NE(orders[0], orders[1]);
}

TEST_F(TradeKitTest, TheSignedInBuyerHasAnIdAndANick) {
    kit().signIn("淘淘", "2088007");
    EXPECT_EQ(kit().signedInUserId(), "2088007");
    EXPECT_EQ(kit().signedInNick(), "淘淘");
    kit().signOut();
    EXPECT_FALSE(kit().isSignedIn());
    // Signing out clears the id together with the nick, so no id of the former buyer is left
    // behind.
    EXPECT_EQ(kit().signedInUserId(), "");
}

}  // namespace
