/*
 * Walks a purchase from the buy tap through the kit's answer to the report the service receives,
 * with the kit, the service, the clock and the run loop all driven by hand. A test opens goods
 * through buyGoods, lets the kit finish the trade, settles the loop and then reads the requests,
 * the toast and what PaidOrders still keeps. The order matters: the handlers take the session when
 * the goods are opened, so a sign-in belongs before the tap, and a scripted reply belongs before
 * the answer that triggers the report. The kit, the signed-in user and the kept trades are shared
 * by the whole process, so loops over cases compare growth in counts and put the state back before
 * the next case. The purchase web page is covered too, since its orders go out through the same
 * kept trades.
 */
#include "goods/detail/TaokeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "goods/catalogue/GoodsCatalogueTest.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/TJGoodsItem.h"
#include "goods/detail/ClothingWebVC.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/Analytics.h"
#include "platform/kits/TradeKit.h"
#include "platform/uikit/AlertView.h"
#include "shell/TNDataWrapper.h"

namespace {

// An errCode of 200 ends in the success handler, which answers TradeReply::Taken and lets the kept
// trade go. Tests that need a failed report script another errCode in its place.
constexpr const char* kReportOk = R"({"errCode":200,"data":{}})";

// The user id here is the purchase record's and travels as the report's "uid"; the buyer a trade
// is kept for comes from the session instead, even where a test signs in the same number. The
// source decides the reported type and the event: "2" gives sp_5 and sp_6, while "4", used by most
// cases, gives sp_2 and sp_3.
std::shared_ptr<TJGoodsItem> purchase(const std::string& source, const std::string& detail) {
    auto record = std::make_shared<TJGoodsItem>();
    record->setUserID(std::string("2001"));
    record->setGid(std::string("30001"));
    record->setSource(source);
    record->setDetailID(detail);
    return record;
}

// The default sold type of 0 leaves the goods on sale, so the open id and the link decide the
// road; a 1 stops the purchase before either is looked at.
GoodsItem goodsWith(const std::string& openId, const std::string& adLink, std::int64_t sold = 0) {
    GoodsItem goods;
    goods.setGid(std::string("30001"));
    goods.setOpen_iid(openId);
    goods.setAd_link(adLink);
    goods.setSoldType(sold);
    return goods;
}

// Adds to the catalogue fixture what a purchase needs: an affiliate id, replies for the three
// addresses the manager calls, and an initialised kit.
class TaokeManagerTest : public GoodsCatalogueTest {
protected:
    // The replies are defaults that a test may replace before it triggers a request. The affiliate
    // id is read each time an item is shown, so setting it here covers every later tap.
    void SetUp() override {
        GoodsCatalogueTest::SetUp();
        sys::Config::shared().setForTesting("trade_affiliate_id", "mm_12345678_0_0");
        service.reply("GET", TaokeManager::kVisitPath, kReportOk);
        service.reply("POST", TaokeManager::kPurchasePath, kReportOk);
        service.reply("GET", TaokeManager::kBuyerPath, kReportOk);
        // Must come before a test calls buyGoods: create() takes the kit's item service once, and
        // a manager made while there is none shows nothing.
        initialiseKit();
    }
    sys::TradeKit& kit() { return sys::TradeKit::shared(); }
    // The token is built from the user id, so a report tells whose session it went under:
    // login("2001") gives "token-2001". Sex 1 makes the user a man, and his reports then carry the
    // record's source as their type instead of "0".
    static void login(const std::string& uid) {
        UserCenter::sharedInstance().finishLogin(
            TNDataWrapper::dataWrapperWithObject(sys::Value::dictionary(
                {{"data",
                  sys::Value::dictionary(
                      {{"uid", uid}, {"token", "token-" + uid}, {"isFirst", "0"}, {"sex", 1}})}})),
            nullptr);
    }
    // asyncInit only starts the initialisation; it is finishInit, called here without an error,
    // that completes it and makes the item service available.
    void initialiseKit() {
        kit().asyncInit("2318", nullptr, nullptr);
        kit().finishInit();
    }
    // The goods shown in the kit from the top screen, and the kit's trade with one paid order.
    std::shared_ptr<TaokeManager> tradeInTheKit(const std::string& paid,
                                                const std::string& detail) {
        // The session is captured inside this call, so the caller must already have signed in the
        // user who is to be the buyer.
        auto manager = TaokeManager::buyGoods(goodsWith("AAF1", ""), purchase("4", detail),
                                              navigator->topViewController(), false);
        settle();
        // An empty `paid` still makes an array of one element, but joining that element gives an
        // empty text, and with no failed orders either the trade counts as naming no order. So
        // tradeInTheKit("", "c9") produces a trade with a trade_id, and tradeInTheKit("T9", "c9")
        // one without.
        kit().finishTrade(sys::Value::dictionary({{"paySuccessOrders", sys::Value::array({paid})},
                                                  {"payFailedOrders", sys::Value::array()}}));
        // The kit's answer is only posted to the main run loop; settling runs the keeping, the
        // report and its reply, so the caller can read the final counts straight away.
        settle();
        return manager;
    }
};

// Follows the order of the checks in buyGoods: off the shelf first, then the open id, then the
// link, and the off-shelf alert again when none of them leads anywhere.
TEST_F(TaokeManagerTest, TheBuyActionTakesTheRoadTheGoodsOffers) {
    struct Case {
        const char* name;
        GoodsItem goods;
        bool alerts;
        // Also tells whether a manager is expected back: buyGoods returns one for the kit's road
        // and null for the web page and for refused goods.
        std::size_t shownInKit;
        const char* webPage;  // the address the purchase page opens
        const char* alert;
    };
    const std::vector<Case> cases = {
        {"off the shelf", goodsWith("AAF1", "https://shop.example/1", 1), true, 0, nullptr,
         TaokeManager::kOffShelf},
        {"off the shelf, quietly", goodsWith("AAF1", "", 1), false, 0, nullptr, nullptr},
        {"open id wins over a link", goodsWith("AAF1", "https://shop.example/1"), true, 1, nullptr,
         nullptr},
        {"a link only", goodsWith("", "https://shop.example/1"), true, 0, "https://shop.example/1",
         nullptr},
        {"a plain http link opens over https", goodsWith("", "http://shop.example/1?q=a"), true, 0,
         "https://shop.example/1?q=a", nullptr},
        {"a link of another kind is no purchase link", goodsWith("", "ftp://shop.example/1"), true,
         0, nullptr, TaokeManager::kOffShelf},
        {"nothing to buy with", goodsWith("", ""), true, 0, nullptr, TaokeManager::kOffShelf},
        {"nothing to buy with, quietly", goodsWith("", ""), false, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Empties the list of shown items, so the expected count is this case's own. The reset
        // takes the item service away as well, hence the fresh initialisation after it.
        kit().resetForTesting();
        initialiseKit();
        const std::size_t alertsBefore = sys::AlertView::visibleAlerts().size();
        const auto screen = navigator->topViewController();
        const auto manager = TaokeManager::buyGoods(c.goods, purchase("4", ""), screen, c.alerts);
        loop().runUntilIdle();
        EXPECT_EQ(kit().shownItems().size(), c.shownInKit) << c.name;
        EXPECT_EQ(manager != nullptr, c.shownInKit == 1) << c.name;
        const auto page = std::dynamic_pointer_cast<ClothingWebVC>(navigator->topViewController());
        EXPECT_EQ(page != nullptr, c.webPage != nullptr) << c.name;
        if (page) {
            EXPECT_EQ(page->URL(), std::optional<std::string>(c.webPage)) << c.name;
            EXPECT_EQ(page->model()->gid(), "30001");
            // Brings the buying screen back to the top. Left in place, the page would be found
            // again by the next case, which would then see a web page it did not open.
            navigator->popViewControllerAnimated(false);
        }
        const auto alerts = sys::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), alertsBefore + (c.alert ? 1 : 0)) << c.name;
        if (c.alert) {
            // This alert carries its text as the title, unlike the manager's own messages about a
            // missing goods id or parent, which leave the title empty.
            EXPECT_EQ(alerts.back()->title(), c.alert) << c.name;
            // Answered, so the next case's alert is the only one up.
            alerts.back()->pressButtonAtIndex(0);
            loop().runUntilIdle();
        }
    }
    settle();
}

