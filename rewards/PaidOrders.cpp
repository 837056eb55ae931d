/*
 * Keeps red packet orders on the device for the user who pays and follows them until the service
 * says whether they are paid. An order is stored first and then followed by a round in rounds_,
 * whose state decides the next step; ask and carryOut perform it, and replies come back with the
 * serial of their question. A balance payment has no order yet, so it is kept under a key made
 * from its nonce and moves to its real order ID once the service names one. Login and return to
 * the foreground restart the questions. Bought trades are kept and reported in a similar way.
 */
#include "rewards/PaidOrders.h"

#include <algorithm>

#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"
#include "rewards/QYPayManager.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"

namespace {

// These names are written to the device with the kept orders, so renaming one cuts off what is
// already stored. "order_id" is also the parameter of the status request, a field of the balance
// reply and a field in a message's extension.
constexpr const char* kOrderKey = "order_id";
constexpr const char* kChatterKey = "chatter";
constexpr const char* kMessageKey = "message_id";
constexpr const char* kSentKey = "sent";
constexpr const char* kContentKey = "content";
constexpr const char* kUnconfirmedKey = "unconfirmed";
constexpr const char* kKitPaidKey = "kit_paid";
constexpr const char* kKitRefKey = "kit_ref";
constexpr const char* kPaymentKey = "payment";
// Marks a kept trade whose report went out once (its buyer was told then).
constexpr const char* kTriedKey = "tried";
// The list of the trades bought while nobody was signed in (no user id looks like it).
constexpr const char* kSignedOutBuyer = "signed-out";

// The confirmed flag is stored inverted, as "unconfirmed", and orderOf turns it back; the two
// functions must change together.
sys::Value entryOf(const PaidOrders::Order& order) {
    sys::Value entry = sys::Value::dictionary({{kOrderKey, order.orderID},
                                               {kChatterKey, order.chatter},
                                               {kMessageKey, order.messageID},
                                               {kSentKey, order.sent},
                                               {kContentKey, order.content},
                                               {kUnconfirmedKey, !order.confirmed},
                                               {kKitPaidKey, order.kitPaid},
                                               {kKitRefKey, order.kitRef},
                                               {PaidOrders::kNonceKey, order.nonce},
                                               {kPaymentKey, order.payment}});
    // The hand-over record writes its own keys into the same dictionary, which is why orderOf
    // passes the whole entry to HandOver::read.
    order.handedOver.write(*entry.asDictionary());
    return entry;
}

// The braces fill Order by position, so these values must follow the order of its fields: the
// hand-over comes after kitRef and before nonce.
PaidOrders::Order orderOf(const sys::Value& entry) {
    return {entry[kOrderKey].asString(),   entry[kChatterKey].asString(),
            entry[kMessageKey].asString(), entry[kSentKey].asBool(),
            entry[kContentKey].asString(), !entry[kUnconfirmedKey].asBool(),
            entry[kKitPaidKey].asBool(),   entry[kKitRefKey].asString(),
            HandOver::read(entry),         entry[PaidOrders::kNonceKey].asString(),
            entry[kPaymentKey].asString()};
}

// Takes all readings from the main run loop's clock at one moment. The pair of time since boot and
// calendar date is what a hand-over is stamped and judged with; the monotonic reading goes along
// for the round's state.
KeptOrderRound::Clocks clocksNow() {
    const sys::Clock& clock = sys::RunLoop::main().clock();
    return {.handOver = {clock.sinceBoot(), clock.date().secondsSince1970},
            .monotonic = clock.now()};
}

// A kept red packet's message names its order in its extension: the balance payment's order
// replaces the key it was kept under.
std::string withOrderID(const std::string& content, const std::string& orderID) {
    auto decoded = sys::Json::decode(content);
    // Content that does not decode, or has no "ext" dictionary, is returned as it came, so a paid
    // order keeps its message even when the ID cannot be written into it.
    if (!decoded || !(*decoded)["ext"].isDictionary()) return content;
    sys::Value message = decoded->deepCopy(true);
    sys::Value ext = message["ext"].deepCopy(true);
    ext.asDictionary()->set(kOrderKey, orderID);
    message.asDictionary()->set("ext", ext);
    return sys::Json::encode(message);
}

// The same text for the same trade, whatever order its stored keys come back in and whether
// its report went out before.
std::string sameTradeKey(const sys::Value& trade) {
    // Sorting the keys and leaving out the tried mark gives one text per trade: {b: 2, a: 1,
    // tried: true} and {a: 1, b: 2} both become "a=1;b=2;". Anything but a dictionary gives an
    // empty text.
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

// The instance is never destroyed, so callbacks that hold its pointer stay valid until the process
// ends. The second static registers the test reset once, on the first call; the comma expression
// only gives it a value to hold.
PaidOrders& PaidOrders::shared() {
    static sys::NoDestructor<PaidOrders> orders;
    [[maybe_unused]] static const bool registered =
        (sys::TestReset::add([] { orders->resetForTesting(); }), true);
    return *orders;
}

std::string PaidOrders::freshId() {
    return sys::Random::unguessableHex(16);
}

// Both halves must hold: the reply has to name the very order asked about, and its status must be
// one of the three listed. A reply for RP2 to a question about RP1 counts as not paid, and so does
// a status of "3" or none at all.
bool PaidOrders::namesOrderPaid(const sys::Value& reply, const std::string& orderID) {
    const auto data = TNDataWrapper::dataWrapperWithObject(reply["data"]);
    const std::string status = data.getStringForKey("status");
    return data.getStringForKey("order_id") == orderID &&
           (status == "0" || status == "1" || status == "2");
}

void PaidOrders::startObserving() {
    auto& center = sys::NotificationCenter::defaultCenter();
    // Removing the old registration first lets this be called again without one login setting off
    // two rounds of questions.
    center.removeObserver(this);
    const auto askKept = [this](const sys::Notification&) { confirmKept(); };
    center.addObserver(this, UserCenterLoginNotification, askKept);
    center.addObserver(this, sys::kApplicationWillEnterForegroundNotification, askKept);
}

// Starts or joins the confirmation of an order. One that is already confirmed and has no round
// running is answered Paid on the spot, without a request; otherwise the watcher is added to the
// order's round and hears each status from there on.
void PaidOrders::confirm(const std::string& payer, const std::string& orderID, Watcher watcher,
                         std::optional<Session> heardUnder) {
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
    // Stored as unconfirmed before the question goes out, so that if the app ends meanwhile,
    // confirmKept finds the order at the next login or return to the foreground.
    update(payer, orderID, [](Order& order) { order.confirmed = false; });
    Round& round = rounds_[orderID];
    round.payer = payer;
    if (watcher) round.watchers.push_back({std::move(watcher), std::move(heardUnder)});
    // The state decides whether a question is due now; a second caller may just have joined as a
    // watcher of one already running.
    if (round.state.confirm()) ask(orderID);
}

// Only records what the payment kit said and asks nothing. An order seen here for the first time
// is marked unconfirmed, because the kit's word does not replace the service's; a known order
// keeps the flag it has, so a confirmed one is not reopened.
void PaidOrders::kitPaid(const std::string& payer, const std::string& orderID) {
    if (payer.empty() || orderID.empty()) return;
    const bool known = keptOrder(payer, orderID).has_value();
    update(payer, orderID, [known](Order& order) {
        order.kitPaid = true;
        if (!known) order.confirmed = false;
    });
}

std::optional<PaidOrders::Order> PaidOrders::keptOrder(const std::string& payer,
                                                       const std::string& orderID) {
    for (Order& order : ordersOf(payer)) {
        if (order.orderID == orderID) return std::move(order);
    }
    return std::nullopt;
}

void PaidOrders::askAgain(const std::string& orderID) {
    const auto found = rounds_.find(orderID);
    if (found != rounds_.end() && found->second.state.askAgain()) ask(orderID);
}

// Stores the order before the payment kit takes over, together with the reference under which
// kitAnswered will look for it.
void PaidOrders::awaitKit(const std::string& payer, const std::string& orderID,
                          const std::string& kitRef) {
    if (payer.empty() || orderID.empty()) return;
    const bool known = keptOrder(payer, orderID).has_value();
    update(payer, orderID, [&](Order& order) {
        if (!known) order.confirmed = false;
        order.kitRef = kitRef;
        // Stamped once: handing the same order to the kit again keeps the first time, so its age
        // is counted from the first attempt.
        if (!order.handedOver.known()) order.handedOver = HandOver::at(clocksNow().handOver);
    });
    // An existing round is left alone with its state and watchers; only a new one starts out
    // waiting for the kit.
    const auto [found, made] = rounds_.try_emplace(orderID);
    if (!made) return;
    found->second.payer = payer;
    found->second.state = KeptOrderRound::forKit();
}

// Works with or without a round. If there is none, for instance after a restart, the payer is
// taken to be the user signed in now and a fresh state judges the case.
void PaidOrders::kitDeclined(const std::string& orderID) {
    const auto found = rounds_.find(orderID);
    const bool followed = found != rounds_.end();
    const std::string payer = followed ? found->second.payer : UserCenter::currentUserID();
    const auto kept = keptOrder(payer, orderID);
    // An order counts as unpaid here only while it is kept, not confirmed and not sent; the state
    // gets this to decide whether the kit's refusal may drop it.
    const bool keptUnpaid = kept && !kept->confirmed && !kept->sent;
    const auto step = (followed ? found->second.state : KeptOrderRound{}).kitDeclined(keptUnpaid);
    if (step.act == KeptOrderRound::Act::Drop) return drop(payer, orderID, step.why);
    // Ending the round this way tells no watcher and leaves the stored order in place, unlike
    // drop, which removes both.
    if (followed && step.act == KeptOrderRound::Act::EndRound) rounds_.erase(found);
}

void PaidOrders::stopAwaitingKit(const std::string& orderID) {
    const auto found = rounds_.find(orderID);
    if (found == rounds_.end()) return;
    if (found->second.state.kitStopped().act == KeptOrderRound::Act::EndRound) {
        rounds_.erase(found);
    }
}

// Finds the signed-in user's first unconfirmed order with this kit reference. A refusal goes to
// kitDeclined; every other answer, Paid included, leads to a question to the service, and Paid is
// noted on the order first. The loop runs over a copy of the list, so these calls may rewrite the
// store.
void PaidOrders::kitAnswered(const std::string& kitRef, KitAnswer answer) {
    if (kitRef.empty()) return;
    const std::string payer = UserCenter::currentUserID();
    for (const Order& order : ordersOf(payer)) {
        if (order.kitRef != kitRef || order.confirmed) continue;
        if (answer == KitAnswer::NotPaid) return kitDeclined(order.orderID);
        if (answer == KitAnswer::Paid) kitPaid(payer, order.orderID);
        // The wait for the kit has to end before confirm is called, so that confirm does not meet
        // a round still waiting for it.
        stopAwaitingKit(order.orderID);
        return confirm(payer, order.orderID);
    }
    sys::Log::write("a payment kit answered for " + kitRef + ": no such order kept for " +
                    (payer.empty() ? std::string("anyone signed in") : payer));
}

// Keeps a balance payment that is being sent, before any order exists for it. Its entry sits under
// the key made from the nonce, and the full parameters are stored as JSON so that resendBalance
// can repeat the same request later, even after a restart.
void PaidOrders::handBalance(const std::string& payer, const sys::Value& params) {
    const std::string nonce = params["nonce"].asString();
    if (payer.empty() || nonce.empty()) return;
    const std::string key = balanceKey(nonce);
    update(payer, key, [&](Order& order) {
        order.confirmed = false;
        order.nonce = nonce;
        order.payment = sys::Json::encode(params);
        if (!order.handedOver.known()) order.handedOver = HandOver::at(clocksNow().handOver);
    });
    Round& round = rounds_[key];
    round.payer = payer;
    // A pending wait from an earlier try would ask about the payment while this request is still
    // out.
    cancelWait(round);
    round.state.balanceSent(++serial_);
}

// A payment that is not kept may go at once; for a kept one the time of its first hand-over
// decides whether the same nonce may still be sent.
bool PaidOrders::mayPayBalance(const std::string& payer, const std::string& nonce) {
    const auto kept = keptOrder(payer, balanceKey(nonce));
    return !kept || kept->handedOver.mayResend(clocksNow().handOver);
}

// Settles a balance payment whose outcome the caller knows: the entry goes first, then the round's
// watchers are told, then the notice is posted if the payment was still kept.
bool PaidOrders::settleBalance(const std::string& payer, const std::string& nonce, bool paid) {
    const std::string key = balanceKey(nonce);
    const bool kept = keptOrder(payer, key).has_value();
    forget(payer, key);
    if (rounds_.contains(key)) finish(key, paid ? Status::Paid : Status::Unpaid);
    if (kept) balanceSettled(payer, key, paid, {});
    // False means balancePaid had already settled this payment through a resent request, so the
    // caller's answer is the second one. The mark is used up by this: asking again for the same
    // nonce gives true.
    return balancesPaidElsewhere_.erase(key) == 0;
}

void PaidOrders::balanceUnanswered(const std::string& nonce) {
    const auto found = rounds_.find(balanceKey(nonce));
    if (found == rounds_.end()) return;
    carryOut(found->first, found->second.state.balanceUnanswered(clocksNow()));
}

void PaidOrders::balanceRequestEnded(const std::string& nonce) {
    const auto found = rounds_.find(balanceKey(nonce));
    if (found != rounds_.end()) found->second.state.balanceRequestEnded();
}

// A nonce on a kept order means that its balance payment is still open; balancePaid clears it when
// the order becomes a paid one.
bool PaidOrders::hasUnsettledBalance(const std::string& payer) {
    const auto kept = ordersOf(payer);
    return std::any_of(kept.begin(), kept.end(),
                       [](const Order& order) { return !order.nonce.empty(); });
}

bool PaidOrders::keepsBalance(const std::string& payer, const std::string& nonce) {
    const auto kept = keptOrder(payer, balanceKey(nonce));
    return kept && !kept->nonce.empty();
}

// Takes up the signed-in user's unconfirmed orders again. With nobody signed in the list is empty
// and nothing happens.
void PaidOrders::confirmKept() {
    const std::string payer = UserCenter::currentUserID();
    for (const Order& order : ordersOf(payer)) {
        if (order.confirmed) continue;
        const auto [found, made] = rounds_.try_emplace(order.orderID);
        found->second.payer = payer;
        if (made) {
            // A new round has nothing under way and asks at once; for one that already exists its
            // state decides, so a request still running need not be doubled.
            ask(order.orderID);
        } else {
            askAgain(order.orderID);
        }
    }
}

bool PaidOrders::Round::aWatcherSends() const {
    return std::any_of(watchers.begin(), watchers.end(),
                       [](const Watching& watching) { return watching.sends(); });
}

// Puts the next question for an order. The round must exist, since at throws otherwise. The state
// chooses between asking the service, resending the balance payment and the steps that carryOut
// handles.
void PaidOrders::ask(const std::string& orderID) {
    Round& round = rounds_.at(orderID);
    // The question goes now, so a wait still pending for it must not fire a second one later.
    cancelWait(round);
    const bool payerSignedIn = round.payer == UserCenter::currentUserID();
    // The store is read only while the payer is signed in. The state also gets payerSignedIn, so
    // it can tell an order that is gone from one whose payer is away.
    const auto order = payerSignedIn ? keptOrder(round.payer, orderID) : std::nullopt;
    std::optional<KeptOrderRound::Kept> kept;
    if (order) kept = {.handedOver = order->handedOver, .balance = !order->nonce.empty()};
    // The serial is new for each question and goes into its callbacks, which lets the state tell a
    // late reply to an older question from the current one.
    const auto step = round.state.ask(kept, payerSignedIn, clocksNow(), ++serial_);
    if (step.recounted) {
        // The state may hand back a corrected hand-over record; it is stored before anything is
        // sent, so later decisions start from it, after a restart too.
        update(round.payer, orderID, [&](Order& stored) { stored.handedOver = *step.recounted; });
    }
    using Act = KeptOrderRound::Act;
    if (step.act == Act::AskService) return askService(orderID, step.question);
    if (step.act == Act::ResendBalance || step.act == Act::AskBalance) {
        // Reading order here relies on the state choosing a balance step only when it was given a
        // kept order.
        return resendBalance(orderID, step.question, order->payment,
                             step.act == Act::AskBalance ? Sent::ByNonceAlone : Sent::Again);
    }
    carryOut(orderID, step);
}

// The callbacks hold the order ID and the serial, not the round, because the round may have ended
// by the time they run. A failed request is passed on as lost, not as unpaid.
void PaidOrders::askService(const std::string& orderID, std::uint64_t question) {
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
        [this, orderID, question] { requestEnded(orderID, question); });
}

void PaidOrders::resendBalance(const std::string& key, std::uint64_t question,
                               const std::string& payment, Sent sent) {
    auto params = sys::Json::decode(payment);
    if (!params || !params->isDictionary()) {
        // Without readable parameters the payment can be neither repeated nor asked about, so it
        // ends here.
        return drop(rounds_.at(key).payer, key, "its balance payment was kept unreadable");
    }
    tell(key, Status::Confirming);
    // The same nonce: the service answers with the payment's first reply, or, sent as a
    // payment, makes it now when the first never reached it.
    if (sent == Sent::ByNonceAlone) {
        // With this key the request only asks for the reply already given to the nonce.
        // Sent::Again leaves it out and so may make the payment.
        params = params->deepCopy(true);
        params->asDictionary()->set(kReplayOnlyKey, "1");
    }
    HttpRequestEngine::sharedInstance().makeLastingRequestFromUrl(
        LastingRequest::BalancePayment, kPayListsPath, HttpRequestEngine::kGet, *params,
        [this, key, question](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            balancePaid(
                key, question,
                TNDataWrapper::dataWrapperWithObject(reply["data"]).getStringForKey(kOrderKey));
        },
        [this, key, question, sent](const std::shared_ptr<RequestOperation>&,
                                    const sys::Error& error) {
            balanceFailed(key, question, error, sent);
        },
        [this, key, question] { requestEnded(key, question); });
}

// Handles the reply to a resent balance payment. An empty order ID means the service took the
// payment but named no order.
void PaidOrders::balancePaid(const std::string& key, std::uint64_t question,
                             const std::string& orderID) {
    const auto found = rounds_.find(key);
    if (found == rounds_.end()) return;
    using Reply = KeptOrderRound::BalanceReply;
    const auto step = found->second.state.balanceAnswered(
        question, orderID.empty() ? Reply::NamedNoOrder : Reply::NamedOrder,
        found->second.aWatcherSends(), clocksNow());
    if (step.act == KeptOrderRound::Act::Drop) {
        // Paid, but with no order its red packet cannot be sent: the screen says so, as it does
        // for its own answer.
        return drop(found->second.payer, key, step.why, QYPayManager::kBadOrderMessage);
    }
    if (step.act != KeptOrderRound::Act::Paid && step.act != KeptOrderRound::Act::PaidKept) {
        return carryOut(key, step);
    }
    // Copied because confirmedPaid ends the round this string lives in.
    const std::string payer = found->second.payer;
    const auto kept = keptOrder(payer, key);
    // The entry was removed while the request was out, so there is no red packet left to send and
    // the watchers hear Unpaid.
    if (!kept) return finish(key, Status::Unpaid);
    // The entry moves from its nonce key to its order ID: kept under the key for n1 and answered
    // with RP1, it is stored as RP1, its message names RP1, and the cleared nonce and payment stop
    // it from counting as an open balance.
    Order paid = *kept;
    paid.orderID = orderID;
    paid.content = withOrderID(kept->content, orderID);
    paid.confirmed = true;
    paid.nonce.clear();
    paid.payment.clear();
    forget(payer, key);
    update(payer, orderID, [&](Order& order) { order = paid; });
    // Set before the watchers run, so a settleBalance for the same nonce from here on learns that
    // the payment was already dealt with.
    balancesPaidElsewhere_.insert(key);
    // Two names are needed: the order is now stored under its order ID, but its round is still
    // listed under the nonce key.
    confirmedPaid(payer, orderID, key, step.act);
    balanceSettled(payer, key, true, {});
}

// Sorts the error into a kind of reply and lets the state choose between dropping the payment and
// asking again. On a drop, the error's text goes both to the log and to the notice that
// balanceSettled posts.
void PaidOrders::balanceFailed(const std::string& key, std::uint64_t question,
                               const sys::Error& error, Sent sent) {
    const auto found = rounds_.find(key);
    if (found == rounds_.end()) return;
    using Reply = KeptOrderRound::BalanceReply;
    Reply reply = KeptOrderRound::balanceRefusal(error.code, error.domain, sent);
    // A nonce the service does not know ends the payment only when its payer is there to be
    // told; meanwhile it is asked again, at his sign-in.
    if (reply == Reply::Unknown && found->second.payer != UserCenter::currentUserID()) {
        reply = Reply::Lost;
    } else if (reply == Reply::Lost && error.code != HttpRequestEngine::kTransportFailureCode) {
        sys::Log::write("red packet " + key + ": the service said nothing of the payment (" +
                        std::to_string(error.code) + " " + error.domain + "); asked again");
    }
    const auto step = found->second.state.balanceAnswered(question, reply, false, clocksNow());
    if (step.act == KeptOrderRound::Act::Drop) {
        return drop(found->second.payer, key, step.why + " (" + error.domain + ")", error.domain);
    }
    carryOut(key, step);
}

// A reply may come after its round has ended and is then ignored; for a live round the state
// checks the serial.
void PaidOrders::answered(const std::string& orderID, std::uint64_t question, bool paid) {
    const auto found = rounds_.find(orderID);
    if (found == rounds_.end()) return;
    Round& round = found->second;
    const auto step = round.state.answered(question, paid, round.aWatcherSends(), clocksNow());
    if (step.act != KeptOrderRound::Act::Paid && step.act != KeptOrderRound::Act::PaidKept) {
        return carryOut(orderID, step);
    }
    const std::string payer = round.payer;
    // Stored before the watchers hear of it, so one that reads the order back finds it confirmed.
    // The payer was copied above because confirmedPaid erases the round.
    update(payer, orderID, [&](Order& order) { order.confirmed = true; });
    confirmedPaid(payer, orderID, orderID, step.act);
}

void PaidOrders::failed(const std::string& orderID, std::uint64_t question) {
    const auto found = rounds_.find(orderID);
    if (found != rounds_.end()) carryOut(orderID, found->second.state.lost(question, clocksNow()));
}

void PaidOrders::requestEnded(const std::string& orderID, std::uint64_t question) {
    const auto found = rounds_.find(orderID);
    if (found != rounds_.end()) found->second.state.requestEnded(question);
}

// Performs a step for a round that must still exist in the cases that look it up. The ID may be
// the map's own key, as balanceUnanswered passes it, so a case that ends the round must copy it
// first or not read it afterwards.
void PaidOrders::carryOut(const std::string& orderID, const KeptOrderRound::Step& step) {
    using Act = KeptOrderRound::Act;
    switch (step.act) {
        case Act::Nothing:
            return;
        case Act::WaitForPayer:
            return tell(orderID, Status::Waiting);
        case Act::AskLater:
            return waitToAsk(orderID, step.delay);
        case Act::Drop:
            return drop(rounds_.at(orderID).payer, orderID, step.why);
        case Act::Unconfirmable:
            return giveUp(orderID, step.why);
        case Act::Gone: {
            // No longer kept (dropped already, or removed): nothing is sent for it again. Copies:
            // the round goes.
            const std::string payer = rounds_.at(orderID).payer;
            const std::string key = orderID;
            finish(key, Status::Unpaid);
            // The key of an empty nonce is the bare prefix, so this picks out the balance
            // payments; for an ordinary order no balance notice is due.
            if (key.starts_with(balanceKey({}))) balanceSettled(payer, key, false, {});
            return;
        }
        case Act::EndRound:
            rounds_.erase(orderID);
            return;
        case Act::AskService:
        case Act::ResendBalance:
        case Act::AskBalance:
        case Act::Paid:
        case Act::PaidKept:
            // Carried out by the event that knows the kept payment or the order paid.
            return;
    }
}

void PaidOrders::waitToAsk(const std::string& orderID, double delay) {
    Round& round = rounds_.at(orderID);
    cancelWait(round);
    // Kept for the man who paid: the wait outlives the session it began in (ask asks only
    // under his own token, and waits for his sign-in otherwise).
    round.waitTask = postAfterLasting(LastingStep::KeptOrderAskedAgain, delay, [this, orderID] {
        const auto found = rounds_.find(orderID);
        if (found == rounds_.end()) return;
        // The task has fired and its number is spent; clearing it first keeps ask from cancelling
        // it.
        found->second.waitTask = 0;
        ask(orderID);
    });
    // Comes last, with the wait already recorded, so a watcher that ends the round from here also
    // cancels the wait.
    tell(orderID, Status::Waiting);
}

// Zero stands for no pending task, and setting it back makes a second call harmless.
void PaidOrders::cancelWait(Round& round) {
    if (round.waitTask == 0) return;
    sys::RunLoop::main().cancel(round.waitTask);
    round.waitTask = 0;
}

// Ends the round with Paid. After PaidKept the order is also handed to keptConfirmed_, if one is
// set; after Paid the watchers alone have been told.
void PaidOrders::confirmedPaid(const std::string& payer, const std::string& orderID,
                               const std::string& roundKey, KeptOrderRound::Act paid) {
    finish(roundKey, Status::Paid);
    if (paid == KeptOrderRound::Act::Paid || !keptConfirmed_) return;
    // Read after the watchers: one of an ended session may have kept its message with it.
    if (const auto confirmed = keptOrder(payer, orderID)) keptConfirmed_(payer, *confirmed);
}

void PaidOrders::drop(std::string payer, std::string orderID, const std::string& why,
                      const std::string& shown) {
    // Copies: the caller's may live in the round this ends.
    sys::Log::write("red packet " + orderID + ": " + why + "; dropped");
    // Read before forget removes it, since its nonce tells whether a balance notice has to follow.
    const auto kept = keptOrder(payer, orderID);
    forget(payer, orderID);
    if (rounds_.contains(orderID)) finish(orderID, Status::Unpaid);
    if (kept && !kept->nonce.empty()) balanceSettled(payer, orderID, false, shown);
}

// Expects a key made by balanceKey, and cuts its prefix off again: the key made from nonce n1 is
// posted as n1. The shown text is empty unless the payment was dropped with something to tell the
// user.
void PaidOrders::balanceSettled(const std::string& payer, const std::string& key, bool paid,
                                const std::string& shown) {
    sys::NotificationCenter::defaultCenter().post(
        kBalanceSettledNotification, nullptr,
        sys::Value::dictionary({{kPayerKey, payer},
                                {kNonceKey, key.substr(balanceKey({}).size())},
                                {kPaidKey, paid},
                                {kShownKey, shown}}));
}

void PaidOrders::giveUp(const std::string& key, const std::string& why) {
    const std::string payer = rounds_.at(key).payer;
    // The price has to be read now, because drop deletes the entry that holds it.
    const auto kept = keptOrder(payer, key);
    const auto payment = kept ? sys::Json::decode(kept->payment) : std::nullopt;
    drop(payer, key, why);
    // Money may have been taken for a red packet that never went: he hears of it rather than
    // losing it without a word.
    GlobalConfig::alert(unconfirmedText(payment ? (*payment)["price"].asString() : ""));
}

// With the price "5.0" the text begins "5.0元的红包"; with none it begins "一个红包".
std::string PaidOrders::unconfirmedText(const std::string& price) {
    return (price.empty() ? std::string("一个") : price + "元的") +
           "红包未能确认是否已支付，没有发出；如余额已扣除，请联系客服";
}

void PaidOrders::tell(const std::string& orderID, Status status) {
    // A watcher may start or end confirmations: it hears from a copy.
    const auto watchers = rounds_.at(orderID).watchers;
    for (const Round::Watching& watching : watchers) watching.watcher(status);
}

// Ends a round with its last status. The round is erased before the watchers are called, so one of
// them can start a new round for the same order without it being wiped out afterwards.
void PaidOrders::finish(const std::string& orderID, Status status) {
    Round& round = rounds_.at(orderID);
    cancelWait(round);
    const auto watchers = std::move(round.watchers);
    rounds_.erase(orderID);
    for (const Round::Watching& watching : watchers) watching.watcher(status);
}

// Reads the payer's kept orders afresh and returns copies; changing them stores nothing, which is
// what update is for.
std::vector<PaidOrders::Order> PaidOrders::ordersOf(const std::string& payer) {
    std::vector<Order> list;
    if (payer.empty()) return list;
    auto& defaults = sys::UserDefaults::standard();
    // The list the device kept before lists were kept per payer: its orders were confirmed and
    // sent, and go to the payer signed in now.
    const sys::Value old = defaults.objectForKey(kKeptKey);
    if (old.isArray()) {
        // Removed before the entries are added, so the old list moves only once, to the first
        // payer it is read for.
        defaults.removeObjectForKey(kKeptKey);
        for (const sys::Value& id : *old.asArray()) {
            if (id.isString() && !id.asString().empty()) {
                PaidOrders::Order sent;
                sent.orderID = id.asString();
                sent.sent = true;
                store_.add(payer, entryOf(sent));
            }
        }
    }
    const sys::Value entries = store_.entriesOf(payer);
    for (const sys::Value& entry : *entries.asArray()) {
        Order order = orderOf(entry);
        // Entries without an order ID are left out here, and so vanish from the store the next
        // time update writes the list back.
        if (!order.orderID.empty()) list.push_back(std::move(order));
    }
    return list;
}

// Reads the whole list, changes one order and writes the whole list again. An unknown ID gets a
// new entry with default fields, which is why callers that need it unconfirmed must say so in
// their change.
void PaidOrders::update(const std::string& payer, const std::string& orderID,
                        const std::function<void(Order&)>& change) {
    if (payer.empty()) {
        sys::Log::write("red packet " + orderID + ": nobody signed in, not kept");
        return;
    }
    std::vector<Order> list = ordersOf(payer);
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const Order& order) { return order.orderID == orderID; });
    if (found == list.end()) {
        Order made;
        made.orderID = orderID;
        // Inserting can move the list's memory, so the iterator is taken anew from insert.
        found = list.insert(list.end(), std::move(made));
    }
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

