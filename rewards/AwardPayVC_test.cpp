#include "rewards/AwardPayVC.h"
#include "rewards/PaidOrders.h"

#include <gtest/gtest.h>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/AlipayKit.h"
#include "platform/kits/WeChatKit.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/Window.h"
#include "shell/AppKeys.h"
#include "shell/AppWindowTest.h"
#include "shell/HttpRequestEngine.h"
#include "ui/CommonModelItem.h"
#include "ui/TNListModel.h"

namespace {

constexpr const char* kWeChatOrder =
    R"({"errCode":200,"data":{"order_id":"RP8","wx_str":{"appid":"wxabc","partnerid":"19",)"
    R"("prepayid":"wx8","package":"Sign=WXPay","noncestr":"n8","timestamp":1412000000,)"
    R"("sign":"s8"}}})";
constexpr const char* kAlipayOrder10 =
    R"({"errCode":200,"data":{"order_id":"RP10","ali_str":"out_trade_no=\"RP10\"&sign=\"x\""}})";

// More unpaid answers than any count-based limit would allow.
constexpr int kManyUnpaidAnswers = 8;

constexpr const char* kAlipayOrder =
    R"({"errCode":200,"data":{"order_id":"RP9","ali_str":"out_trade_no=\"RP9\"&sign=\"x\""}})";

class AwardPayVCTest : public AppWindowTest {
protected:
    void SetUp() override {
        AppWindowTest::SetUp();
        signIn("1001", "林默", 1);
        service.reply("GET", AwardPayVC::kPayListsPath,
                      R"({"errCode":200,"errMsg":"","data":{"order_id":"RP7"}})");
    }

    // The longest wait between two questions about a kept order, `times` over, with what it
    // asks handled.
    void waitOutLongestDelay(int times = 1) {
        for (int round = 0; round < times; ++round) {
            clock().advance(PaidOrders::kMaxDelay);
            settle();
        }
    }

    std::shared_ptr<AwardPayVC> payScreen(sys::Value flags = {}, std::string balance = "200.0") {
        auto pay = sys::ViewController::make<AwardPayVC>();
        pay->goddessID = "2001";
        pay->payMoney = "5.0";
        pay->payMessage = "买杯奶茶";
        pay->remainMoney = balance;
        pay->MethodList = std::move(flags);
        pay->successBlock = [this](const std::string& order, const std::string& goddess,
                                   const std::string& message, bool confirmed) {
            paid.push_back(order + "|" + goddess + "|" + message +
                           (confirmed ? "" : "|unconfirmed"));
        };
        navigator->pushViewController(pay, false);
        loop().runUntilIdle();
        return pay;
    }
    std::vector<std::string> rows(const AwardPayVC& screen) const {
        std::vector<std::string> names;
        for (const auto& item : screen.tableViewModel()->modelItemArray()) {
            const auto row = std::static_pointer_cast<CommonModelItem>(item);
            names.push_back(row->name() + (row->isSel() ? "*" : ""));
        }
        return names;
    }
    void select(AwardPayVC& screen, std::int64_t row) {
        screen.TNBaseTableViewControllerItemSelected(nullptr, {0, row});
        loop().runUntilIdle();
    }
    // Taps pay and waits until the service has answered; the order request's nonce.
    std::string pay(AwardPayVC& screen) {
        screen.onClickPay();
        settle();
        return service.requests("GET", AwardPayVC::kPayListsPath)
            .back()
            .queryValue("nonce")
            .value_or("");
    }
    bool shows(const std::string& text) const {
        return delegate->window()->findByText(text) != nullptr;
    }
    static std::string alertTitle() {
        const auto alerts = sys::AlertView::visibleAlerts();
        return alerts.empty() ? "" : alerts.back()->title();
    }
    void orderStatus(const std::string& order, const std::string& status) {
        service.reply("GET", AwardPayVC::kOrderStatusPath,
                      R"({"errCode":200,"data":{"order_id":")" + order + R"(","status":")" +
                          status + R"("}})");
    }
    // As a finished case leaves nothing kept for the next.
    static void forgetHisKeptOrders() {
        sys::UserDefaults::standard().removeObjectForKey(std::string(PaidOrders::kKeptKey) +
                                                         ".1001");
    }
    std::size_t confirmations() const {
        return service.requests("GET", AwardPayVC::kOrderStatusPath).size();
    }

    std::vector<std::string> paid;
};

TEST_F(AwardPayVCTest, EveryTryOfOnePaymentCarriesTheSameFreshNonce) {
    service.reply("GET", AwardPayVC::kPayListsPath, R"({"errCode":500,"errMsg":"服务繁忙"})");
    const auto screen = payScreen();
    select(*screen, 0);
    const std::string nonce = pay(*screen);
    EXPECT_EQ(nonce.size(), 32u);
    EXPECT_EQ(nonce.find_first_not_of("0123456789abcdef"), std::string::npos) << nonce;
    EXPECT_TRUE(paid.empty());
    service.reply("GET", AwardPayVC::kPayListsPath,
                  R"({"errCode":200,"errMsg":"","data":{"order_id":"RP7"}})");
    EXPECT_EQ(pay(*screen), nonce) << "a try after a failure retries the same payment";
    EXPECT_FALSE(service.requests("GET", AwardPayVC::kPayListsPath)
                     .back()
                     .queryValue("s")
                     .value_or("")
                     .empty())
        << "the nonce is signed with the rest";
    EXPECT_EQ(paid, (std::vector<std::string>{"RP7|2001|买杯奶茶"}));

    const auto another = payScreen();
    select(*another, 0);
    EXPECT_NE(pay(*another), nonce) << "another payment, another nonce";
}

// A double tap whose second tap lands after the first payment was answered: the service would
// answer the same nonce with the same order, and the chat would get the red packet twice.
TEST_F(AwardPayVCTest, ADoubleTapOnPaySendsOneRedPacket) {
    const auto screen = payScreen();
    select(*screen, 0);
    const auto button = screen->payButton();
    const sys::Point centre =
        button->convertPoint({button->bounds().midX(), button->bounds().midY()}, nullptr);
    tapAt(centre);
    EXPECT_FALSE(button->isEnabled()) << "off while the order is on its way";
    settle();
    tapAt(centre);
    settle();
    screen->onClickPay();
    settle();
    EXPECT_EQ(service.requests("GET", AwardPayVC::kPayListsPath).size(), 1u);
    EXPECT_EQ(paid, (std::vector<std::string>{"RP7|2001|买杯奶茶"}));
    EXPECT_FALSE(button->isEnabled()) << "a paid red packet is paid";
}

TEST_F(AwardPayVCTest, ABalancePaymentAnsweredAfterTheScreenWentStillReachesTheChat) {
    auto screen = payScreen();
    select(*screen, 0);
    service.hold("GET", AwardPayVC::kPayListsPath);
    screen->onClickPay();
    ASSERT_TRUE(
        loop().runUntil([&] { return service.waiting("GET", AwardPayVC::kPayListsPath) == 1; }));
    navigator->popViewControllerAnimated(false);
    const std::weak_ptr<AwardPayVC> gone = screen;
    screen.reset();
    service.release("GET", AwardPayVC::kPayListsPath);
    settle();
    EXPECT_EQ(paid, (std::vector<std::string>{"RP7|2001|买杯奶茶"}))
        << "the balance was taken: the red packet goes out";
    EXPECT_FALSE(gone.lock()) << "nothing holds the screen once the payment is answered";
}