TEST_F(TaokeManagerTest, AShownItemCarriesThePidAndReportsTheVisit) {
    // The fixture's user would be reported with type "0". As a man he is reported with the
    // record's source, which is the "2" expected in the visit below.
    auto man = UserCenter::sharedInstance().currentUserInfo();
    man->setGender(1);
    UserCenter::sharedInstance().saveCurrentUser(man);
    const auto screen = navigator->topViewController();
    const auto manager =
        TaokeManager::buyGoods(goodsWith("AAF0030001demo", ""), purchase("2", "c9"), screen, true);
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->itemService(), kit().itemService());
    settle();
    ASSERT_EQ(kit().shownItems().size(), 1u);
    const sys::TradeKit::ShownItem shown = kit().shownItems()[0];
    EXPECT_EQ(shown.openId, "AAF0030001demo");
    EXPECT_EQ(shown.params.pid, "mm_12345678_0_0");
    EXPECT_EQ(shown.presenter.lock(), screen) << "presented from the buying screen";
    EXPECT_FALSE(shown.push);
    EXPECT_EQ(shown.itemType, 0);
    const auto visit = service.requests("GET", TaokeManager::kVisitPath).at(0);
    EXPECT_EQ(visit.queryValue("type"), "2");
    EXPECT_EQ(visit.queryValue("gid"), "30001");
    EXPECT_EQ(visit.queryValue("uid"), "2001");
    EXPECT_EQ(visit.queryValue("disdetailed_id"), "c9");
    // The visit is sent only while somebody is signed in, and it carries that user's token, here
    // the one of the fixture's user.
    EXPECT_EQ(visit.queryValue("token"), kToken);
}