// Remembers a reported trade as the newest. A key already there moves to the end instead of
// appearing twice, and above the limit the oldest go first: one key too many removes exactly the
// first.
void PaidOrders::rememberReported(const std::string& owner, const std::string& tradeKey) {
    sys::Value reported = reportedTrades_.entriesOf(owner);
    auto& keys = reported.asArray()->items();
    std::erase(keys, sys::Value(tradeKey));
    keys.push_back(sys::Value(tradeKey));
    if (keys.size() > kReportedTradesRemembered) {
        keys.erase(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(
                                                    keys.size() - kReportedTradesRemembered));
    }
    reportedTrades_.save(owner, reported);
}

// Stores a trade for the next report unless it is already kept or was reported before. A trade
// reported before calls taken at once; otherwise taken waits in memory under the trade's key,
// beside others for the same trade, and does not survive a restart.
void PaidOrders::keepTrade(const std::string& buyer, const sys::Value& trade,
                           std::function<void()> taken) {
    if (!trade.isDictionary()) return;
    const std::string owner = tradeOwner(buyer);
    const std::string key = sameTradeKey(trade);
    const sys::Value kept = trades_.entriesOf(owner);
    const bool keptAlready =
        std::any_of(kept.asArray()->begin(), kept.asArray()->end(),
                    [&](const sys::Value& entry) { return sameTradeKey(entry) == key; });
    const sys::Value reported = reportedTrades_.entriesOf(owner);
    const bool reportedAlready = std::find(reported.asArray()->begin(), reported.asArray()->end(),
                                           sys::Value(key)) != reported.asArray()->end();
    if (reportedAlready) {
        sys::Log::write("a trade reported before was named again: not reported twice");
        if (taken) taken();
        return;
    }
    if (!keptAlready) trades_.add(owner, trade);
    if (taken) tradesTaken_[key].push_back(std::move(taken));
}

