#include "rewards/PaidOrders.h"

#include <algorithm>
#include <cmath>

#include "account/SessionSteps.h"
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
constexpr const char* kKitPaidKey = "kit_paid";
// Marks a kept trade whose report went out once (its buyer was told then).
constexpr const char* kTriedKey = "tried";
// The list of the trades bought while nobody was signed in (no user id looks like it).
constexpr const char* kSignedOutBuyer = "signed-out";
// The longest doubling of kFirstDelay that still matters below kMaxDelay.
constexpr int kMaxDoublings = 16;

sys::Value entryOf(const PaidOrders::Order& order) {
    return sys::Value::dictionary({{kOrderKey, order.orderID},
                                   {kChatterKey, order.chatter},
                                   {kMessageKey, order.messageID},
                                   {kSentKey, order.sent},
                                   {kContentKey, order.content},
                                   {kUnconfirmedKey, !order.confirmed},
                                   {kKitPaidKey, order.kitPaid}});
}

PaidOrders::Order orderOf(const sys::Value& entry) {
    return {entry[kOrderKey].asString(),   entry[kChatterKey].asString(),
            entry[kMessageKey].asString(), entry[kSentKey].asBool(),
            entry[kContentKey].asString(), !entry[kUnconfirmedKey].asBool(),
            entry[kKitPaidKey].asBool()};
}

// The same text for the same trade, whatever order its stored keys come back in and whether
// its report went out before.
std::string sameTradeKey(const sys::Value& trade) {
    if (!trade.isDictionary()) return {};
    auto keys = trade.asDictionary()->keys();
    std::sort(keys.begin(), keys.end());
    std::string text;
    for (const std::string& key : keys) {
        if (key != kTriedKey) text += key + "=" + sys::Json::encode(trade[key]) + ";";
    }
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
    if (!round.asking) ask(orderID);
}

void PaidOrders::kitPaid(const std::string& payer, const std::string& orderID) {
    if (payer.empty() || orderID.empty()) return;
    const auto kept = ordersOf(payer);
    const bool known = std::any_of(kept.begin(), kept.end(),
                                   [&](const Order& order) { return order.orderID == orderID; });
    update(payer, orderID, [known](Order& order) {
        order.kitPaid = true;
        if (!known) order.confirmed = false;
    });
}

bool PaidOrders::isKitPaid(const std::string& payer, const std::string& orderID) {
    const auto kept = ordersOf(payer);
    return std::any_of(kept.begin(), kept.end(), [&](const Order& order) {
        return order.orderID == orderID && order.kitPaid;
    });
}

void PaidOrders::askAgain(const std::string& orderID) {
    const auto found = rounds_.find(orderID);
    if (found == rounds_.end() || found->second.asking || found->second.awaitingKit) return;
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
    if (round.waitTask != 0) {
        sys::RunLoop::main().cancel(round.waitTask);
        round.waitTask = 0;
    }
    // Only under his own token: another man's would be answered for another account.
    if (round.payer != UserCenter::currentUserID()) return tell(orderID, Status::Waiting);
    const std::uint64_t question = ++serial_;
    round.question = question;
    round.asking = true;
    ++round.tries;
    tell(orderID, Status::Confirming);
    HttpRequestEngine::sharedInstance().makeLastingRequestFromUrl(
        LastingRequest::OrderConfirmation, kOrderStatusPath, HttpRequestEngine::kGet,
        sys::Value::dictionary({{kOrderKey, orderID}}),
        [this, orderID, question](const std::shared_ptr<RequestOperation>&,
                                  const sys::Value& reply) {
            answered(orderID, question, namesOrderPaid(reply, orderID));
        },
        [this, orderID, question](const std::shared_ptr<RequestOperation>&,
                                  const sys::Error& error) {
            sys::Log::write("red packet " + orderID + ": not confirmed (" + error.domain + ")");
            failed(orderID, question);
        },
        [this, orderID, question] {
            const auto found = rounds_.find(orderID);
            if (found != rounds_.end() && found->second.question == question) {
                found->second.asking = false;
            }
        });
}