// Without an item service showTaoKeItemDetailByOpenId returns early and silently, while
// showGoodsDetail goes on to the visit and the statistics. The goods id and the parent screen are
// both present, so no alert comes up either.
TEST_F(TaokeManagerTest, WithoutTheKitsItemServiceNothingIsShownButTheVisitIsReported) {
    // SetUp has already initialised the kit, so it is reset first and then made to fail; create()
    // finds no item service after that.
    kit().resetForTesting();
    kit().asyncInit("2318", nullptr, nullptr);
    kit().finishInit(sys::Error{"offline", 3});
    const auto manager = TaokeManager::buyGoods(goodsWith("AAF1", ""), purchase("4", ""),
                                                navigator->topViewController(), true);
    ASSERT_TRUE(manager);
    EXPECT_FALSE(manager->itemService());
    settle();
    EXPECT_TRUE(kit().shownItems().empty());
    EXPECT_EQ(service.requests("GET", TaokeManager::kVisitPath).size(), 1u);
    EXPECT_TRUE(sys::AlertView::visibleAlerts().empty());
}

// Kept trades are not observed in this test: the kit's success handler itself keeps the trade and
// asks for the report, so a buyer whose session stands needs no later sign-in.
TEST_F(TaokeManagerTest, APaidTradeFromTheKitsThreadIsReportedOnTheMainLoop) {
    auto manager = TaokeManager::buyGoods(goodsWith("AAF1", ""), purchase("4", ""),
                                          navigator->topViewController(), false);
    settle();
    // The report must survive this: the success handler holds its own copy of the purchase record
    // and the session, not the manager.
    manager.reset();  // the screen went away, or a later tap replaced the manager
    std::thread kitThread([] {
        sys::TradeKit::shared().finishTrade(
            sys::Value::dictionary({{"paySuccessOrders", sys::Value::array({"A1", "A2", "A3"})},
                                    {"payFailedOrders", sys::Value::array()}}));
    });
    kitThread.join();
    // The handler has already run by now, on the other thread, but it only joined the order ids
    // and posted the rest. The main run loop has not turned since, so a request here would mean it
    // was sent from the wrong thread.
    EXPECT_TRUE(service.requests("POST", TaokeManager::kPurchasePath).empty())
        << "nothing is sent from the kit's thread";
    settle();
    const auto report = service.requests("POST", TaokeManager::kPurchasePath).at(0);
    // The ids are joined in the order the kit listed them, with a comma between them and none at
    // the ends; the empty list of failed orders becomes an empty text, and the field is still
    // sent.
    EXPECT_EQ(report.formValue("tb_oid"), "A1,A2,A3");
    EXPECT_EQ(report.formValue("error_oid"), "");
    EXPECT_EQ(report.formValue("gid"), "30001");
    EXPECT_EQ(report.formValue("uid"), "2001");
    EXPECT_EQ(report.formValue("type"), "0") << "a goddess reports type 0";
    EXPECT_EQ(report.formValue("disdetailed_id"), "");
    EXPECT_TRUE(shows(TaokeManager::kBought));
}

// A trade paid after the session that opened the goods ended is reported under no other
// user's token and shows nobody else the bought alert: it is kept for its buyer and reported,
// with his token, once he signs in again (or at once when it is he who is signed in).
TEST_F(TaokeManagerTest, ATradeOfAnEndedSessionIsKeptForItsBuyersNextSignIn) {
    const auto login = [](const std::string& uid) {
        UserCenter::sharedInstance().finishLogin(
            TNDataWrapper::dataWrapperWithObject(sys::Value::dictionary(
                {{"data",
                  sys::Value::dictionary(
                      {{"uid", uid}, {"token", "token-" + uid}, {"isFirst", "0"}, {"sex", 1}})}})),
            nullptr);
    };
    const auto logout = [] { UserCenter::sharedInstance().logout(); };
    struct Case {
        const char* name;
        // Runs after the goods are opened and before the kit answers, so the trade carries the
        // session of user 2001 whatever happens here.
        std::function<void()> meanwhile;
        // What counts is the user and not the session: in the last case he has signed out and in
        // again, yet the trade is kept under his id and the session of the moment is his, so it
        // goes out at once.
        bool reportedAtOnce;
    };
    const Case cases[] = {
        {"the session stands", [] {}, true},
        {"logout before the trade ends", logout, false},
        {"another man signed in before the trade ends",
         [&] {
             logout();
             login("2002");
         },
         false},
        {"the buyer signed in again before the trade ends",
         [&] {
             logout();
             login("2001");
         },
         true},
    };
    // Without these observers a kept trade would wait for the next trade to trigger a report, and
    // the later sign-ins would send nothing. A repeated call first removes the earlier observers,
    // so reports are not asked for twice.
    TaokeManager::startReportingKeptTrades();
    const auto reports = [&] { return service.requests("POST", TaokeManager::kPurchasePath); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login("2001");
        const auto before = reports().size();
        const auto manager = TaokeManager::buyGoods(goodsWith("AAF1", ""), purchase("4", "c9"),
                                                    navigator->topViewController(), false);
        settle();
        c.meanwhile();
        // Each case's purchase is an order of its own.
        const std::string paidOrder = std::string("A-") + c.name;
        kit().finishTrade(
            sys::Value::dictionary({{"paySuccessOrders", sys::Value::array({paidOrder})},
                                    {"payFailedOrders", sys::Value::array({"F1"})}}));
        settle();
        EXPECT_EQ(reports().size() - before, c.reportedAtOnce ? 1u : 0u);
        EXPECT_EQ(shows(TaokeManager::kBought), c.reportedAtOnce);
        // The logout also covers the case where user 2002 is signed in; the sign-in after it is
        // what sends the trade, this time under the buyer's own token.
        if (!c.reportedAtOnce) {
            logout();
            login("2001");
            settle();
            EXPECT_TRUE(shows(TaokeManager::kBought)) << "shown to the buyer at his sign-in";
        }
        ASSERT_EQ(reports().size() - before, 1u);
        const auto report = reports().back();
        EXPECT_EQ(report.formValue("token"), "token-2001");
        EXPECT_EQ(report.formValue("tb_oid"), paidOrder);
        EXPECT_EQ(report.formValue("error_oid"), "F1");
        EXPECT_EQ(report.formValue("gid"), "30001");
        EXPECT_EQ(report.formValue("disdetailed_id"), "c9");
        EXPECT_EQ(report.formValue("type"), "4");
        clock().advance(2);  // the toast goes
        // One more sign-in gives a trade that was still kept another chance to go out; the count
        // stays at one because the service's reply dropped it.
        logout();
        login("2001");
        settle();
        EXPECT_EQ(reports().size() - before, 1u) << "reported once only";
        logout();
    }
}