// Hands the signed-in user's kept trades, or those bought while signed out, to the reporter. A
// trade stays stored until a reply other than NotTaken arrives, so a failed report is repeated by
// a later call.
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
        // Marked before report is called, so the mark is there even if the report ends before that
        // call returns.
        tradesReporting_.insert_or_assign(key, serial);
        const bool firstTry = !entry[kTriedKey].asBool();
        sys::Value tried = entry.deepCopy(true);
        tried.asDictionary()->set(kTriedKey, true);
        // The stored trade is swapped for its marked copy before it goes out, so a repeat after a
        // restart is no longer a first try.
        if (firstTry) {
            trades_.removeIf(owner, [&](const sys::Value& trade) { return trade == entry; });
            trades_.add(owner, tried);
        }
        const auto done = [this, owner, key](TradeReply reply) {
            // Refused for good, it would only be refused again, at every sign-in: it is done
            // with as a report taken is (the reporter says so in the log).
            if (reply == TradeReply::NotTaken) return;
            // Compared by trade key, not by equality: the stored copy now carries the tried mark
            // that entry lacks.
            trades_.removeIf(owner,
                             [&](const sys::Value& trade) { return sameTradeKey(trade) == key; });
            rememberReported(owner, key);
            // The waiting callbacks are taken out of the map before they run, so one that keeps
            // another trade can add to the map meanwhile.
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

// Clears what is held in memory and cancels the waits, which would otherwise fire into the next
// test. Stored orders and trades stay, the serial keeps counting, and startObserving has to be
// called again.
void PaidOrders::resetForTesting() {
    balancesPaidElsewhere_.clear();
    tradesReporting_.clear();
    tradesTaken_.clear();
    for (const auto& [orderID, round] : rounds_) {
        if (round.waitTask != 0) sys::RunLoop::main().cancel(round.waitTask);
    }
    rounds_.clear();
    sys::NotificationCenter::defaultCenter().removeObserver(this);
}