// A payment's answer belongs to the session it was asked under: money it took still reaches
// the chat's block (which keeps it for the man who paid), but a session that has ended gets no
// screen work, no alert and no state on the screen.
TEST_F(AwardPayVCTest, AnAnswerAfterTheSessionEndedOnlyHandsOnTheMoneyItTook) {
    struct Answer {
        const char* name;
        const char* order;  // the pay_lists answer
        const char* heldPath;
        std::string paidAs;  // what the chat's block hears; "" nothing
        std::string alert;   // shown only in the session that asked
    };
    const Answer answers[] = {
        {"balance paid", R"({"errCode":200,"data":{"order_id":"RP7"}})", AwardPayVC::kPayListsPath,
         "RP7|2001|买杯奶茶", ""},
        {"balance refused", R"({"errCode":400,"errMsg":"余额不足"})", AwardPayVC::kPayListsPath, "",
         "余额不足"},
        {"WeChat confirmed", kWeChatOrder, AwardPayVC::kOrderStatusPath, "RP8|2001|买杯奶茶", ""},
    };
    for (const accounttest::SessionCase& session :
         accounttest::sessionCases([] { signIn("1002", "路人", 1); })) {
        for (const Answer& answer : answers) {
            SCOPED_TRACE(std::string(session.name) + ", " + answer.name);
            signIn("1001", "林默", 1);
            paid.clear();
            service.reply("GET", AwardPayVC::kPayListsPath, answer.order);
            orderStatus("RP8", answer.paidAs.empty() ? "-1" : "0");
            const bool weChat = std::string(answer.order) == kWeChatOrder;
            const auto screen = payScreen();
            select(*screen, weChat ? 1 : 0);
            service.hold("GET", answer.heldPath);
            const std::size_t weChatPayments = sys::WeChatKit::shared().payRequests().size();
            screen->onClickPay();
            if (weChat) {
                ASSERT_TRUE(loop().runUntil([&] {
                    return sys::WeChatKit::shared().payRequests().size() > weChatPayments;
                }));
                QYPayManager::sharedInstance()->handleOpenURL(AppKeys::weChatAppId() +
                                                              "://pay/?returnKey=wx8&ret=0");
            }
            ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", answer.heldPath); }));
            session.meanwhile();
            service.release("GET", answer.heldPath);
            settle();
            EXPECT_EQ(paid, answer.paidAs.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{answer.paidAs})
                << "money taken is handed on whoever is signed in";
            const bool alerted =
                !answer.alert.empty() && (alertTitle() == answer.alert || shows(answer.alert));
            EXPECT_EQ(alerted, session.stands && !answer.alert.empty());
            EXPECT_EQ(screen->isPaying(), !session.stands)
                << "the screen of an ended session is left as it was";
            for (const auto& alert : sys::AlertView::visibleAlerts()) alert->pressButtonAtIndex(0);
            clock().advance(2);
            loop().runUntilIdle();
            navigator->popToRootViewControllerAnimated(false);
            forgetHisKeptOrders();
        }
    }
}

// WeChat's answer after the session that paid ended: the money is taken, so the order is handed
// on unconfirmed for the man who paid; nothing is confirmed under whoever is signed in now.
TEST_F(AwardPayVCTest, AKitAnswerAfterTheSessionEndedHandsTheOrderOnUnconfirmed) {
    service.reply("GET", AwardPayVC::kPayListsPath, kWeChatOrder);
    orderStatus("RP8", "0");
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { signIn("1002", "路人", 1); })) {
        SCOPED_TRACE(c.name);
        signIn("1001", "林默", 1);
        paid.clear();
        const std::size_t asked = confirmations();
        const auto screen = payScreen();
        select(*screen, 1);
        pay(*screen);
        c.meanwhile();
        QYPayManager::sharedInstance()->handleOpenURL(AppKeys::weChatAppId() +
                                                      "://pay/?returnKey=wx8&ret=0");
        settle();
        const std::vector<std::string> paidAs{c.stands ? "RP8|2001|买杯奶茶"
                                                       : "RP8|2001|买杯奶茶|unconfirmed"};
        EXPECT_EQ(paid, paidAs);
        EXPECT_EQ(confirmations() - asked, c.stands ? 1u : 0u);
        navigator->popToRootViewControllerAnimated(false);
        loop().runUntilIdle();
    }
}

TEST_F(AwardPayVCTest, TheServiceFlagsAndWeChatInstallChooseTheRows) {
    const auto dict = [](sys::Value u, sys::Value w, sys::Value a) {
        return sys::Value::dictionary(
            {{"unused_status", u}, {"wx_status", w}, {"alipay_status", a}});
    };
    EXPECT_EQ(rows(*payScreen()),
              (std::vector<std::string>{"使用个人余额支付", "微信支付", "支付宝支付"}));
    EXPECT_EQ(rows(*payScreen(dict("0", "1", "0"))), (std::vector<std::string>{"微信支付"}));
    EXPECT_EQ(rows(*payScreen(dict(std::int64_t{0}, "0", "1"))),
              (std::vector<std::string>{"使用个人余额支付", "支付宝支付"}))
        << "a number 0 leaves its row";

    sys::WeChatKit::shared().setInstalledForTesting(false);
    const auto none = payScreen(dict("0", "1", "0"));
    EXPECT_TRUE(rows(*none).empty());
    none->onClickPay();
    EXPECT_EQ(alertTitle(), AwardPayVC::kNoMethod);
    EXPECT_TRUE(service.requests("GET", AwardPayVC::kPayListsPath).empty());
}

TEST_F(AwardPayVCTest, ALowBalanceCannotBeChosen) {
    const auto low = payScreen({}, "4.5");
    select(*low, 1);
    select(*low, 0);
    EXPECT_TRUE(shows(AwardPayVC::kLowBalance));
    EXPECT_EQ(rows(*low), (std::vector<std::string>{"使用个人余额支付", "微信支付", "支付宝支付"}))
        << "none chosen";
    const auto enough = payScreen({}, "5");
    select(*enough, 0);
    select(*enough, 0);
    EXPECT_EQ(rows(*enough)[0], "使用个人余额支付*");
}

TEST_F(AwardPayVCTest, ABalanceReplyWithoutAnOrderIsAFailure) {
    service.reply("GET", AwardPayVC::kPayListsPath, R"({"errCode":200,"data":{}})");
    const auto screen = payScreen();
    select(*screen, 0);
    pay(*screen);
    EXPECT_TRUE(shows(AwardPayVC::kBadOrder));
    EXPECT_TRUE(paid.empty());
    EXPECT_FALSE(screen->isPaying());
}

TEST_F(AwardPayVCTest, AWeChatPaymentIsPaidOnlyWhenTheServiceConfirmsIt) {
    service.reply("GET", AwardPayVC::kPayListsPath, kWeChatOrder);
    const auto screen = payScreen();
    EXPECT_EQ(sys::WeChatKit::shared().appId(), AppKeys::weChatAppId()) << "registered on load";
    select(*screen, 1);
    pay(*screen);
    ASSERT_EQ(sys::WeChatKit::shared().payRequests().size(), 1u);
    EXPECT_EQ(sys::WeChatKit::shared().payRequests()[0].timeStamp, 1412000000);
    screen->onClickPay();
    settle();
    EXPECT_EQ(service.requests("GET", AwardPayVC::kPayListsPath).size(), 1u)
        << "no second order while one is being paid";

    // WeChat says paid, but the service has not seen the money yet: its notice may come later.
    orderStatus("RP8", "-1");
    QYPayManager::sharedInstance()->handleOpenURL(AppKeys::weChatAppId() +
                                                  "://pay/?returnKey=wx8&ret=0");
    settle();
    EXPECT_EQ(confirmations(), 1u);
    EXPECT_TRUE(paid.empty());
    EXPECT_EQ(alertTitle(), "") << "not final yet";
    EXPECT_FALSE(screen->confirmingLabel()->isHidden());
    EXPECT_EQ(screen->confirmingLabel()->text(), AwardPayVC::kConfirming);
    screen->onClickPay();
    settle();
    EXPECT_EQ(confirmations(), 2u) << "a second tap asks the service at once";
    EXPECT_EQ(sys::WeChatKit::shared().payRequests().size(), 1u)
        << "a paid order is not paid again";

    orderStatus("RP8", "0");
    clock().advance(PaidOrders::kFirstDelay);
    settle();
    EXPECT_EQ(confirmations(), 3u);
    EXPECT_EQ(service.requests("GET", AwardPayVC::kOrderStatusPath).back().queryValue("order_id"),
              "RP8");
    EXPECT_EQ(paid, (std::vector<std::string>{"RP8|2001|买杯奶茶"}));
    EXPECT_TRUE(screen->confirmingLabel()->isHidden());
    EXPECT_TRUE(PaidOrders::shared().ordersOf("1001").at(0).confirmed);
}