// The failure handler asks the kit who is signed in and sends nothing when nobody is. The first
// half has no such user; the second signs one in before the same failure.
TEST_F(TaokeManagerTest, AFailedTradeReportsTheKitsBuyerOnlyWhenOneIsSignedIn) {
    auto manager = TaokeManager::buyGoods(goodsWith("AAF1", ""), purchase("4", ""),
                                          navigator->topViewController(), false);
    kit().finishTrade({}, sys::Error{"cancelled", 1});
    settle();
    EXPECT_TRUE(service.requests("GET", TaokeManager::kBuyerPath).empty());

    // The nickname comes first and the id second, and they arrive as buyer_name and buyer_id
    // respectively.
    kit().signIn("买家小王", "2088001");
    manager = TaokeManager::buyGoods(goodsWith("AAF1", ""), purchase("4", ""),
                                     navigator->topViewController(), false);
    kit().finishTrade({}, sys::Error{"failed", 2});
    settle();
    const auto buyer = service.requests("GET", TaokeManager::kBuyerPath).at(0);
    EXPECT_EQ(buyer.queryValue("buyer_id"), "2088001");
    EXPECT_EQ(buyer.queryValue("buyer_name"), "买家小王");
    // A failed trade keeps nothing and makes no purchase report; the buyer's identity is all that
    // goes out.
    EXPECT_TRUE(service.requests("POST", TaokeManager::kPurchasePath).empty());
}

