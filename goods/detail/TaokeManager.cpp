#include "goods/detail/TaokeManager.h"

#include "account/Session.h"
#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/TJGoodsItem.h"
#include "goods/detail/ClothingWebVC.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/TradeKit.h"
#include "platform/uikit/AlertView.h"
#include "rewards/PaidOrders.h"
#include "shell/AppDelegate.h"
#include "shell/AppKeys.h"
#include "shell/HttpRequestEngine.h"
#include "shell/QYStatisticManager.h"
#include "shell/TavikManager.h"
#include "ui/GlobalConfig.h"

namespace {

constexpr std::int64_t kBuyingGoddessGender = 0;
constexpr std::int64_t kBuyingManGender = 1;
constexpr const char* kChatPick = "2";

// What the handlers need of one purchase, copied when the item is shown.
struct PurchaseRecord {
    std::string userID;
    std::string gid;
    std::string source;
    std::string detailID;
};

PurchaseRecord recordOf(const TJGoodsItem* model) {
    if (!model) return {};
    return {model->userID(), model->gid(), model->source(), model->detailID()};
}

void messageAlert(const std::string& message) {
    std::make_shared<sys::AlertView>("", message,
                                     std::optional<sys::AlertButton>(sys::AlertButton{"确定", {}}))
        ->show();
}

// "0" for a goddess, else the record's source.
std::string reportedType(const PurchaseRecord& record) {
    return UserCenter::currentUserGender() == kBuyingGoddessGender ? std::string("0")
                                                                   : record.source;
}

void sendBuyClickHit(const PurchaseRecord& record) {
    QYStatisticManager::requestToSubmitStatisticDataWithPath(
        "product_buy_click", sys::Value::dictionary({{"gid", record.gid},
                                                     {"uid", record.userID},
                                                     {"detailid", record.detailID},
                                                     {"from", record.source}}));
}

std::string joined(const sys::Value& list) {
    std::string text;
    if (!list.isArray()) return text;
    for (const sys::Value& id : *list.asArray()) {
        text += (text.empty() ? "" : ",") + GlobalConfig::convertToString(id);
    }
    return text;
}

// The orders of one trade as the kit reported them, joined with commas.
struct TradeOutcome {
    std::string paid;
    std::string failed;
};

// What the buyer is told of a trade, with its events: once, when its report first goes out.
void announceTrade(const PurchaseRecord& record, const TradeOutcome& outcome) {
    if (!outcome.paid.empty()) GlobalConfig::showAlertViewWithMessage(TaokeManager::kBought, 0);
    TavikManager::addEventWithID(record.source == kChatPick ? "sp_6" : "sp_3");
    sendBuyClickHit(record);
}

// The identity of a buy whose trade names no order, kept with it and sent with its report.
constexpr const char* kTradeIdKey = "trade_id";

// A trade the kit names by its orders is those orders: the same answer heard twice is one
// purchase, reported once. One that names no order has nothing to tell it from another buy of
// the same goods, so each buy gets an identity of its own and is reported on its own.
sys::Value tradeEntry(const PurchaseRecord& record, const TradeOutcome& outcome) {
    sys::Value entry = sys::Value::dictionary({{"uid", record.userID},
                                               {"gid", record.gid},
                                               {"source", record.source},
                                               {"disdetailed_id", record.detailID},
                                               {"tb_oid", outcome.paid},
                                               {"error_oid", outcome.failed}});
    if (outcome.paid.empty() && outcome.failed.empty()) {
        entry.asDictionary()->set(kTradeIdKey, PaidOrders::freshId());
    }
    return entry;
}

// A kept trade from the purchase web page: the page's report carries fewer fields, and the
// page tells nobody of it.
constexpr const char* kFromPageKey = "page";

sys::Value reportParams(const sys::Value& trade, const PurchaseRecord& record,
                        const TradeOutcome& outcome) {
    sys::Value params = sys::Value::dictionary({{"token", UserCenter::currentUserAccessToken()},
                                                {"uid", record.userID},
                                                {"gid", record.gid},
                                                {"tb_oid", outcome.paid}});
    if (trade[kFromPageKey].asBool()) return params;
    auto& fields = *params.asDictionary();
    fields.set("error_oid", outcome.failed);
    fields.set("type", reportedType(record));
    fields.set("disdetailed_id", record.detailID);
    // A trade that names no order goes with the identity of its buy: sent again after a lost
    // reply, the service knows it for the report it took.
    if (const std::string id = trade[kTradeIdKey].asString(); !id.empty()) {
        fields.set(kTradeIdKey, id);
    }
    return params;
}

// Runs on the main run loop: the buyer signed in inside the kit, when there is one.
void reportBuyer(const std::string& buyerId, const std::string& buyerName) {
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        TaokeManager::kBuyerPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"buyer_id", buyerId}, {"buyer_name", buyerName}}), nullptr,
        [](const auto&, const sys::Value&) {}, [](const auto&, const sys::Error&) {});
}

}  // namespace

