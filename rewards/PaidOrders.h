#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Value.h"
#include "rewards/PayerStore.h"
#include "shell/HttpRequestEngine.h"

// The red packets paid through a payment kit or the balance, kept for the man who paid until
// the service has confirmed them and the chat has sent and reported them. A kit's "paid" (or
// undecided) answer is never final: the order is written down for its payer at once, then the
// service is asked ("/callback/pay/get_order") under his own token until it names the order
// paid. An order a kit said it paid (or was still processing) is asked with a growing delay
// (kFirstDelay, doubled up to kMaxDelay) for as long as the app runs, and again at his every
// sign-in, foreground and IM login, until the service names it paid: the provider's notice may
// reach the service much later. Only the kit's own "not paid" forgets it. An order no kit
// answered for is asked kMaxTriesPerRound times a round and dropped after kMaxUnpaidAnswers
// unpaid answers. A question counts as on its way until its request ends, however it ends: an
// expired login's, which reaches no block, holds nothing up after the logout.
// A trade the mall was paid for is kept the same way for its buyer (or, bought signed out, for
// the signed-out sessions), until its report has gone out.
class PaidOrders {
public:
    static constexpr const char* kOrderStatusPath = "/callback/pay/get_order";
    // The user defaults key of the kept orders, a dot and the payer's user id; the key alone
    // held one list for the whole device before.
    static constexpr const char* kKeptKey = "AwardSendPendingOrders";
    static constexpr double kFirstDelay = 2.0;
    static constexpr double kMaxDelay = 600.0;
    static constexpr int kMaxTriesPerRound = 6;
    static constexpr int kMaxUnpaidAnswers = 4;
    // The user defaults key of the kept trades, a dot and the buyer's user id.
    static constexpr const char* kKeptTradesKey = "TaokeKeptTrades";

    struct Order {
        std::string orderID;
        // The red packet's message once it was made: its conversation and id.
        std::string chatter;
        std::string messageID;
        // Its message was sent; the report is what is left.
        bool sent = false;
        // The message's text and extension as compact JSON ({"text", "ext"}).
        std::string content;
        // The service named the order paid.
        bool confirmed = true;
        // A payment kit said it paid the order (or was still processing it): kept until the
        // service names it paid, whatever it answers before.
        bool kitPaid = false;
        friend bool operator==(const Order&, const Order&) = default;
    };

    // What a confirmation's watcher hears: being asked, waiting for the next sign-in or
    // foreground (or a tap that asks again), and the service's final word.
    enum class Status { Confirming, Waiting, Paid, Unpaid };
    using Watcher = std::function<void(Status)>;
    // A kept order (one no watcher waits for) that the service has just named paid.
    using KeptConfirmed = std::function<void(const std::string& payer, const Order&)>;
    // Sends a kept trade's report (`firstTry` the first time it goes out), tells `done`
    // whether the service took it, and hands `ended` to the report's request: it counts as on
    // its way until then, also when no block hears its reply.
    using TradeReport =
        std::function<void(const sys::Value& trade, bool firstTry,
                           std::function<void(bool reported)> done, RequestEndBlock ended)>;

    static PaidOrders& shared();

    // 128 random bits as 32 hex digits: an identity nobody can guess or meet twice.
    static std::string freshId();
    // Runs `step` on the main run loop whatever session stands then: a step that keeps money
    // taken for the man who paid (or a trade for its buyer) outlives the session it began in.
    static void postForPayer(std::function<void()> step);

    // Whether the service's answer to kOrderStatusPath names the order paid (its red packet
    // paid, sent or opened).
    static bool namesOrderPaid(const sys::Value& reply, const std::string& orderID);