TEST_F(TaokeManagerTest, TheCashierWatchTakesOrderIdsOnlyFromTheCashierPages) {
    struct Case {
        std::string url;
        std::vector<std::string> ids;
    };
    // The scheme must be https, the host must match in full and the path must be one of the
    // cashier's pages. Every pay_order_id with a value counts, in order, and empty ones are
    // skipped. A value ends at a second equals sign, so "ab=cd" gives "ab"; "%20" is decoded, so
    // "P%2033" gives "P 33", while a plus sign stays as it is. A cashier address inside another
    // site's query does not count.
    const std::vector<Case> cases = {
        {"https://mclient.alipay.com/w/trade_pay.do?alipay_trade_no=9&pay_order_id=P100", {"P100"}},
        {"https://mclient.alipay.com/batch_payment.do?pay_order_id=P1&x=1&pay_order_id=P2",
         {"P1", "P2"}},
        {"https://mclient.alipay.com/w/trade_pay.do?pay_order_id=&pay_order_id", {}},
        {"https://mclient.alipay.com/w/trade_pay.do?pay_order_id=P%2033", {"P 33"}},
        {"https://mclient.alipay.com/w/trade_pay.do?pay_order_id=ab=cd", {"ab"}},
        {"https://mclient.alipay.com/w/trade_pay.do?pay_order_id=P+34", {"P+34"}},
        {"https://shop.example/w/trade_pay.do?pay_order_id=P3", {}},
        {"https://mclient.alipay.com.evil.example/w/trade_pay.do?pay_order_id=P4", {}},
        {"http://mclient.alipay.com/w/trade_pay.do?pay_order_id=P5", {}},
        {"https://mclient.alipay.com/other.do?pay_order_id=P6", {}},
        {"https://shop.example/"
         "go?to=https%3A%2F%2Fmclient.alipay.com%2Fw%2Ftrade_pay.do%3Fpay_order_id%3DP7",
         {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ClothingWebVC::cashierOrderIds(c.url), c.ids) << c.url;

    auto page = std::make_shared<ClothingWebVC>("https://shop.example/item/1");
    page->setModel(purchase("4", ""));
    ASSERT_TRUE(page->view()) << "the page's web view comes with its view";
    ASSERT_TRUE(page->webView());
    // The same address is asked for twice before the loop settles, so the second request meets a
    // report still on its way. Both loads are allowed to go on, and one report is sent.
    const std::string cashier = "https://mclient.alipay.com/w/trade_pay.do?a=1&pay_order_id=P9";
    EXPECT_TRUE(
        page->shouldStartLoad(*page->webView(), cashier, sys::WebViewNavigationType::Other));
    EXPECT_TRUE(
        page->shouldStartLoad(*page->webView(), cashier, sys::WebViewNavigationType::Other));
    settle();
    const auto reports = service.requests("POST", TaokeManager::kPurchasePath);
    ASSERT_EQ(reports.size(), 1u) << "once per order id";
    EXPECT_EQ(reports[0].formValue("tb_oid"), "P9");
    EXPECT_EQ(reports[0].formValue("gid"), "30001");
    // The field is absent, not empty: a trade kept with the page's mark gets only the token, the
    // user, the goods and the paid order.
    EXPECT_FALSE(reports[0].formValue("type"));
    EXPECT_EQ(ClothingWebVC("http://shop.example/1").URL(),
              std::optional<std::string>("https://shop.example/1"));
    // An address that is neither http nor https leaves the page without a URL.
    EXPECT_FALSE(ClothingWebVC("javascript:alert(1)").URL());
}

}  // namespace

namespace {

// The mall took the money: the trade stays kept for its buyer until the service took its
// report, however often the report fails, and its toast shows once.
TEST_F(TaokeManagerTest, AKeptTradeIsDroppedOnlyOnceItsReportWentThrough) {
    TaokeManager::startReportingKeptTrades();
    const auto reports = [&] { return service.requests("POST", TaokeManager::kPurchasePath); };
    const auto kept = [] { return PaidOrders::shared().keptTrades("2001").asArray()->size(); };
    login("2001");
    // Set before the trade, so that the very first report fails and the trade stays kept.
    service.reply("POST", TaokeManager::kPurchasePath, R"({"errCode":500,"errMsg":"忙"})");
    const auto manager = tradeInTheKit("A1", "c9");
    EXPECT_EQ(reports().size(), 1u);
    EXPECT_TRUE(shows(TaokeManager::kBought));
    EXPECT_EQ(kept(), 1u) << "a failed report keeps the trade";

    // Three sign-ins follow the failed first report. The dropped connection keeps the trade, the
    // accepted report drops it, and the last sign-in finds nothing to send. That makes three
    // reports in all: the first failure, the lost one and the accepted one.
    const struct {
        const char* reply;
        std::size_t keptAfter;
    } signIns[] = {{"", 1u}, {kReportOk, 0u}, {kReportOk, 0u}};
    for (const auto& signIn : signIns) {
        SCOPED_TRACE(signIn.reply);
        clock().advance(2);  // the toast goes
        loop().runUntilIdle();
        // An empty reply in the table stands for no answer at all: the connection is dropped
        // instead of a body being scripted.
        if (*signIn.reply) {
            service.reply("POST", TaokeManager::kPurchasePath, signIn.reply);
        } else {
            service.dropConnection("POST", TaokeManager::kPurchasePath);
        }
        UserCenter::sharedInstance().logout();
        login("2001");
        settle();
        EXPECT_EQ(kept(), signIn.keptAfter);
        // The toast belongs to the first try of a trade, and these are later ones, so even the
        // report that succeeds shows nothing.
        EXPECT_FALSE(shows(TaokeManager::kBought)) << "told once";
    }
    EXPECT_EQ(reports().size(), 3u) << "asked until taken, then no more";
    EXPECT_EQ(reports().back().formValue("tb_oid"), "A1");
    EXPECT_EQ(reports().back().formValue("token"), "token-2001");
}

// A report the service refuses for its own content would be refused at every try: it is not sent
// again, and a line says so. Every other refusal (the day's count of reports, a signature it
// refuses, its store busy) keeps the trade for his next sign-in.
TEST_F(TaokeManagerTest, AReportRefusedForItsOwnContentIsNotSentAgain) {
    TaokeManager::startReportingKeptTrades();
    const auto reports = [&] { return service.requests("POST", TaokeManager::kPurchasePath); };
    const auto kept = [] { return PaidOrders::shared().keptTrades("2001").asArray()->size(); };
    // Both the code and the text have to match for a refusal to be final: the second case has the
    // same 400 as the first but another message, and its trade stays kept.
    const struct {
        const char* reply;
        bool forGood;
    } cases[] = {
        {R"({"errCode":400,"errMsg":"内容过长"})", true},
        {R"({"errCode":400,"errMsg":"今天的报告太多了"})", false},
        {R"({"errCode":403,"errMsg":"签名错误"})", false},
        {R"({"errCode":500,"errMsg":"服务器内部错误"})", false},
    };
    login("2001");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // Made afresh in each case, so the line about a final refusal is looked for among this
        // case's own log entries.
        const sys::Log::Capture log;
        service.reply("POST", TaokeManager::kPurchasePath, c.reply);
        const std::size_t sent = reports().size();
        const auto manager = tradeInTheKit("L1", "c9");
        ASSERT_EQ(reports().size(), sent + 1);
        EXPECT_EQ(kept(), c.forGood ? 0u : 1u);
        EXPECT_EQ(log.contains("report refused for good"), c.forGood);

        UserCenter::sharedInstance().logout();
        login("2001");
        settle();
        // A final refusal leaves the one report already sent. Otherwise the trade goes out again
        // at the sign-in, which makes two.
        EXPECT_EQ(reports().size(), sent + (c.forGood ? 1 : 2)) << "his next sign-in";
        // The order L1 comes from the kit once more. Refused for good, it is known and not sent,
        // so the count stays at one; still kept, it is not added a second time but its report is
        // tried again, which makes three.
        const auto again = tradeInTheKit("L1", "c9");
        EXPECT_EQ(reports().size(), sent + (c.forGood ? 1 : 3))
            << "the same trade heard again is the same report";

        service.reply("POST", TaokeManager::kPurchasePath, kReportOk);
        UserCenter::sharedInstance().logout();
        login("2001");
        settle();
        EXPECT_EQ(kept(), 0u);
        // All the cases use the order L1. Unless both the state in memory and the stored list of
        // reported trades are cleared, the next case's trade would be taken for one already dealt
        // with and not reported.
        PaidOrders::shared().resetForTesting();
        sys::UserDefaults::standard().removeObjectForKey(
            std::string(PaidOrders::kReportedTradesKey) + ".2001");
        clock().advance(2);  // the toast goes
        loop().runUntilIdle();
    }
}

// A trade the kit names by its orders is those orders: the same answer heard twice, while its
// report is kept or after it went out, is one purchase, told and reported once. A trade that
// names no order is one per buy: two equal buys are two purchases, each told and kept.
TEST_F(TaokeManagerTest, ATradeIsOnePurchasePerOrderNamedOrPerBuy) {
    TaokeManager::startReportingKeptTrades();
    const auto reports = [&] { return service.requests("POST", TaokeManager::kPurchasePath); };
    const auto kept = [] { return PaidOrders::shared().keptTrades("2001").asArray()->size(); };
    // Each announcement adds this event once, so counting it tells how many times the buyer was
    // told; the toast only shows whether he was. The trades here have source "4", hence sp_3.
    const auto events = [](const char* id) {
        const auto all = sys::Analytics::shared().events();
        return std::count_if(all.begin(), all.end(),
                             [&](const auto& event) { return event.id == id; });
    };
    constexpr const char* kBusy = R"({"errCode":500,"errMsg":"忙"})";
    // With T1 the second answer finds the trade still kept, with T2 already reported, and either
    // way it is one purchase. With no order named there is nothing to compare, so two buys give
    // two events and two kept trades.
    const struct {
        const char* name;
        const char* paid;
        const char* firstReply;
        long purchases;
        std::size_t keptAfterSecond;
    } cases[] = {
        {"named, heard again while its report is kept", "T1", kBusy, 1, 1u},
        {"named, heard again after its report went out", "T2", kReportOk, 1, 0u},
        {"no order named, bought twice", "", kBusy, 2, 2u},
    };
    login("2001");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto told = events("sp_3");
        service.reply("POST", TaokeManager::kPurchasePath, c.firstReply);
        const auto first = tradeInTheKit(c.paid, "c9");
        clock().advance(2);  // the toast goes
        loop().runUntilIdle();
        const auto second = tradeInTheKit(c.paid, "c9");
        EXPECT_EQ(events("sp_3") - told, c.purchases) << "told once per purchase";
        EXPECT_EQ(kept(), c.keptAfterSecond);
        EXPECT_EQ(reports().back().formValue("tb_oid"), c.paid);

        // Now the service accepts: one sign-in sends everything still kept for the user, including
        // both of the unnamed buys.
        service.reply("POST", TaokeManager::kPurchasePath, kReportOk);
        UserCenter::sharedInstance().logout();
        login("2001");
        settle();
        EXPECT_EQ(kept(), 0u) << "every purchase reported";
        clock().advance(2);
        loop().runUntilIdle();
    }
}