void PaidOrders::answered(const std::string& orderID, std::uint64_t question, bool paid) {
    const auto found = rounds_.find(orderID);
    if (found == rounds_.end()) return;
    Round& round = found->second;
    // Paid is paid, whichever question it answers; any other word is only the latest's.
    if (!paid && round.question != question) return;
    round.asking = false;
    if (!paid) {
        if (isKitPaid(round.payer, orderID)) return askLater(orderID);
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

void PaidOrders::failed(const std::string& orderID, std::uint64_t question) {
    const auto found = rounds_.find(orderID);
    if (found == rounds_.end() || found->second.question != question) return;
    found->second.asking = false;
    askLater(orderID);
}

void PaidOrders::askLater(const std::string& orderID) {
    Round& round = rounds_.at(orderID);
    // An order a kit said it paid is asked for as long as the app runs; any other waits, after
    // its round, for his next sign-in, foreground or IM login, or a tap on pay.
    if (round.tries >= kMaxTriesPerRound && !isKitPaid(round.payer, orderID)) {
        return tell(orderID, Status::Waiting);
    }
    const int doublings = std::clamp(round.tries - 1, 0, kMaxDoublings);
    const double delay = std::min(kMaxDelay, kFirstDelay * std::pow(2.0, doublings));
    round.waitTask = postAfterLasting(LastingStep::KeptOrderAskedAgain, delay, [this, orderID] {
        const auto found = rounds_.find(orderID);
        if (found == rounds_.end()) return;
        found->second.waitTask = 0;
        ask(orderID);
    });
    tell(orderID, Status::Waiting);
}

void PaidOrders::tell(const std::string& orderID, Status status) {
    // A watcher may start or end confirmations: it hears from a copy.
    const auto watchers = rounds_.at(orderID).watchers;
    for (const Watcher& watcher : watchers) watcher(status);
}

void PaidOrders::finish(const std::string& orderID, Status status) {
    Round& round = rounds_.at(orderID);
    if (round.waitTask != 0) sys::RunLoop::main().cancel(round.waitTask);
    const auto watchers = std::move(round.watchers);
    rounds_.erase(orderID);
    for (const Watcher& watcher : watchers) watcher(status);
}

std::vector<PaidOrders::Order> PaidOrders::ordersOf(const std::string& payer) {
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

std::string PaidOrders::tradeOwner(const std::string& buyer) {
    return buyer.empty() ? std::string(kSignedOutBuyer) : buyer;
}

void PaidOrders::keepTrade(const std::string& buyer, const sys::Value& trade,
                           std::function<void()> taken) {
    if (!trade.isDictionary()) return;
    const std::string owner = tradeOwner(buyer);
    const std::string key = sameTradeKey(trade);
    const sys::Value kept = trades_.entriesOf(owner);
    const bool keptAlready =
        std::any_of(kept.asArray()->begin(), kept.asArray()->end(),
                    [&](const sys::Value& entry) { return sameTradeKey(entry) == key; });
    if (!keptAlready) trades_.add(owner, trade);
    if (taken) tradesTaken_[key].push_back(std::move(taken));
}

void PaidOrders::reportKeptTrades(const TradeReport& report) {
    const std::string owner = tradeOwner(UserCenter::currentUserID());
    const sys::Value kept = trades_.entriesOf(owner);
    for (const sys::Value& entry : *kept.asArray()) {
        if (!entry.isDictionary()) continue;
        const std::string key = sameTradeKey(entry);
        // On its way until its request ends: a report no block heard (an expired login's)
        // goes out again with the next session.
        if (tradesReporting_.contains(key)) continue;
        const std::uint64_t serial = ++serial_;
        tradesReporting_.insert_or_assign(key, serial);
        const bool firstTry = !entry[kTriedKey].asBool();
        sys::Value tried = entry.deepCopy(true);
        tried.asDictionary()->set(kTriedKey, true);
        if (firstTry) {
            trades_.removeIf(owner, [&](const sys::Value& trade) { return trade == entry; });
            trades_.add(owner, tried);
        }
        const auto done = [this, owner, key](bool reported) {
            if (!reported) return;
            trades_.removeIf(owner,
                             [&](const sys::Value& trade) { return sameTradeKey(trade) == key; });
            const auto waiting = tradesTaken_.extract(key);
            if (waiting.empty()) return;
            for (const auto& taken : waiting.mapped()) taken();
        };
        // A late ending never clears the mark of a newer report of the same trade.
        const auto ended = [this, key, serial] {
            const auto mine = tradesReporting_.find(key);
            if (mine != tradesReporting_.end() && mine->second == serial) {
                tradesReporting_.erase(mine);
            }
        };
        report(tried, firstTry, done, ended);
    }
}

void PaidOrders::resetForTesting() {
    tradesReporting_.clear();
    tradesTaken_.clear();
    for (const auto& [orderID, round] : rounds_) {
        if (round.waitTask != 0) sys::RunLoop::main().cancel(round.waitTask);
    }
    rounds_.clear();
    sys::NotificationCenter::defaultCenter().removeObserver(this);
}