// The man leaves for WeChat and comes back without paying or with WeChat never answering: the
// screen must not stay "paying" for good.
// An undecided payment (no answer on the way back from the paying app, Alipay's "6004") is
// kept and asked for as long as the app runs, however often the service names it unpaid: the
// screen says it is being confirmed, never that it failed, and a notice that reaches the
// service late sends the red packet once.
TEST_F(AwardPayVCTest, AnUndecidedPaymentIsConfirmingUntilTheServiceNamesIt) {
    auto& app = sys::Application::shared();
    app.setApplicationStateForTesting(sys::ApplicationState::Active);
    struct Case {
        const char* name;
        int method;  // row: 1 WeChat, 2 Alipay
        std::function<void()> undecided;
    };
    const Case cases[] = {
        {"back without an answer", 1,
         [&] {
             app.enterBackground();
             app.becomeActive();
             clock().advance(QYPayManager::kAnswerGrace);
         }},
        {"Alipay 6004", 2,
         [] {
             QYPayManager::sharedInstance()->handleOpenURL(sys::AlipayKit::resultURL(
                 QYPayManager::kReturnScheme,
                 sys::Dictionary{{"resultStatus", "6004"},
                                 {"result", R"(out_trade_no="RP9"&success="false")"}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paid.clear();
        const std::string order = c.method == 1 ? "RP8" : "RP9";
        service.reply("GET", AwardPayVC::kPayListsPath,
                      c.method == 1 ? kWeChatOrder : kAlipayOrder);
        orderStatus(order, "-1");
        const auto screen = payScreen();
        select(*screen, c.method);
        const std::size_t orders = service.requests("GET", AwardPayVC::kPayListsPath).size();
        pay(*screen);
        c.undecided();
        settle();
        waitOutLongestDelay(kManyUnpaidAnswers);
        EXPECT_GT(confirmations(), std::size_t(kManyUnpaidAnswers));
        EXPECT_FALSE(shows(AwardPayVC::kPayFailed));
        EXPECT_EQ(alertTitle(), "") << "never shown failed";
        EXPECT_TRUE(shows(AwardPayVC::kConfirming));
        ASSERT_EQ(PaidOrders::shared().ordersOf("1001").size(), 1u) << "kept for him";
        screen->onClickPay();
        settle();
        EXPECT_EQ(service.requests("GET", AwardPayVC::kPayListsPath).size(), orders + 1)
            << "a second tap makes no second order";

        orderStatus(order, "0");  // the provider's notice reached the service
        waitOutLongestDelay();
        EXPECT_EQ(paid, std::vector<std::string>{order + "|2001|买杯奶茶"});
        waitOutLongestDelay();
        EXPECT_EQ(paid.size(), 1u) << "sent once";
        navigator->popToRootViewControllerAnimated(false);
        loop().runUntilIdle();
        forgetHisKeptOrders();
    }
}

// WeChat took the money but its confirmation is lost on the network: the order is kept for the
// man who paid and asked again, with or without the screen, and the kit never pays it twice.
TEST_F(AwardPayVCTest, AConfirmationLostOnTheNetworkIsAskedAgainUntilTheServiceAnswers) {
    service.reply("GET", AwardPayVC::kPayListsPath, kWeChatOrder);
    for (const bool leaves : {false, true}) {
        SCOPED_TRACE(leaves ? "the screen is gone" : "the screen stays");
        signIn("1001", "林默", 1);
        paid.clear();
        service.dropConnection("GET", AwardPayVC::kOrderStatusPath);
        const std::size_t asked = confirmations();
        const std::size_t payments = sys::WeChatKit::shared().payRequests().size();
        auto screen = payScreen();
        select(*screen, 1);
        pay(*screen);
        QYPayManager::sharedInstance()->handleOpenURL(AppKeys::weChatAppId() +
                                                      "://pay/?returnKey=wx8&ret=0");
        settle();
        EXPECT_EQ(confirmations() - asked, 1u);
        if (leaves) {
            navigator->popToRootViewControllerAnimated(false);
            screen.reset();
        } else {
            EXPECT_FALSE(screen->confirmingLabel()->isHidden());
            EXPECT_EQ(screen->confirmingLabel()->text(), AwardPayVC::kConfirming);
            screen->onClickPay();
            settle();
        }
        const auto kept = PaidOrders::shared().ordersOf("1001");
        ASSERT_EQ(kept.size(), 1u) << "kept for him until the service confirms it";
        EXPECT_FALSE(kept[0].confirmed);
        EXPECT_TRUE(paid.empty());

        orderStatus("RP8", "0");
        waitOutLongestDelay();
        EXPECT_EQ(paid, (std::vector<std::string>{"RP8|2001|买杯奶茶"}));
        EXPECT_EQ(sys::WeChatKit::shared().payRequests().size(), payments + 1)
            << "one payment of the order";
        EXPECT_TRUE(PaidOrders::shared().ordersOf("1001").at(0).confirmed);
        waitOutLongestDelay();
        EXPECT_EQ(paid.size(), 1u) << "heard once";
        navigator->popToRootViewControllerAnimated(false);
        forgetHisKeptOrders();
    }
}

// A kit said it paid (or is still processing) the order, but the service names it unpaid again
// and again: its provider's notice has not reached the service yet. The order stays kept for
// the man who paid, the screen says it is being confirmed (never that the payment failed), a
// tap asks the service and never the kit, and once the service names it paid the red packet
// goes out, once. Only the kit's own "not paid" forgets the order.
TEST_F(AwardPayVCTest, AnOrderAKitPaidStaysKeptUntilTheServiceNamesItPaid) {
    struct Case {
        const char* name;
        int method;  // row: 1 WeChat, 2 Alipay
        std::function<void()> kitAnswers;
        bool kept;
    };
    const auto alipay = [](const char* status) {
        return [status] {
            sys::AlipayKit::shared().finishInAppForTesting(
                sys::Dictionary{{"resultStatus", status}});
        };
    };
    const auto weChat = [](const char* ret) {
        return [ret] {
            QYPayManager::sharedInstance()->handleOpenURL(AppKeys::weChatAppId() +
                                                          "://pay/?returnKey=wx8&ret=" + ret);
        };
    };
    const Case cases[] = {
        {"WeChat paid", 1, weChat("0"), true},          {"Alipay paid", 2, alipay("9000"), true},
        {"Alipay processing", 2, alipay("8000"), true}, {"WeChat not paid", 1, weChat("-1"), false},
        {"Alipay cancelled", 2, alipay("6001"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paid.clear();
        const std::string order = c.method == 1 ? "RP8" : "RP9";
        service.reply("GET", AwardPayVC::kPayListsPath,
                      c.method == 1 ? kWeChatOrder : kAlipayOrder);
        orderStatus(order, "-1");
        const std::size_t asked = confirmations();
        const std::size_t kitPayments = sys::WeChatKit::shared().payRequests().size() +
                                        sys::AlipayKit::shared().orders().size();
        const auto screen = payScreen();
        select(*screen, c.method);
        pay(*screen);
        c.kitAnswers();
        settle();
        // Named unpaid more often than an order no kit answered for may be.
        waitOutLongestDelay(kManyUnpaidAnswers);
        const auto kept = PaidOrders::shared().ordersOf("1001");
        if (!c.kept) {
            EXPECT_EQ(confirmations(), asked) << "nothing to confirm";
            EXPECT_TRUE(kept.empty()) << "the kit's own word forgets it";
            EXPECT_EQ(alertTitle(), AwardPayVC::kPayFailed);
            for (const auto& alert : sys::AlertView::visibleAlerts()) alert->pressButtonAtIndex(0);
            navigator->popToRootViewControllerAnimated(false);
            loop().runUntilIdle();
            continue;
        }
        EXPECT_GT(confirmations() - asked, std::size_t(kManyUnpaidAnswers));
        ASSERT_EQ(kept.size(), 1u) << "kept for him";
        EXPECT_FALSE(kept[0].confirmed);
        EXPECT_TRUE(paid.empty());
        EXPECT_EQ(alertTitle(), "") << "never shown failed";
        EXPECT_FALSE(shows(AwardPayVC::kPayFailed));
        EXPECT_FALSE(screen->confirmingLabel()->isHidden());
        EXPECT_TRUE(shows(AwardPayVC::kConfirming));

        const std::size_t beforeTap = confirmations();
        screen->onClickPay();
        settle();
        EXPECT_EQ(confirmations(), beforeTap + 1) << "a tap asks the service";
        EXPECT_EQ(sys::WeChatKit::shared().payRequests().size() +
                      sys::AlipayKit::shared().orders().size(),
                  kitPayments + 1)
            << "and never the kit";

        orderStatus(order, "0");
        waitOutLongestDelay();
        EXPECT_EQ(paid, (std::vector<std::string>{order + "|2001|买杯奶茶"}));
        EXPECT_TRUE(screen->confirmingLabel()->isHidden());
        const std::size_t done = confirmations();
        clock().advance(PaidOrders::kMaxDelay);
        screen->onClickPay();
        settle();
        EXPECT_EQ(paid.size(), 1u) << "sent once";
        EXPECT_EQ(confirmations(), done) << "nothing left to ask";
        navigator->popToRootViewControllerAnimated(false);
        forgetHisKeptOrders();
    }
}

// A paid order the service has not named paid yet is asked again at once at his every sign-in
// and foreground, never under another man's token; a question whose answer never came (an
// expired login's, which signs him out) holds nothing up at his next sign-in.
TEST_F(AwardPayVCTest, AKeptOrderIsAskedAgainAtTheForegroundAndAtHisNextSignIn) {
    const auto logIn = [](const std::string& uid) {
        UserCenter::sharedInstance().finishLogin(
            TNDataWrapper::dataWrapperWithObject(sys::Value::dictionary(
                {{"data", sys::Value::dictionary({{"uid", uid},
                                                  {"token", std::string(kToken)},
                                                  {"isFirst", "0"},
                                                  {"sex", 1}})}})),
            nullptr);
    };
    struct Case {
        const char* name;
        const char* lastAnswer;  // the service's answer before he wakes the app
        std::function<void()> wakeUp;
        bool anotherSignsInFirst;
    };
    auto& app = sys::Application::shared();
    app.setApplicationStateForTesting(sys::ApplicationState::Active);
    const Case cases[] = {
        {"foreground", R"({"errCode":200,"data":{"order_id":"RP8","status":"-1"}})",
         [&] {
             app.enterBackground();
             app.enterForeground();
         },
         false},
        {"his next sign-in", R"({"errCode":200,"data":{"order_id":"RP8","status":"-1"}})",
         [&] { logIn("1001"); }, true},
        {"his sign-in after his login expired", R"({"errCode":1,"errMsg":"登录已过期"})",
         [&] { logIn("1001"); }, false},
    };
    service.reply("GET", AwardPayVC::kPayListsPath, kWeChatOrder);
    PaidOrders::shared().startObserving();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logIn("1001");
        paid.clear();
        orderStatus("RP8", "-1");
        const auto screen = payScreen();
        select(*screen, 1);
        pay(*screen);
        QYPayManager::sharedInstance()->handleOpenURL(AppKeys::weChatAppId() +
                                                      "://pay/?returnKey=wx8&ret=0");
        settle();
        waitOutLongestDelay(kManyUnpaidAnswers);
        // The question now on its way gets the case's last answer.
        service.reply("GET", AwardPayVC::kOrderStatusPath, c.lastAnswer);
        waitOutLongestDelay();
        clock().advance(2);  // an expired login signs him out
        loop().runUntilIdle();
        navigator->popToRootViewControllerAnimated(false);
        loop().runUntilIdle();
        ASSERT_EQ(PaidOrders::shared().ordersOf("1001").size(), 1u);

        orderStatus("RP8", "0");
        const std::size_t asked = confirmations();
        if (c.anotherSignsInFirst) {
            UserCenter::sharedInstance().logout();
            logIn("1002");
            app.enterBackground();
            app.enterForeground();
            settle();
            EXPECT_EQ(confirmations(), asked) << "never under another man's token";
            UserCenter::sharedInstance().logout();
        }
        c.wakeUp();
        settle();
        EXPECT_EQ(confirmations(), asked + 1) << "asked at once";
        EXPECT_EQ(paid, (std::vector<std::string>{"RP8|2001|买杯奶茶"}));
        UserCenter::sharedInstance().logout();
        forgetHisKeptOrders();
    }
}

TEST_F(AwardPayVCTest, AlipayResultsByStatus) {
    service.reply("GET", AwardPayVC::kPayListsPath, kAlipayOrder);
    orderStatus("RP9", "0");
    const auto screen = payScreen();
    select(*screen, 2);

    pay(*screen);
    EXPECT_EQ(sys::AlipayKit::shared().orders().back().orderString,
              "out_trade_no=\"RP9\"&sign=\"x\"");
    sys::AlipayKit::shared().finishInAppForTesting(sys::Dictionary{{"resultStatus", "6001"}});
    settle();
    EXPECT_EQ(alertTitle(), AwardPayVC::kPayFailed);
    EXPECT_EQ(confirmations(), 0u) << "a cancel needs no confirmation";

    pay(*screen);
    sys::AlipayKit::shared().finishInAppForTesting(sys::Dictionary{{"resultStatus", "8000"}});
    settle();
    EXPECT_EQ(confirmations(), 1u) << "still processing: the service is asked";
    EXPECT_EQ(paid, (std::vector<std::string>{"RP9|2001|买杯奶茶"}));
}

TEST_F(AwardPayVCTest, TheAmountScreenChecksTheAmountAndHandsOnTheServicesMethods) {
    service.reply("GET", AwardMoneyVC::kPayTypePath,
                  R"({"errCode":200,"data":{"unused_num":"4.5","msg":"早安",)"
                  R"("unused_status":"1","wx_status":"0","alipay_status":"1"}})");
    auto money = sys::ViewController::make<AwardMoneyVC>();
    money->setGoddessID("2001");
    navigator->pushViewController(money, false);
    settle();
    EXPECT_EQ(money->remainMoneyLabel()->text(), "可用余额：4.5 元");
    EXPECT_EQ(money->contentTV()->text(), "早安") << "the service's message";

    const std::vector<std::pair<std::string, std::string>> refused = {
        {"abc", AwardMoneyVC::kWrongAmount}, {"1.04", AwardMoneyVC::kWrongAmount},
        {"nan", AwardMoneyVC::kWrongAmount}, {"1e3", AwardMoneyVC::kWrongAmount},
        {"-5", AwardMoneyVC::kWrongAmount},  {"1234567890", AwardMoneyVC::kWrongAmount},
        {"0.9", AwardMoneyVC::kTooSmall},    {"0", AwardMoneyVC::kWrongAmount},
    };
    for (const auto& [amount, message] : refused) {
        clock().advance(5);  // the last toast has gone
        loop().runUntilIdle();
        ASSERT_FALSE(shows(message));
        money->priceTF()->setText(amount);
        money->onClickConfirm();
        loop().runUntilIdle();
        EXPECT_TRUE(shows(message)) << amount;
        EXPECT_EQ(navigator->topViewController(), money) << amount;
    }
    money->priceTF()->setText("12.");
    money->onClickConfirm();
    loop().runUntilIdle();
    const auto pay = std::dynamic_pointer_cast<AwardPayVC>(navigator->topViewController());
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->payMoney, "12.0");
    EXPECT_EQ(pay->remainMoney.value_or(""), "4.5");
    EXPECT_EQ(rows(*pay), (std::vector<std::string>{"使用个人余额支付", "支付宝支付"}));
}

// A kit's answer that reaches an app restarted while the man was in the paying app finds his
// kept order by the order it names: a paid or processing one is asked for until the service
// names it paid; the kit's own "not paid" forgets it.
TEST_F(AwardPayVCTest, AKitAnswerReachingARestartedAppIsMatchedByItsOrder) {
    const auto alipayURL = [](const char* status) {
        return sys::AlipayKit::resultURL(
            QYPayManager::kReturnScheme,
            sys::Dictionary{{"resultStatus", status},
                            {"result", R"(out_trade_no="RP9"&success="true")"}});
    };
    const auto weChatURL = [](const char* ret) {
        return AppKeys::weChatAppId() + "://pay/?returnKey=wx8&ret=" + ret;
    };
    const struct {
        const char* name;
        int method;  // row: 1 WeChat, 2 Alipay
        std::string answer;
        bool kept;
    } cases[] = {
        {"WeChat paid", 1, weChatURL("0"), true},
        {"Alipay paid", 2, alipayURL("9000"), true},
        {"Alipay processing", 2, alipayURL("8000"), true},
        {"WeChat cancelled", 1, weChatURL("-2"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string order = c.method == 1 ? "RP8" : "RP9";
        service.reply("GET", AwardPayVC::kPayListsPath,
                      c.method == 1 ? kWeChatOrder : kAlipayOrder);
        orderStatus(order, "-1");
        const auto screen = payScreen();
        select(*screen, c.method);
        pay(*screen);
        // The system stops the app while he is in the paying app; it starts again with the
        // answer's URL.
        navigator->popToRootViewControllerAnimated(false);
        loop().runUntilIdle();
        PaidOrders::shared().resetForTesting();
        QYPayManager::sharedInstance()->resetForTesting();
        const std::size_t asked = confirmations();
        QYPayManager::sharedInstance()->handleOpenURL(c.answer);
        settle();
        waitOutLongestDelay(kManyUnpaidAnswers);
        const auto kept = PaidOrders::shared().ordersOf("1001");
        if (!c.kept) {
            EXPECT_TRUE(kept.empty()) << "the kit said not paid for this very order";
            EXPECT_EQ(confirmations(), asked);
            continue;
        }
        EXPECT_GT(confirmations(), asked + kManyUnpaidAnswers) << "asked while the app runs";
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_FALSE(kept[0].confirmed);
        orderStatus(order, "0");  // the provider's notice, later than any count would wait
        waitOutLongestDelay();
        ASSERT_EQ(PaidOrders::shared().ordersOf("1001").size(), 1u);
        EXPECT_TRUE(PaidOrders::shared().ordersOf("1001")[0].confirmed);
        const std::size_t done = confirmations();
        waitOutLongestDelay();
        EXPECT_EQ(confirmations(), done) << "named paid: asked no more";
        forgetHisKeptOrders();
    }
}

// A payment replaced while pending ends undecided and is asked for until the service names
// it; its own result URL reaches its order, never the payment that replaced it.
TEST_F(AwardPayVCTest, AReplacedPaymentIsStillAskedAndItsAnswerStaysItsOwn) {
    service.reply("GET", AwardPayVC::kPayListsPath, kAlipayOrder);
    orderStatus("RP9", "-1");
    const auto first = payScreen();
    select(*first, 2);
    pay(*first);
    navigator->popToRootViewControllerAnimated(false);
    loop().runUntilIdle();

    service.reply("GET", AwardPayVC::kPayListsPath, kAlipayOrder10);
    const auto second = payScreen();
    select(*second, 2);
    pay(*second);
    EXPECT_TRUE(QYPayManager::sharedInstance()->isPaymentPending());
    const std::size_t asked = confirmations();
    EXPECT_GT(asked, 0u) << "the replaced payment is asked for";

    QYPayManager::sharedInstance()->handleOpenURL(sys::AlipayKit::resultURL(
        QYPayManager::kReturnScheme,
        sys::Dictionary{{"resultStatus", "9000"}, {"result", R"(out_trade_no="RP9")"}}));
    settle();
    EXPECT_TRUE(QYPayManager::sharedInstance()->isPaymentPending()) << "RP10 has no answer yet";
    EXPECT_TRUE(second->isPaying());
    for (const auto& request : service.requests("GET", AwardPayVC::kOrderStatusPath)) {
        EXPECT_EQ(request.queryValue("order_id"), "RP9") << "nothing asks for RP10 yet";
    }
    orderStatus("RP9", "0");
    waitOutLongestDelay();
    EXPECT_EQ(paid, std::vector<std::string>{"RP9|2001|买杯奶茶"});
}

// A balance payment whose answer was lost may have been charged: it is kept for him with its
// nonce, the screen says it is being confirmed, and a tap, on this screen or another, sends it
// again with that nonce before any other charge.
TEST_F(AwardPayVCTest, ALostBalanceAnswerIsKeptAndAskedBeforeAnyNewCharge) {
    service.dropConnection("GET", AwardPayVC::kPayListsPath);
    const auto screen = payScreen();
    select(*screen, 0);
    const std::string nonce = pay(*screen);
    ASSERT_FALSE(nonce.empty());
    EXPECT_TRUE(shows(AwardPayVC::kConfirming));
    EXPECT_FALSE(shows(AwardPayVC::kPayFailed));
    const auto kept = PaidOrders::shared().ordersOf("1001");
    ASSERT_EQ(kept.size(), 1u) << "kept in his store, not only on the screen";
    EXPECT_EQ(kept[0].nonce, nonce);

    EXPECT_EQ(pay(*screen), nonce) << "a second tap sends the same payment again";
    navigator->popToRootViewControllerAnimated(false);
    loop().runUntilIdle();

    service.reply("GET", AwardPayVC::kPayListsPath,
                  R"({"errCode":200,"errMsg":"","data":{"order_id":"RP7"}})");
    const auto other = payScreen();
    select(*other, 1);
    const std::size_t before = service.requests("GET", AwardPayVC::kPayListsPath).size();
    other->onClickPay();
    settle();
    const auto orders = service.requests("GET", AwardPayVC::kPayListsPath);
    ASSERT_EQ(orders.size(), before + 1) << "one question, no new charge";
    EXPECT_EQ(orders.back().queryValue("nonce"), nonce);
    EXPECT_EQ(orders.back().queryValue("type"), AwardPayVC::kBalanceType);
    EXPECT_TRUE(sys::WeChatKit::shared().payRequests().empty());
    const auto settled = PaidOrders::shared().ordersOf("1001");
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].orderID, "RP7") << "kept under its order, for its red packet";
    EXPECT_TRUE(settled[0].confirmed);
    EXPECT_TRUE(settled[0].nonce.empty());

    service.reply("GET", AwardPayVC::kPayListsPath, kWeChatOrder);
    pay(*other);
    EXPECT_EQ(service.requests("GET", AwardPayVC::kPayListsPath).back().queryValue("type"),
              AwardPayVC::kWeChatType)
        << "settled: the next tap pays as he chose";
    EXPECT_EQ(sys::WeChatKit::shared().payRequests().size(), 1u);
    EXPECT_TRUE(other->isPaying()) << "in WeChat's hands";
}

constexpr double kAnHour = 3600;
constexpr double kADay = 24 * kAnHour;

// The system stopped the app while he paid in WeChat: the kept order is asked when he comes
// back, however long after, and is dropped for its age only when the service, asked after
// that age, still does not name it paid. Its age runs on the boot clock: the phone's clock set
// back or forward meanwhile changes nothing.
TEST_F(AwardPayVCTest, AKeptOrderIsAskedBeforeItsAgeDropsIt) {
    const struct {
        const char* name;
        double lived;       // since the hand-over
        double clockMoved;  // the phone's clock set away from the true time
        const char* status;
        bool keptAfter;
    } cases[] = {
        {"25 hours later, paid long before", 25 * kAnHour, 0, "0", true},
        {"25 hours later, still unpaid", 25 * kAnHour, 0, "-1", false},
        {"25 hours later, the clock two days back, unpaid", 25 * kAnHour, -2 * kADay, "-1", false},
        {"an hour later, the clock a day forward, unpaid", kAnHour, kADay, "-1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetHisKeptOrders();
        PaidOrders::shared().awaitKit("1001", "RP8", "wx8");
        PaidOrders::shared().resetForTesting();  // the system stops the app in WeChat
        clock().advance(c.lived);
        clock().setDateOffset(c.clockMoved);
        orderStatus("RP8", c.status);
        const std::size_t asked = confirmations();
        PaidOrders::shared().confirmKept();  // his sign-in or the foreground
        settle();
        EXPECT_EQ(confirmations(), asked + 1) << "asked before anything is dropped";
        const auto kept = PaidOrders::shared().ordersOf("1001");
        ASSERT_EQ(kept.size(), c.keptAfter ? 1u : 0u);
        if (c.keptAfter) {
            EXPECT_EQ(kept[0].confirmed, std::string(c.status) == "0");
        }
        PaidOrders::shared().resetForTesting();
        clock().setDateOffset(0);
    }
}

// A balance payment whose answer was lost goes again as it first went: the versions it was
// signed with then, after an update of the app or the system; and a word on its nonce is no
// refusal of the payment: it stays kept and is asked again.
TEST_F(AwardPayVCTest, ALostBalancePaymentGoesAgainAsItFirstWent) {
    service.dropConnection("GET", AwardPayVC::kPayListsPath);
    const auto screen = payScreen();
    select(*screen, 0);
    pay(*screen);
    const auto first = service.requests("GET", AwardPayVC::kPayListsPath).back();
    ASSERT_TRUE(first.queryValue("version"));
    navigator->popToRootViewControllerAnimated(false);
    PaidOrders::shared().resetForTesting();  // the app stops

    sys::Config::shared().setForTesting("app_version", "9.9.9");
    sys::Application::shared().setSystemVersionForTesting("99.0");
    service.reply("GET", AwardPayVC::kPayListsPath,
                  R"({"errCode":400,"errMsg":"参数错误: nonce"})");
    PaidOrders::shared().confirmKept();
    settle();
    const auto again = service.requests("GET", AwardPayVC::kPayListsPath).back();
    for (const char* field : {"nonce", "version", "sys_ver", "price", "uid", "msg", "type"}) {
        EXPECT_EQ(again.queryValue(field), first.queryValue(field)) << field;
    }
    const auto kept = PaidOrders::shared().ordersOf("1001");
    ASSERT_EQ(kept.size(), 1u) << "an answer about the nonce refuses nothing";
    EXPECT_FALSE(kept[0].nonce.empty());

    service.reply("GET", AwardPayVC::kPayListsPath,
                  R"({"errCode":200,"errMsg":"","data":{"order_id":"RP7"}})");
    waitOutLongestDelay();
    const auto settled = PaidOrders::shared().ordersOf("1001");
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].orderID, "RP7");
}

// A balance payment whose answer was lost goes again as a payment only while it is surely
// under two days old on the boot clock, so the phone's clock set back or forward neither
// stretches that nor cuts it short. Older, it is asked for by its nonce alone, which the
// service answers with its first reply for the week it knows the nonce and never pays: a man
// back on the third day still has his red packet sent.
TEST_F(AwardPayVCTest, ALostBalancePaymentGoesAsAPaymentOnlyWithinItsWindow) {
    const struct {
        const char* name;
        double lived;
        double clockMoved;
        bool asPayment;
    } cases[] = {
        {"an hour later, the clock a day forward", kAnHour, kADay, true},
        {"25 hours later", 25 * kAnHour, 0, true},
        {"47 hours later, the clock a day back", 47 * kAnHour, -kADay, true},
        {"49 hours later, the clock two days back", 49 * kAnHour, -2 * kADay, false},
        {"three days later", 3 * kADay, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetHisKeptOrders();
        service.dropConnection("GET", AwardPayVC::kPayListsPath);
        const auto screen = payScreen();
        select(*screen, 0);
        const std::string nonce = pay(*screen);
        navigator->popToRootViewControllerAnimated(false);
        PaidOrders::shared().resetForTesting();  // the app stops
        clock().advance(c.lived);
        clock().setDateOffset(c.clockMoved);
        service.reply("GET", AwardPayVC::kPayListsPath,
                      R"({"errCode":200,"errMsg":"","data":{"order_id":"RP7"}})");
        const std::size_t sent = service.requests("GET", AwardPayVC::kPayListsPath).size();
        PaidOrders::shared().confirmKept();
        settle();
        const auto requests = service.requests("GET", AwardPayVC::kPayListsPath);
        ASSERT_EQ(requests.size(), sent + 1);
        EXPECT_EQ(requests.back().queryValue("nonce"), nonce);
        EXPECT_EQ(requests.back().queryValue(PaidOrders::kReplayOnlyKey),
                  c.asPayment ? std::nullopt : std::optional<std::string>("1"));
        const auto kept = PaidOrders::shared().ordersOf("1001");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].orderID, "RP7") << "kept under its order, for its red packet";
        PaidOrders::shared().resetForTesting();
        clock().setDateOffset(0);
    }
}

// A balance payment the service no longer knows (asked for by its nonce alone, after the
// week, or one that never reached it) cannot be confirmed: it is dropped and the man who paid
// is told, never charged again. He is told when he is signed in; until then it stays kept. A
// tap on a pay screen left open past the window asks the same way, never as a payment.
TEST_F(AwardPayVCTest, ABalancePaymentTheServiceDoesNotKnowIsDroppedAndHeIsTold) {
    service.dropConnection("GET", AwardPayVC::kPayListsPath);
    const auto screen = payScreen();
    select(*screen, 0);
    const std::string nonce = pay(*screen);
    clock().advance(3 * kADay);  // the phone asleep, the screen open
    settle();

    service.hold("GET", AwardPayVC::kPayListsPath);
    service.reply("GET", AwardPayVC::kPayListsPath, R"({"errCode":404,"errMsg":"nonce不存在"})");
    screen->onClickPay();
    ASSERT_TRUE(
        loop().runUntil([&] { return service.waiting("GET", AwardPayVC::kPayListsPath) == 1; }));
    const auto tapped = service.requests("GET", AwardPayVC::kPayListsPath).back();
    EXPECT_EQ(tapped.queryValue("nonce"), nonce);
    EXPECT_EQ(tapped.queryValue(PaidOrders::kReplayOnlyKey), "1") << "asked, not paid again";
    UserCenter::sharedInstance().logout();
    signIn("2001", "苏小暖", 0);
    service.release("GET", AwardPayVC::kPayListsPath);
    settle();
    EXPECT_EQ(alertTitle(), "") << "nobody told but him";
    signIn("1001", "林默", 1);
    ASSERT_EQ(PaidOrders::shared().ordersOf("1001").size(), 1u) << "kept for him meanwhile";
    EXPECT_EQ(PaidOrders::shared().ordersOf("1001")[0].nonce, nonce);

    PaidOrders::shared().confirmKept();  // his sign-in
    settle();
    EXPECT_EQ(service.requests("GET", AwardPayVC::kPayListsPath)
                  .back()
                  .queryValue(PaidOrders::kReplayOnlyKey),
              "1");
    EXPECT_TRUE(PaidOrders::shared().ordersOf("1001").empty());
    EXPECT_EQ(alertTitle(), PaidOrders::unconfirmedText("5.0"));
}

// A balance payment whose answer was lost, kept by this version or by the earlier one (its
// phone's clock alone, its request without the versions), goes again and is answered with the
// service's own error (its store busy, a signature it refuses, every worker taken): nothing is
// said of the payment, which may have been made, so it stays kept, nobody is told it failed, and
// it is asked again until the service names its order.
TEST_F(AwardPayVCTest, AKeptBalancePaymentAnsweredWithTheServicesOwnErrorIsAskedAgain) {
    const char* serviceErrors[] = {
        R"({"errCode":500,"errMsg":"服务器内部错误"})",
        R"({"errCode":403,"errMsg":"签名错误"})",
        R"({"errCode":503,"errMsg":"服务繁忙"})",
    };
    const auto keptByThisVersion = [&] {
        service.dropConnection("GET", AwardPayVC::kPayListsPath);
        const auto screen = payScreen();
        select(*screen, 0);
        const std::string nonce = pay(*screen);
        navigator->popToRootViewControllerAnimated(false);
        loop().runUntilIdle();
        return nonce;
    };
    const auto keptByTheEarlierVersion = [] {
        const std::string payment =
            R"({"price":"5.0","uid":"2001","msg":"买杯奶茶","type":"3","nonce":"e4f1"})";
        sys::UserDefaults::standard().setObject(
            sys::Value::array({sys::Value::dictionary({{"order_id", "nonce.e4f1"},
                                                       {"unconfirmed", true},
                                                       {"nonce", "e4f1"},
                                                       {"payment", payment},
                                                       {"handed_at", 1.7e9}})}),
            std::string(PaidOrders::kKeptKey) + ".1001");
        return std::string("e4f1");
    };
    for (const bool earlier : {false, true}) {
        for (const char* error : serviceErrors) {
            SCOPED_TRACE(std::string(earlier ? "the earlier version's, " : "") + error);
            forgetHisKeptOrders();
            const std::string nonce = earlier ? keptByTheEarlierVersion() : keptByThisVersion();
            PaidOrders::shared().resetForTesting();  // the app stops
            service.reply("GET", AwardPayVC::kPayListsPath, error);
            const std::size_t sent = service.requests("GET", AwardPayVC::kPayListsPath).size();
            PaidOrders::shared().confirmKept();  // his sign-in
            settle();
            waitOutLongestDelay(2);
            // At least once at the sign-in and once after each longest delay.
            const auto asked = service.requests("GET", AwardPayVC::kPayListsPath);
            ASSERT_GE(asked.size(), sent + 3) << "asked again, and again";
            EXPECT_EQ(asked.back().queryValue("nonce"), nonce);
            EXPECT_EQ(asked.back().queryValue(PaidOrders::kReplayOnlyKey),
                      earlier ? std::optional<std::string>("1") : std::nullopt)
                << "an age nobody counted: by its nonce alone";
            const auto kept = PaidOrders::shared().ordersOf("1001");
            ASSERT_EQ(kept.size(), 1u) << "kept: the payment may have been made";
            EXPECT_EQ(kept[0].nonce, nonce);
            EXPECT_EQ(alertTitle(), "") << "nobody told it failed";

            service.reply("GET", AwardPayVC::kPayListsPath,
                          R"({"errCode":200,"errMsg":"","data":{"order_id":"RP7"}})");
            waitOutLongestDelay();
            const auto settled = PaidOrders::shared().ordersOf("1001");
            ASSERT_EQ(settled.size(), 1u);
            EXPECT_EQ(settled[0].orderID, "RP7") << "kept under its order, for its red packet";
            EXPECT_TRUE(settled[0].confirmed);
            PaidOrders::shared().resetForTesting();
        }
    }
}

// The answers a balance payment may meet, as the service gives them.
constexpr const char* kNamedOrder = R"({"errCode":200,"errMsg":"","data":{"order_id":"RP7"}})";
constexpr const char* kLowBalance = R"({"errCode":400,"errMsg":"余额不足"})";
constexpr const char* kNoSuchUser = R"({"errCode":400,"errMsg":"没有这个用户"})";
constexpr const char* kNoSuchPath =
    R"({"errCode":404,"errMsg":"接口不存在: /callback/pay/pay_lists"})";
constexpr const char* kUnreadableBody = R"({"errCode":400,"errMsg":"请求体格式错误"})";
constexpr const char* kRepeatedParameter = R"({"errCode":400,"errMsg":"参数重复: price"})";
constexpr const char* kNonceOfAnotherRequest = R"({"errCode":400,"errMsg":"参数错误: nonce"})";
constexpr const char* kBadSignature = R"({"errCode":403,"errMsg":"签名错误"})";
constexpr const char* kTooManyRequests = R"({"errCode":429,"errMsg":"请求太频繁"})";
constexpr const char* kInternalError = R"({"errCode":500,"errMsg":"服务器内部错误"})";
constexpr const char* kStoreFull = R"({"errCode":503,"errMsg":"服务器存储空间已满"})";
constexpr const char* kNonceUnknown = R"({"errCode":404,"errMsg":"nonce不存在"})";

// The service's text in an answer.
std::string errMsgOf(const char* answer) {
    const auto decoded = sys::Json::decode(answer ? answer : "");
    return decoded ? (*decoded)["errMsg"].asString() : std::string();
}

// A first balance payment is one nothing was sent for before: any refusal of it (the payment's
// own, or one the service gives before it reads the payment: its path, its body, its parameters,
// its signature, a limit, an expired login) leaves nothing paid, so he is told the service's text
// and nothing is kept or sent again. The service's trouble or no answer at all may hide a
// payment made: the screen says it is being confirmed, and it is kept and asked again.
TEST_F(AwardPayVCTest, AFirstBalancePaymentIsKeptOnlyWhenItsAnswerMayHideAPayment) {
    enum class Outcome { Told, Kept, Paid };
    const struct {
        const char* answer;  // none: the connection is cut
        Outcome outcome;
    } cases[] = {
        {kLowBalance, Outcome::Told},        {kNoSuchUser, Outcome::Told},
        {kNoSuchPath, Outcome::Told},        {kUnreadableBody, Outcome::Told},
        {kRepeatedParameter, Outcome::Told}, {kBadSignature, Outcome::Told},
        {kTooManyRequests, Outcome::Told},   {kInternalError, Outcome::Kept},
        {kStoreFull, Outcome::Kept},         {nullptr, Outcome::Kept},
        {kNamedOrder, Outcome::Paid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "the connection cut");
        forgetHisKeptOrders();
        paid.clear();
        if (c.answer) {
            service.reply("GET", AwardPayVC::kPayListsPath, c.answer);
        } else {
            service.dropConnection("GET", AwardPayVC::kPayListsPath);
        }
        const auto screen = payScreen();
        select(*screen, 0);
        const std::string nonce = pay(*screen);
        const auto kept = PaidOrders::shared().ordersOf("1001");
        switch (c.outcome) {
            case Outcome::Told:
                EXPECT_TRUE(shows(errMsgOf(c.answer))) << "the service's text, as a toast";
                EXPECT_TRUE(screen->confirmingLabel()->isHidden());
                EXPECT_TRUE(kept.empty()) << "nothing was paid";
                EXPECT_TRUE(screen->payButton()->isEnabled());
                break;
            case Outcome::Kept:
                EXPECT_FALSE(screen->confirmingLabel()->isHidden());
                if (c.answer) {
                    EXPECT_FALSE(shows(errMsgOf(c.answer)));
                }
                ASSERT_EQ(kept.size(), 1u) << "it may have been paid";
                EXPECT_EQ(kept[0].nonce, nonce);
                break;
            case Outcome::Paid:
                EXPECT_EQ(paid, (std::vector<std::string>{"RP7|2001|买杯奶茶"}));
                EXPECT_FALSE(screen->payButton()->isEnabled());
                break;
        }
        EXPECT_EQ(alertTitle(), "");
        const std::size_t sent = service.requests("GET", AwardPayVC::kPayListsPath).size();
        waitOutLongestDelay();
        const std::size_t asked = service.requests("GET", AwardPayVC::kPayListsPath).size();
        if (c.outcome == Outcome::Kept) {
            EXPECT_GT(asked, sent) << "a payment that may have been made is asked again";
        } else {
            EXPECT_EQ(asked, sent) << "nothing left to ask";
        }
        navigator->popToRootViewControllerAnimated(false);
        loop().runUntilIdle();
        PaidOrders::shared().resetForTesting();
    }

    // An expired login: the service refused the payment before it read it, and signs him out.
    forgetHisKeptOrders();
    service.reply("GET", AwardPayVC::kPayListsPath, R"({"errCode":1,"errMsg":"登录已过期"})");
    const auto screen = payScreen();
    select(*screen, 0);
    pay(*screen);
    EXPECT_TRUE(PaidOrders::shared().ordersOf("1001").empty()) << "nothing was paid";
    clock().advance(2);  // the expired login signs him out
    loop().runUntilIdle();
    signIn("1001", "林默", 1);
    const std::size_t sent = service.requests("GET", AwardPayVC::kPayListsPath).size();
    PaidOrders::shared().confirmKept();  // his sign-in
    settle();
    EXPECT_EQ(service.requests("GET", AwardPayVC::kPayListsPath).size(), sent)
        << "never charged at his next sign-in";
}

// Every answer a balance payment sent again may meet, on the screen's tap, at the kept
// payment's next question, and, two days on, asked for by its nonce alone. Its first send may
// have paid: only the payment's own refusal (or, asked for by its nonce alone, the nonce
// unknown) settles it. A refusal the service gives before it reads the payment (its path, its
// body, its parameters, its nonce, its signature, a limit), the service's trouble and a cut
// connection say nothing of it: it stays kept, the screen says it is being confirmed, nobody is
// told it failed, and it is asked again with the same nonce.
TEST_F(AwardPayVCTest, OnlyThePaymentsOwnWordSettlesABalancePaymentSentAgain) {
    enum class Outcome { Kept, Refused, Paid, Unconfirmable, NotAsked };
    const struct {
        const char* answer;  // none: the connection is cut
        Outcome asPayment;
        Outcome byNonceAlone;
    } cases[] = {
        {kLowBalance, Outcome::Refused, Outcome::NotAsked},
        {kNoSuchUser, Outcome::Refused, Outcome::NotAsked},
        {kNoSuchPath, Outcome::Kept, Outcome::Kept},
        {kUnreadableBody, Outcome::Kept, Outcome::NotAsked},
        {kRepeatedParameter, Outcome::Kept, Outcome::NotAsked},
        {kNonceOfAnotherRequest, Outcome::Kept, Outcome::NotAsked},
        {kBadSignature, Outcome::Kept, Outcome::Kept},
        {kTooManyRequests, Outcome::Kept, Outcome::NotAsked},
        {kInternalError, Outcome::Kept, Outcome::Kept},
        {kStoreFull, Outcome::Kept, Outcome::NotAsked},
        {nullptr, Outcome::Kept, Outcome::Kept},
        {kNonceUnknown, Outcome::NotAsked, Outcome::Unconfirmable},
        {kNamedOrder, Outcome::Paid, Outcome::Paid},
    };
    enum class Way { ScreenTap, NextQuestion, ByNonceAlone };
    for (const auto& c : cases) {
        for (const Way way : {Way::ScreenTap, Way::NextQuestion, Way::ByNonceAlone}) {
            const Outcome outcome = way == Way::ByNonceAlone ? c.byNonceAlone : c.asPayment;
            if (outcome == Outcome::NotAsked) continue;
            SCOPED_TRACE(std::string(c.answer ? c.answer : "the connection cut") +
                         (way == Way::ScreenTap      ? ", the screen's tap"
                          : way == Way::NextQuestion ? ", its next question"
                                                     : ", by its nonce alone"));
            forgetHisKeptOrders();
            service.dropConnection("GET", AwardPayVC::kPayListsPath);
            const auto screen = payScreen();
            select(*screen, 0);
            const std::string nonce = pay(*screen);
            ASSERT_FALSE(screen->confirmingLabel()->isHidden());
            if (way == Way::ByNonceAlone) {
                clock().advance(3 * kADay);  // the phone asleep, the screen open
                settle();
            }
            if (c.answer) {
                service.reply("GET", AwardPayVC::kPayListsPath, c.answer);
            }
            const std::size_t before = service.requests("GET", AwardPayVC::kPayListsPath).size();
            switch (way) {
                case Way::ScreenTap:
                    screen->onClickPay();
                    break;
                case Way::NextQuestion:
                    clock().advance(PaidOrders::kFirstDelay);
                    break;
                case Way::ByNonceAlone:
                    PaidOrders::shared().confirmKept();  // his sign-in
                    break;
            }
            settle();
            const auto sent = service.requests("GET", AwardPayVC::kPayListsPath);
            ASSERT_EQ(sent.size(), before + 1);
            EXPECT_EQ(sent.back().queryValue("nonce"), nonce) << "the same payment";
            EXPECT_EQ(sent.back().queryValue(PaidOrders::kReplayOnlyKey).has_value(),
                      way == Way::ByNonceAlone);

            const auto kept = PaidOrders::shared().ordersOf("1001");
            switch (outcome) {
                case Outcome::Kept:
                    ASSERT_EQ(kept.size(), 1u) << "it may have been paid";
                    EXPECT_EQ(kept[0].nonce, nonce);
                    EXPECT_FALSE(screen->confirmingLabel()->isHidden());
                    if (c.answer) {
                        EXPECT_FALSE(shows(errMsgOf(c.answer)));
                    }
                    EXPECT_EQ(alertTitle(), "") << "nobody told it failed";
                    waitOutLongestDelay();
                    EXPECT_GT(service.requests("GET", AwardPayVC::kPayListsPath).size(),
                              sent.size())
                        << "asked again";
                    EXPECT_EQ(service.requests("GET", AwardPayVC::kPayListsPath)
                                  .back()
                                  .queryValue("nonce"),
                              nonce);
                    break;
                case Outcome::Refused:
                    EXPECT_TRUE(kept.empty());
                    EXPECT_TRUE(shows(errMsgOf(c.answer))) << "the service's text, as a toast";
                    EXPECT_TRUE(screen->confirmingLabel()->isHidden());
                    EXPECT_EQ(alertTitle(), "");
                    break;
                case Outcome::Paid:
                    EXPECT_FALSE(PaidOrders::shared().hasUnsettledBalance("1001"));
                    EXPECT_FALSE(screen->payButton()->isEnabled()) << "paid: no second red packet";
                    break;
                case Outcome::Unconfirmable:
                    EXPECT_TRUE(kept.empty());
                    EXPECT_EQ(alertTitle(), PaidOrders::unconfirmedText("5.0"));
                    break;
                case Outcome::NotAsked:
                    break;
            }
            for (const auto& alert : sys::AlertView::visibleAlerts()) alert->pressButtonAtIndex(0);
            clock().advance(2);  // the toast goes
            navigator->popToRootViewControllerAnimated(false);
            loop().runUntilIdle();
            PaidOrders::shared().resetForTesting();
        }
    }
}

// An open pay screen whose balance payment's answer was lost follows what is kept of it: once
// the service names its order, refuses it, or no longer knows its nonce, or once it is no longer
// kept, the screen no longer says it is being confirmed, and a tap never sends the dropped
// payment again: it pays anew, with a nonce of its own.
TEST_F(AwardPayVCTest, AnOpenPayScreenFollowsItsKeptBalancePayment) {
    constexpr const char* kPaid = R"({"errCode":200,"errMsg":"","data":{"order_id":"RP7"}})";
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        bool paid;
        std::string shown;  // a toast
        std::string alert;
    } cases[] = {
        {"refused when sent again",
         [&] {
             service.reply("GET", AwardPayVC::kPayListsPath,
                           R"({"errCode":400,"errMsg":"余额不足"})");
             clock().advance(PaidOrders::kFirstDelay);
         },
         false, "余额不足", ""},
        {"its nonce unknown to the service",
         [&] {
             clock().advance(3 * kADay);  // asked by its nonce alone from now on
             settle();
             service.reply("GET", AwardPayVC::kPayListsPath,
                           R"({"errCode":404,"errMsg":"nonce不存在"})");
             clock().advance(PaidOrders::kMaxDelay);
         },
         false, "", PaidOrders::unconfirmedText("5.0")},
        {"no longer kept", [&] { forgetHisKeptOrders(); }, false, "", ""},
        {"its order named when sent again",
         [&] {
             service.reply("GET", AwardPayVC::kPayListsPath, kPaid);
             clock().advance(PaidOrders::kFirstDelay);
         },
         true, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetHisKeptOrders();
        service.dropConnection("GET", AwardPayVC::kPayListsPath);
        const auto screen = payScreen();
        select(*screen, 0);
        const std::string nonce = pay(*screen);
        ASSERT_TRUE(shows(AwardPayVC::kConfirming));
        c.meanwhile();
        // Dropped without a word reaching the screen, it is the tap that finds it gone.
        const bool heard = !c.shown.empty() || !c.alert.empty() || c.paid;
        if (heard) {
            ASSERT_TRUE(loop().runUntil([&] { return screen->confirmingLabel()->isHidden(); }));
            settle();
        }
        EXPECT_EQ(alertTitle(), c.alert) << "支付失败 is never added to what he was told";
        if (!c.shown.empty()) {
            EXPECT_TRUE(shows(c.shown));
        }

        const std::size_t sent = service.requests("GET", AwardPayVC::kPayListsPath).size();
        service.reply("GET", AwardPayVC::kPayListsPath, kPaid);
        screen->onClickPay();
        settle();
        if (c.paid) {
            EXPECT_FALSE(screen->payButton()->isEnabled()) << "paid: no second red packet";
            EXPECT_EQ(service.requests("GET", AwardPayVC::kPayListsPath).size(), sent);
        } else {
            if (!heard) {
                EXPECT_TRUE(screen->confirmingLabel()->isHidden()) << "the tap shows what is kept";
                EXPECT_EQ(service.requests("GET", AwardPayVC::kPayListsPath).size(), sent)
                    << "and sends nothing";
                screen->onClickPay();
                settle();
            }
            const auto requests = service.requests("GET", AwardPayVC::kPayListsPath);
            ASSERT_EQ(requests.size(), sent + 1);
            EXPECT_NE(requests.back().queryValue("nonce"), nonce) << "a new payment";
            EXPECT_FALSE(requests.back().queryValue(PaidOrders::kReplayOnlyKey));
            EXPECT_EQ(paid.back(), "RP7|2001|买杯奶茶");
        }
        for (const auto& alert : sys::AlertView::visibleAlerts()) alert->pressButtonAtIndex(0);
        clock().advance(2);  // the toast goes
        navigator->popToRootViewControllerAnimated(false);
        loop().runUntilIdle();
        PaidOrders::shared().resetForTesting();
        paid.clear();
    }
}

// A pay screen that waits for his earlier balance payment (its answer lost on another screen)
// says so only until that payment is settled, whichever way.
TEST_F(AwardPayVCTest, AScreenWaitingForAnEarlierBalancePaymentFollowsItToItsEnd) {
    for (const char* answer : {R"({"errCode":200,"errMsg":"","data":{"order_id":"RP7"}})",
                               R"({"errCode":400,"errMsg":"余额不足"})"}) {
        SCOPED_TRACE(answer);
        forgetHisKeptOrders();
        service.dropConnection("GET", AwardPayVC::kPayListsPath);
        const auto first = payScreen();
        select(*first, 0);
        pay(*first);
        navigator->popToRootViewControllerAnimated(false);
        loop().runUntilIdle();

        const auto second = payScreen();
        select(*second, 1);
        second->onClickPay();  // asks for the earlier payment first
        settle();
        ASSERT_TRUE(shows(AwardPayVC::kConfirming));
        service.reply("GET", AwardPayVC::kPayListsPath, answer);
        waitOutLongestDelay();
        EXPECT_TRUE(PaidOrders::shared().ordersOf("1001").empty() ||
                    PaidOrders::shared().ordersOf("1001")[0].nonce.empty())
            << "settled";
        EXPECT_TRUE(second->confirmingLabel()->isHidden()) << "nothing left to confirm";
        EXPECT_TRUE(second->payButton()->isEnabled());
        clock().advance(2);
        navigator->popToRootViewControllerAnimated(false);
        loop().runUntilIdle();
        PaidOrders::shared().resetForTesting();
    }
}

// A WeChat payment the kit will not send (no app id registered, WeChat gone since the screen
// opened) never reaches WeChat: it ends not paid, at once, so the screen says the payment failed
// and takes a tap again, and the order kept for the kit is forgotten, never asked for.
TEST_F(AwardPayVCTest, AWeChatPaymentTheKitWillNotSendEndsNotPaid) {
    service.reply("GET", AwardPayVC::kPayListsPath, kWeChatOrder);
    orderStatus("RP8", "0");
    for (const bool registered : {false, true}) {
        SCOPED_TRACE(registered ? "WeChat gone since" : "no app id registered");
        const auto screen = payScreen();
        if (registered) {
            sys::WeChatKit::shared().setInstalledForTesting(false);
        } else {
            sys::WeChatKit::shared().registerApp("", "");
        }
        select(*screen, 1);
        pay(*screen);
        EXPECT_TRUE(sys::WeChatKit::shared().payRequests().empty());
        EXPECT_FALSE(QYPayManager::sharedInstance()->isPaymentPending());
        EXPECT_EQ(alertTitle(), AwardPayVC::kPayFailed);
        EXPECT_FALSE(screen->isPaying());
        EXPECT_TRUE(screen->payButton()->isEnabled());
        EXPECT_TRUE(PaidOrders::shared().ordersOf("1001").empty()) << "nothing was paid";
        waitOutLongestDelay();
        EXPECT_EQ(confirmations(), 0u);
        EXPECT_TRUE(paid.empty());
        for (const auto& alert : sys::AlertView::visibleAlerts()) alert->pressButtonAtIndex(0);
        sys::WeChatKit::shared().setInstalledForTesting(true);
        navigator->popToRootViewControllerAnimated(false);
        loop().runUntilIdle();
    }
}

}  // namespace