// A trade that names no order goes with the identity of its buy, the same at every try, so the
// service knows a report sent again after a lost reply for the one it took; another buy has
// another.
TEST_F(TaokeManagerTest, ATradeNamingNoOrderIsReportedUnderItsBuysIdentity) {
    TaokeManager::startReportingKeptTrades();
    const auto reports = [&] { return service.requests("POST", TaokeManager::kPurchasePath); };
    login("2001");
    service.reply("POST", TaokeManager::kPurchasePath, R"({"errCode":500,"errMsg":"忙"})");
    const auto first = tradeInTheKit("", "c9");
    ASSERT_EQ(reports().size(), 1u);
    // A missing field becomes an empty text, which then fails the length check below instead of
    // breaking the test here.
    const std::string identity = reports()[0].formValue("trade_id").value_or("");
    EXPECT_EQ(identity.size(), 32u);

    service.reply("POST", TaokeManager::kPurchasePath, kReportOk);
    UserCenter::sharedInstance().logout();
    login("2001");
    settle();
    ASSERT_EQ(reports().size(), 2u);
    // The identity is made when the trade is kept and stored with it, not when a report is built,
    // which is why the second try carries the same one.
    EXPECT_EQ(reports()[1].formValue("trade_id"), identity) << "sent again as the same trade";

    const auto second = tradeInTheKit("", "c9");
    ASSERT_EQ(reports().size(), 3u);
    // Falling back to the first identity makes a missing field fail the comparison too, so this
    // also checks that the second buy carries one.
    EXPECT_NE(reports()[2].formValue("trade_id").value_or(identity), identity) << "another buy";
    const auto named = tradeInTheKit("T9", "c9");
    EXPECT_EQ(reports().back().formValue("trade_id"), std::nullopt)
        << "a trade named by its orders is those orders";
}

