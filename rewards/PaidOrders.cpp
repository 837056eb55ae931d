#include "rewards/PaidOrders.h"

#include <algorithm>
#include <cmath>

#include "account/UserCenter.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"

namespace {

constexpr const char* kOrderKey = "order_id";
constexpr const char* kChatterKey = "chatter";
constexpr const char* kMessageKey = "message_id";
constexpr const char* kSentKey = "sent";
constexpr const char* kContentKey = "content";
constexpr const char* kUnconfirmedKey = "unconfirmed";

sys::Value entryOf(const PaidOrders::Order& order) {
    return sys::Value::dictionary({{kOrderKey, order.orderID},
                                   {kChatterKey, order.chatter},
                                   {kMessageKey, order.messageID},
                                   {kSentKey, order.sent},
                                   {kContentKey, order.content},
                                   {kUnconfirmedKey, !order.confirmed}});
}

PaidOrders::Order orderOf(const sys::Value& entry) {
    return {entry[kOrderKey].asString(),   entry[kChatterKey].asString(),
            entry[kMessageKey].asString(), entry[kSentKey].asBool(),
            entry[kContentKey].asString(), !entry[kUnconfirmedKey].asBool()};
}

// The same text for the same trade, whatever order its stored keys come back in.
std::string sameTradeKey(const sys::Value& trade) {
    auto keys = trade.asDictionary()->keys();
    std::sort(keys.begin(), keys.end());
    std::string text;
    for (const std::string& key : keys) text += key + "=" + sys::Json::encode(trade[key]) + ";";
    return text;
}

}  // namespace

PaidOrders& PaidOrders::shared() {
    static sys::NoDestructor<PaidOrders> orders;
    [[maybe_unused]] static const bool registered =
        (sys::TestReset::add([] { orders->resetForTesting(); }), true);
    return *orders;
}

bool PaidOrders::namesOrderPaid(const sys::Value& reply, const std::string& orderID) {
    const auto data = TNDataWrapper::dataWrapperWithObject(reply["data"]);
    const std::string status = data.getStringForKey("status");
    return data.getStringForKey("order_id") == orderID &&
           (status == "0" || status == "1" || status == "2");
}

void PaidOrders::startObserving() {
    auto& center = sys::NotificationCenter::defaultCenter();
    center.removeObserver(this);
    const auto askKept = [this](const sys::Notification&) { confirmKept(); };
    center.addObserver(this, UserCenterLoginNotification, askKept);
    center.addObserver(this, sys::kApplicationWillEnterForegroundNotification, askKept);
}

void PaidOrders::confirm(const std::string& payer, const std::string& orderID, Watcher watcher) {
    if (orderID.empty()) return;
    if (payer.empty()) {
        sys::Log::write("red packet " + orderID + ": paid while signed out, nobody to keep it for");
        return;
    }
    const auto kept = ordersOf(payer);
    const auto found = std::find_if(kept.begin(), kept.end(),
                                    [&](const Order& order) { return order.orderID == orderID; });
    if (found != kept.end() && found->confirmed && !rounds_.contains(orderID)) {
        if (watcher) watcher(Status::Paid);
        return;
    }
    update(payer, orderID, [](Order& order) { order.confirmed = false; });
    Round& round = rounds_[orderID];
    round.payer = payer;
    round.awaitingKit = false;
    if (watcher) round.watchers.push_back(std::move(watcher));
    if (!round.asking && round.waitTask == 0) ask(orderID);
}

void PaidOrders::askAgain(const std::string& orderID) {
    const auto found = rounds_.find(orderID);
    if (found == rounds_.end() || found->second.asking || found->second.waitTask != 0 ||
        found->second.awaitingKit) {
        return;
    }
    found->second.tries = 0;
    ask(orderID);
}

void PaidOrders::awaitKit(const std::string& payer, const std::string& orderID) {
    if (payer.empty() || orderID.empty()) return;
    const auto [found, made] = rounds_.try_emplace(orderID);
    if (!made) return;
    found->second.payer = payer;
    found->second.awaitingKit = true;
}

void PaidOrders::kitDeclined(const std::string& orderID) {
    const auto found = rounds_.find(orderID);
    if (found == rounds_.end() || !found->second.awaitingKit) return;
    const std::string payer = found->second.payer;
    rounds_.erase(found);
    store_.removeIf(payer, [&](const sys::Value& entry) {
        const Order order = orderOf(entry);
        return order.orderID == orderID && !order.confirmed && !order.sent;
    });
}

void PaidOrders::stopAwaitingKit(const std::string& orderID) {
    const auto found = rounds_.find(orderID);
    if (found != rounds_.end() && found->second.awaitingKit) rounds_.erase(found);
}

void PaidOrders::confirmKept() {
    const std::string payer = UserCenter::currentUserID();
    for (const Order& order : ordersOf(payer)) {
        if (order.confirmed) continue;
        const auto [found, made] = rounds_.try_emplace(order.orderID);
        found->second.payer = payer;
        if (made) {
            ask(order.orderID);
        } else {
            askAgain(order.orderID);
        }
    }
}

void PaidOrders::ask(const std::string& orderID) {
    Round& round = rounds_.at(orderID);
    // Only under his own token: another man's would be answered for another account.
    if (round.payer != UserCenter::currentUserID()) return tell(orderID, Status::Waiting);
    round.asking = true;
    ++round.tries;
    tell(orderID, Status::Confirming);
    HttpRequestEngine::sharedInstance().makeLastingRequestFromUrl(
        LastingRequest::OrderConfirmation, kOrderStatusPath, HttpRequestEngine::kGet,
        sys::Value::dictionary({{kOrderKey, orderID}}),
        [this, orderID](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            answered(orderID, namesOrderPaid(reply, orderID));
        },
        [this, orderID](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            sys::Log::write("red packet " + orderID + ": not confirmed (" + error.domain + ")");
            failed(orderID);
        });
}