void TaokeManager::asyncTaokeLogin() {
    sys::TradeKit::shared().asyncInit(
        AppKeys::tradeAppKey(),
        lastingAnswer(LastingStep::LaunchServicesStart, [] { sys::Log::write("初始化成功"); }),
        lastingAnswer(LastingStep::LaunchServicesStart, [](const sys::Error& error) {
            sys::Log::write("初始化失败：" + error.domain);
        }));
}

void TaokeManager::startReportingKeptTrades() {
    // An address of its own: the observer lives as long as the process.
    static const char owner = 0;
    auto& center = sys::NotificationCenter::defaultCenter();
    center.removeObserver(&owner);
    // Every session that begins reports its own: a sign-in its user's, a logout the trades
    // bought signed out.
    for (const char* begins : {UserCenterLoginNotification, UserCenterLogoutNotification}) {
        center.addObserver(&owner, begins, [](const sys::Notification&) { reportKeptTrades(); });
    }
    // So does the session the launch restored, on the run loop's first turn.
    postInSession([] { reportKeptTrades(); });
}

void TaokeManager::reportKeptTrades() {
    PaidOrders::shared().reportKeptTrades([](const sys::Value& trade, bool firstTry,
                                             std::function<void(PaidOrders::TradeReply)> done,
                                             RequestEndBlock ended) {
        const PurchaseRecord record{trade["uid"].asString(), trade["gid"].asString(),
                                    trade["source"].asString(), trade["disdetailed_id"].asString()};
        const TradeOutcome outcome{trade["tb_oid"].asString(), trade["error_oid"].asString()};
        if (firstTry && !trade[kFromPageKey].asBool()) announceTrade(record, outcome);
        HttpRequestEngine::sharedInstance().makeLastingRequestFromUrl(
            LastingRequest::TradeReport, kPurchasePath, HttpRequestEngine::kPost,
            reportParams(trade, record, outcome),
            [done](const auto&, const sys::Value&) { done(PaidOrders::TradeReply::Taken); },
            [done, paid = outcome.paid](const auto&, const sys::Error& error) {
                if (refusesTheReport(error)) {
                    sys::Log::write("trade " + paid + ": report refused for good (" + error.domain +
                                    "); not sent again");
                    return done(PaidOrders::TradeReply::RefusedForGood);
                }
                sys::Log::write("trade " + paid + ": report failed (" + error.domain +
                                "); kept for the next session of its buyer");
                done(PaidOrders::TradeReply::NotTaken);
            },
            std::move(ended));
    });
}

bool TaokeManager::refusesTheReport(const sys::Error& error) {
    return error.code == kRefusedCode && error.domain.find(kReportTooLong) != std::string::npos;
}

void TaokeManager::keepPageTrade(const std::string& buyer, const TJGoodsItem* record,
                                 const std::string& orderId, std::function<void()> taken) {
    const PurchaseRecord purchase = recordOf(record);
    PaidOrders::shared().keepTrade(buyer,
                                   sys::Value::dictionary({{"uid", purchase.userID},
                                                           {"gid", purchase.gid},
                                                           {"source", purchase.source},
                                                           {"tb_oid", orderId},
                                                           {kFromPageKey, true}}),
                                   std::move(taken));
}

std::shared_ptr<TaokeManager> TaokeManager::create() {
    auto manager = std::shared_ptr<TaokeManager>(new TaokeManager());
    manager->itemService_ = sys::TradeKit::shared().itemService();
    return manager;
}