// A failed trade's buyer in the kit goes out only under the session that opened the goods.
TEST_F(TaokeManagerTest, AFailedTradeReportsItsBuyerOnlyUnderTheSessionThatOpenedTheGoods) {
    // The kit's user stays signed in for all the cases, so whether the buyer is reported depends
    // on the app's session alone.
    kit().signIn("买家小王", "2088001");
    // The callback is the sign-in of another user that the shared cases may need; `stands` tells
    // whether the session that opened the goods still holds when the trade fails.
    for (const accounttest::SessionCase& c : accounttest::sessionCases([] { login("2002"); })) {
        SCOPED_TRACE(c.name);
        login("2001");
        const std::size_t before = service.requests("GET", TaokeManager::kBuyerPath).size();
        const auto manager = TaokeManager::buyGoods(goodsWith("AAF1", ""), purchase("4", ""),
                                                    navigator->topViewController(), false);
        settle();
        c.meanwhile();
        kit().finishTrade({}, sys::Error{"failed", 2});
        settle();
        // Unlike a paid trade, a buyer whose session has ended is not kept for later: the report
        // is simply not sent.
        EXPECT_EQ(service.requests("GET", TaokeManager::kBuyerPath).size() - before,
                  c.stands ? 1u : 0u);
    }
}

}  // namespace