void PaidOrders::answered(const std::string& orderID, bool paid) {
    const auto found = rounds_.find(orderID);
    if (found == rounds_.end()) return;
    Round& round = found->second;
    round.asking = false;
    if (!paid) {
        if (++round.unpaidAnswers < kMaxUnpaidAnswers) return askLater(orderID);
        sys::Log::write("red packet " + orderID + ": the service names it unpaid; dropped");
        forget(round.payer, orderID);
        return finish(orderID, Status::Unpaid);
    }
    const std::string payer = round.payer;
    Order confirmed;
    update(payer, orderID, [&](Order& order) {
        order.confirmed = true;
        confirmed = order;
    });
    const bool watched = !round.watchers.empty();
    finish(orderID, Status::Paid);
    if (!watched && keptConfirmed_) keptConfirmed_(payer, confirmed);
}

void PaidOrders::failed(const std::string& orderID) {
    const auto found = rounds_.find(orderID);
    if (found == rounds_.end()) return;
    found->second.asking = false;
    askLater(orderID);
}

void PaidOrders::askLater(const std::string& orderID) {
    Round& round = rounds_.at(orderID);
    if (round.tries >= kMaxTriesPerRound) {
        // Kept: asked again at his next sign-in, the next foreground or a tap on pay.
        return tell(orderID, Status::Waiting);
    }
    const double delay = std::min(kMaxDelay, kFirstDelay * std::pow(2.0, round.tries - 1));
    round.waitTask = sys::RunLoop::main().postAfter(delay, [this, orderID] {
        const auto found = rounds_.find(orderID);
        if (found == rounds_.end()) return;
        found->second.waitTask = 0;
        ask(orderID);
    });
}

void PaidOrders::tell(const std::string& orderID, Status status) {
    // A watcher may start or end confirmations: it hears from a copy.
    const auto watchers = rounds_.at(orderID).watchers;
    for (const Watcher& watcher : watchers) watcher(status);
}

void PaidOrders::finish(const std::string& orderID, Status status) {
    const auto watchers = std::move(rounds_.at(orderID).watchers);
    rounds_.erase(orderID);
    for (const Watcher& watcher : watchers) watcher(status);
}

std::vector<PaidOrders::Order> PaidOrders::ordersOf(const std::string& payer) const {
    std::vector<Order> list;
    if (payer.empty()) return list;
    auto& defaults = sys::UserDefaults::standard();
    // The list the device kept before lists were kept per payer: its orders were confirmed and
    // sent, and go to the payer signed in now.
    const sys::Value old = defaults.objectForKey(kKeptKey);
    if (old.isArray()) {
        defaults.removeObjectForKey(kKeptKey);
        for (const sys::Value& id : *old.asArray()) {
            if (id.isString() && !id.asString().empty()) {
                store_.add(payer, entryOf({id.asString(), "", "", true, "", true}));
            }
        }
    }
    const sys::Value entries = store_.entriesOf(payer);
    for (const sys::Value& entry : *entries.asArray()) {
        Order order = orderOf(entry);
        if (!order.orderID.empty()) list.push_back(std::move(order));
    }
    return list;
}

void PaidOrders::update(const std::string& payer, const std::string& orderID,
                        const std::function<void(Order&)>& change) {
    if (payer.empty()) {
        sys::Log::write("red packet " + orderID + ": nobody signed in, not kept");
        return;
    }
    std::vector<Order> list = ordersOf(payer);
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const Order& order) { return order.orderID == orderID; });
    if (found == list.end()) found = list.insert(list.end(), Order{orderID, "", "", false, ""});
    change(*found);
    sys::Value entries = sys::Value::array();
    for (const Order& order : list) entries.asArray()->push_back(entryOf(order));
    store_.save(payer, entries);
}

void PaidOrders::forget(const std::string& payer, const std::string& orderID) {
    store_.removeIf(
        payer, [&](const sys::Value& entry) { return entry[kOrderKey].asString() == orderID; });
}

void PaidOrders::keepTrade(const std::string& buyer, const sys::Value& trade) {
    if (buyer.empty()) {
        sys::Log::write("trade " + trade["tb_oid"].asString() +
                        ": paid while signed out, nobody to report it for");
        return;
    }
    trades_.add(buyer, trade);
}

void PaidOrders::reportKeptTrades(const TradeReport& report) {
    const std::string buyer = UserCenter::currentUserID();
    const sys::Value kept = trades_.entriesOf(buyer);
    for (const sys::Value& entry : *kept.asArray()) {
        if (!entry.isDictionary()) continue;
        const bool firstTry = !entry["tried"].asBool();
        sys::Value tried = entry.deepCopy(true);
        tried.asDictionary()->set("tried", true);
        const std::string key = sameTradeKey(tried);
        if (!tradesReporting_.insert(key).second) continue;
        if (firstTry) {
            trades_.removeIf(buyer, [&](const sys::Value& trade) { return trade == entry; });
            trades_.add(buyer, tried);
        }
        report(tried, firstTry, [this, buyer, key, tried](bool reported) {
            tradesReporting_.erase(key);
            if (!reported) return;
            trades_.removeIf(buyer, [&](const sys::Value& trade) { return trade == tried; });
        });
    }
}

void PaidOrders::resetForTesting() {
    tradesReporting_.clear();
    for (const auto& [orderID, round] : rounds_) {
        if (round.waitTask != 0) sys::RunLoop::main().cancel(round.waitTask);
    }
    rounds_.clear();
    sys::NotificationCenter::defaultCenter().removeObserver(this);
}