    // Asks the service from now on to confirm the order `payer` paid; it is kept for him until
    // then. `watcher` hears every change, the last one Paid or Unpaid; an order confirmed
    // already answers Paid at once.
    void confirm(const std::string& payer, const std::string& orderID, Watcher watcher = {});
    // A payment kit said it paid the order `payer` ordered, or is still processing it: from
    // now on it is kept for him until the service names it paid.
    void kitPaid(const std::string& payer, const std::string& orderID);
    // Asks again now for the order when no question for it is on its way (a wait for the next
    // one is cut short), and not while a payment kit has yet to answer for it.
    void askAgain(const std::string& orderID);
    // Asks again for every unconfirmed order of the signed-in payer that is not under way and
    // not waiting for a payment kit.
    void confirmKept();
    // A payment kit is asked to pay the order, kept unconfirmed for `payer`: until the kit
    // answers in this process, only the payment's own path confirms it (confirm), so a
    // foreground or a sign-in on the way cannot send its red packet a second time. After a
    // restart the mark is gone and the kept order is confirmed like any other.
    void awaitKit(const std::string& payer, const std::string& orderID);
    // The kit says the order was not paid: it is forgotten when still unconfirmed and unsent.
    void kitDeclined(const std::string& orderID);
    // The kit answered, but the payment's own path will not confirm the order: it is left to
    // the payer's next sign-in or foreground.
    void stopAwaitingKit(const std::string& orderID);
    // The order was paid and is waiting for the service's word.
    bool isConfirming(const std::string& orderID) const {
        const auto found = rounds_.find(orderID);
        return found != rounds_.end() && !found->second.awaitingKit;
    }

    // Set once, by whoever sends the kept orders' messages; a test reset keeps it.
    void setKeptConfirmed(KeptConfirmed handler) { keptConfirmed_ = std::move(handler); }
    // Asks again at every sign-in and every return to the foreground.
    void startObserving();

    // The kept orders of `payer`, and their changes (an order missing is made). The list the
    // device kept before lists were kept per payer is taken over for him first.
    std::vector<Order> ordersOf(const std::string& payer);
    void update(const std::string& payer, const std::string& orderID,
                const std::function<void(Order&)>& change);
    void forget(const std::string& payer, const std::string& orderID);

    // Keeps the trade (a dictionary) for `buyer` ("" signed out) until its report succeeded;
    // `taken` hears, in this process, when the service took it. The same trade kept again stays
    // one: a trade that must count apart from an equal one carries its own identity.
    void keepTrade(const std::string& buyer, const sys::Value& trade,
                   std::function<void()> taken = {});
    // Reports every trade kept for the session now (its user's, or the signed-out ones) whose
    // report is not on its way; each is dropped once its report succeeded, and kept for the
    // next session of its buyer when it failed or was never answered.
    void reportKeptTrades(const TradeReport& report);
    sys::Value keptTrades(const std::string& buyer) const {
        return trades_.entriesOf(tradeOwner(buyer));
    }

    void resetForTesting();

private:
    friend class sys::NoDestructor<PaidOrders>;
    PaidOrders() = default;

    // One order's confirmation while it is under way.
    struct Round {
        std::string payer;
        int tries = 0;
        int unpaidAnswers = 0;
        // The latest question, and whether it is on its way: until answered, or until its
        // request ended (an expired login's answer reaches no block).
        std::uint64_t question = 0;
        bool asking = false;
        // A payment kit has yet to answer for the order: nobody asks the service.
        bool awaitingKit = false;
        std::uint64_t waitTask = 0;
        std::vector<Watcher> watchers;
    };

    // Whose list holds a trade of `buyer`: his, or the signed-out sessions'.
    static std::string tradeOwner(const std::string& buyer);
    bool isKitPaid(const std::string& payer, const std::string& orderID);
    void ask(const std::string& orderID);
    void answered(const std::string& orderID, std::uint64_t question, bool paid);
    void failed(const std::string& orderID, std::uint64_t question);
    void askLater(const std::string& orderID);
    void tell(const std::string& orderID, Status status);
    void finish(const std::string& orderID, Status status);

    PayerStore store_{kKeptKey};
    PayerStore trades_{kKeptTradesKey};
    // The kept trades whose report is on its way, by sameTradeKey (each with its report's
    // serial), and who waits for them.
    std::map<std::string, std::uint64_t> tradesReporting_;
    std::map<std::string, std::vector<std::function<void()>>> tradesTaken_;
    std::map<std::string, Round> rounds_;
    std::uint64_t serial_ = 0;
    KeptConfirmed keptConfirmed_;
};