bool TaokeManager::hasPurchaseLink(const GoodsItem& goods) {
    return !goods.open_iid().empty() || ClothingWebVC::purchaseLink(goods.ad_link());
}

std::shared_ptr<TaokeManager> TaokeManager::buyGoods(
    const GoodsItem& goods, std::shared_ptr<TJGoodsItem> purchaseRecord,
    const std::shared_ptr<sys::ViewController>& screen, bool alerts) {
    if (goods.soldType() == GoodsItem::kOffShelf) {
        if (alerts) GlobalConfig::alert(kOffShelf);
        return nullptr;
    }
    if (!goods.open_iid().empty()) {
        auto manager = create();
        manager->setOpenID(goods.open_iid());
        manager->setParentVC(screen);
        manager->setModel(std::move(purchaseRecord));
        manager->showGoodsDetail();
        return manager;
    }
    if (const auto link = ClothingWebVC::purchaseLink(goods.ad_link())) {
        auto page = std::make_shared<ClothingWebVC>(*link);
        page->setModel(std::move(purchaseRecord));
        AppDelegate::pushOnRootNavigator(page);
        return nullptr;
    }
    if (alerts) GlobalConfig::alert(kOffShelf);
    return nullptr;
}

void TaokeManager::showGoodsDetail() {
    if (!tradeData_) {
        if (openID_.empty()) return messageAlert(kNoGoodsId);
        tradeData_ = ALBBTradeModel{openID_, 0};
    } else if (tradeData_->openItemId.empty()) {
        return messageAlert(kNoGoodsId);
    }
    if (!parentVC()) return messageAlert(kNoParent);
    showTaoKeItemDetailByOpenId();
    requestScanRecord();
    const PurchaseRecord record = recordOf(model_.get());
    if (UserCenter::currentUserGender() == kBuyingManGender) {
        TavikManager::addEventWithID(record.source == kChatPick ? "sp_5" : "sp_2");
    }
    sendBuyClickHit(record);
}

void TaokeManager::showTaoKeItemDetailByOpenId() {
    // The handlers may run on the kit's thread: they carry their own copy of the purchase, so
    // a later tap or a closed screen never empties the report, and they hop to the main run
    // loop before touching the session or sending anything.
    if (!itemService_) return;
    const PurchaseRecord record = recordOf(model_.get());
    // Presented from the buying screen, not pushed.
    itemService_->showItem(
        parentVC_, false, tradeData_->openItemId, tradeData_->itemType,
        sys::TradeAffiliateParams{AppKeys::tradeAffiliateId(), {}, {}},
        lastingAnswer(LastingStep::TradeKeptForBuyer,
                      [record, session = Session::current()](const sys::Value& result) {
                          TradeOutcome outcome{joined(result["paySuccessOrders"]),
                                               joined(result["payFailedOrders"])};
                          // Reported under the session that opened the goods only: sent later, it
                          // would go with the token of whoever is signed in then. The money is
                          // taken all the same: the trade is kept for the buyer until its report
                          // went out (at once if he is the one signed in, else at his next
                          // sign-in); bought signed out, it goes out at once while nobody is signed
                          // in, else with the next signed-out session.
                          postLasting(LastingStep::TradeKeptForBuyer,
                                      [record, outcome = std::move(outcome), session] {
                                          PaidOrders::shared().keepTrade(
                                              session.userID(), tradeEntry(record, outcome));
                                          reportKeptTrades();
                                      });
                      }),
        inSession([session = Session::current()](const sys::Error&) {
            sys::TradeKit& kit = sys::TradeKit::shared();
            if (!kit.isSignedIn()) return;
            // The buyer goes out under the session that opened the goods, or not at all.
            postInSession(session, [id = kit.signedInUserId(), nick = kit.signedInNick()] {
                reportBuyer(id, nick);
            });
        }));
}

void TaokeManager::requestScanRecord() {
    if (!UserCenter::hasLogin()) return;
    const PurchaseRecord record = recordOf(model_.get());
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kVisitPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"token", UserCenter::currentUserAccessToken()},
                                {"type", reportedType(record)},
                                {"gid", record.gid},
                                {"uid", record.userID},
                                {"disdetailed_id", record.detailID}}),
        shared_from_this(), [](const auto&, const sys::Value&) {},
        [](const auto&, const sys::Error&) {});
}