namespace {

// A trade bought while nobody was signed in is reported at once, without a token, and the
// buyer is told; one bought signed out that ends after somebody signed in goes under nobody's
// token: it waits for the next signed-out session.
TEST_F(TaokeManagerTest, ATradeBoughtSignedOutIsReportedWithoutAToken) {
    TaokeManager::startReportingKeptTrades();
    const auto reports = [&] { return service.requests("POST", TaokeManager::kPurchasePath); };
    // With the fixture's user signed out, the goods are opened by a session whose user id is
    // empty, and the trades are kept under that empty id.
    UserCenter::sharedInstance().logout();
    for (const bool manSignsInMeanwhile : {false, true}) {
        SCOPED_TRACE(manSignsInMeanwhile ? "a man signed in meanwhile" : "nobody signed in");
        clock().advance(2);  // the last toast goes
        loop().runUntilIdle();
        const std::size_t before = reports().size();
        const auto manager = TaokeManager::buyGoods(goodsWith("AAF1", ""), purchase("4", ""),
                                                    navigator->topViewController(), false);
        settle();
        if (manSignsInMeanwhile) login("2002");
        // Two different orders: had the second trade named the first one's order, it would pass
        // for the purchase already reported.
        const std::string paidOrder = manSignsInMeanwhile ? "S2" : "S1";
        kit().finishTrade(
            sys::Value::dictionary({{"paySuccessOrders", sys::Value::array({paidOrder})},
                                    {"payFailedOrders", sys::Value::array()}}));
        settle();
        if (manSignsInMeanwhile) {
            EXPECT_EQ(reports().size(), before) << "not under his token";
            EXPECT_FALSE(shows(TaokeManager::kBought));
            // The logout starts a signed-out session, and its notification is what sends the
            // waiting trade.
            UserCenter::sharedInstance().logout();
            settle();
        }
        ASSERT_EQ(reports().size(), before + 1);
        EXPECT_EQ(reports().back().formValue("tb_oid"), paidOrder);
        // An absent token and an empty one both pass; what matters is that no user's token goes
        // along.
        EXPECT_EQ(reports().back().formValue("token").value_or(""), "");
        EXPECT_TRUE(shows(TaokeManager::kBought));
        EXPECT_EQ(PaidOrders::shared().keptTrades("").asArray()->size(), 0u) << "taken";
    }
}

// A kept trade's report answered with an expired login (which signs him out) goes out again at
// his next sign-in: it was on its way only while his session stood.
TEST_F(TaokeManagerTest, ATradeReportAnsweredWithAnExpiredLoginGoesOutAtTheNextSignIn) {
    TaokeManager::startReportingKeptTrades();
    const auto reports = [&] { return service.requests("POST", TaokeManager::kPurchasePath); };
    login("2001");
    service.reply("POST", TaokeManager::kPurchasePath, R"({"errCode":1,"errMsg":"登录已过期"})");
    const auto manager = tradeInTheKit("E1", "");
    ASSERT_EQ(reports().size(), 1u);
    // The expired login takes effect only after a delay, so the clock has to move before the user
    // counts as signed out.
    clock().advance(2);  // the expired login signs him out
    loop().runUntilIdle();
    ASSERT_FALSE(UserCenter::hasLogin());
    EXPECT_EQ(PaidOrders::shared().keptTrades("2001").asArray()->size(), 1u);

    service.reply("POST", TaokeManager::kPurchasePath, kReportOk);
    login("2001");
    settle();
    ASSERT_EQ(reports().size(), 2u) << "reported again at his sign-in";
    EXPECT_EQ(reports().back().formValue("tb_oid"), "E1");
    EXPECT_EQ(PaidOrders::shared().keptTrades("2001").asArray()->size(), 0u);
}

// The session the launch restored reports the trades kept for its user, as a sign-in does.
TEST_F(TaokeManagerTest, TheSessionRestoredAtLaunchReportsItsKeptTrades) {
    // Signed in before the observers exist, so this sign-in reports nothing, as with a session
    // restored at launch.
    login("2001");
    // The first argument decides whose trade it is. The "uid" inside is the purchase record's and
    // deliberately another number, so the report is shown to follow the buyer, 2001, and not that
    // field.
    PaidOrders::shared().keepTrade("2001", sys::Value::dictionary({{"uid", "2002"},
                                                                   {"gid", "30001"},
                                                                   {"source", "4"},
                                                                   {"disdetailed_id", ""},
                                                                   {"tb_oid", "R1"},
                                                                   {"error_oid", ""}}));
    TaokeManager::startReportingKeptTrades();  // as the launch does, with no sign-in after it
    // The report is posted to the run loop by startReportingKeptTrades and goes out on its first
    // turn, not during the call.
    settle();
    const auto reports = service.requests("POST", TaokeManager::kPurchasePath);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].formValue("tb_oid"), "R1");
    EXPECT_EQ(reports[0].formValue("token"), "token-2001");
    EXPECT_EQ(PaidOrders::shared().keptTrades("2001").asArray()->size(), 0u);
}

// The purchase page marks an order id reported only once the service took it: a failed report
// is kept and goes out again with the next cashier request that carries it; a taken one goes
// out no more.
TEST_F(TaokeManagerTest, ThePurchasePageReportsAnOrderUntilTheServiceTookIt) {
    login("2001");
    auto page = std::make_shared<ClothingWebVC>("https://shop.example/item/1");
    page->setModel(purchase("4", ""));
    ASSERT_TRUE(page->view());
    const std::string cashier = "https://mclient.alipay.com/w/trade_pay.do?a=1&pay_order_id=P9";
    const auto reports = [&] { return service.requests("POST", TaokeManager::kPurchasePath); };
    // One payment step as the page sees it: the cashier address is about to load, its order id is
    // read and kept, and settling lets the report and its reply finish.
    const auto cashierRequest = [&] {
        page->shouldStartLoad(*page->webView(), cashier, sys::WebViewNavigationType::Other);
        settle();
    };
    service.reply("POST", TaokeManager::kPurchasePath, R"({"errCode":500,"errMsg":"忙"})");
    cashierRequest();
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(PaidOrders::shared().keptTrades("2001").asArray()->size(), 1u) << "kept";

    service.reply("POST", TaokeManager::kPurchasePath, kReportOk);
    // The order is already kept, so the repeated request does not add a second trade but sends the
    // kept one again; once accepted, nothing is left.
    cashierRequest();
    ASSERT_EQ(reports().size(), 2u) << "sent again";
    EXPECT_EQ(reports().back().formValue("tb_oid"), "P9");
    EXPECT_FALSE(reports().back().formValue("type")) << "the page's own fields";
    EXPECT_FALSE(reports().back().formValue("error_oid"));
    EXPECT_EQ(PaidOrders::shared().keptTrades("2001").asArray()->size(), 0u);
    EXPECT_FALSE(shows(TaokeManager::kBought)) << "the page tells nobody";

    // The order is now known as taken, so neither the same cashier address nor a fresh sign-in
    // adds to the two reports.
    cashierRequest();
    UserCenter::sharedInstance().logout();
    login("2001");
    settle();
    EXPECT_EQ(reports().size(), 2u) << "taken once, sent no more";
}

}  // namespace
