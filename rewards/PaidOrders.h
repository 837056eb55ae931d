#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "account/Session.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Value.h"
#include "rewards/HandOver.h"
#include "rewards/KeptOrderRound.h"
#include "rewards/PayerStore.h"
#include "shell/HttpRequestEngine.h"

// The red packets paid through a payment kit or the balance, kept for the man who paid until
// the service has confirmed them and the chat has sent and reported them. An order is written
// down for its payer the moment it is handed to a kit or the balance, and stays kept until the
// service names it paid (its red packet then goes out once), the kit itself answers not paid
// for that very order (for the balance: the service refuses the payment, or no longer knows its
// nonce, and he is told), or a question asked when kKeptFor has surely passed since the
// hand-over (HandOver: on the boot clock, which no setting of the phone's clock moves) still
// does not hear it paid. Until then the service is asked ("/callback/pay/get_order", under his
// own token; a balance payment is asked by sending it again with its nonce, which gives back the
// same order: as a payment while HandOver::mayResend, else by its nonce alone, which pays
// nothing) with a growing delay (kFirstDelay, doubled up to
// kMaxDelay) for as long as the app runs, and again at his every sign-in, foreground, IM login and
// pay tap: the provider's notice may reach the service much later, and no count of unpaid answers
// ends the wait. A kit's answer is matched by the order it names, also in a process that did not
// start the payment. A question counts as on its way until its request ends, however it ends:
// an expired login's, which reaches no block, holds nothing up after the logout.
// A trade the mall was paid for is kept the same way for its buyer (or, bought signed out, for
// the signed-out sessions), until its report has gone out.
class PaidOrders {
public:
    static constexpr const char* kOrderStatusPath = "/callback/pay/get_order";
    // The user defaults key of the kept orders, a dot and the payer's user id; the key alone
    // held one list for the whole device before.
    static constexpr const char* kKeptKey = "AwardSendPendingOrders";
    static constexpr const char* kPayListsPath = "/callback/pay/pay_lists";
    // A request carrying it ("1") with a nonce asks for the first reply to that nonce and
    // changes nothing: a nonce the service does not know is refused
    // (ServiceRefusal::nonceUnknown).
    static constexpr const char* kReplayOnlyKey = "replay_only";
    // Posted when a kept balance payment leaves its payer's store, settled (paid, or refused by
    // the service) or dropped, with userInfo: kPayerKey, kNonceKey, kPaidKey (its order was
    // paid: its red packet goes or went out) and kShownKey (what a screen that shows the payment
    // tells of its end: the service's refusal, or "" when there is nothing to add or its payer
    // was told already).
    static constexpr const char* kBalanceSettledNotification = "PaidOrdersBalanceSettled";
    static constexpr const char* kPayerKey = "payer";
    static constexpr const char* kNonceKey = "nonce";
    static constexpr const char* kPaidKey = "paid";
    static constexpr const char* kShownKey = "shown";
    static constexpr double kFirstDelay = KeptOrderRound::kFirstDelay;
    static constexpr double kMaxDelay = KeptOrderRound::kMaxDelay;
    // How long an order handed over is asked before an unpaid answer may drop it.
    static constexpr double kKeptFor = HandOver::kAskedFor;
    // The user defaults key of the kept trades, a dot and the buyer's user id.
    static constexpr const char* kKeptTradesKey = "TaokeKeptTrades";
    // The user defaults key of the trades reported lately, a dot and the buyer's user id: a
    // trade the kit or the page names again after its report went out is not reported twice.
    static constexpr const char* kReportedTradesKey = "TaokeReportedTrades";
    static constexpr std::size_t kReportedTradesRemembered = 100;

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
        // A payment kit said it paid the order (or was still processing it).
        bool kitPaid = false;
        // What the kit names the order by in its answer (WeChat's prepay id, Alipay's trade
        // number); empty for the balance.
        std::string kitRef;
        // When it was handed to a kit or the balance (unknown before that was kept).
        HandOver handedOver;
        // A balance payment whose order the service has not named yet: its nonce and request
        // parameters (compact JSON), sent again to learn its order.
        std::string nonce;
        std::string payment;
        friend bool operator==(const Order&, const Order&) = default;
    };

    // What a confirmation's watcher hears: being asked, waiting for the next question (after a
    // delay, or at his sign-in when another is signed in; a tap asks at once), and the final
    // word: paid, or not paid (the kit declined it, the service refused it or no longer knows
    // it, or a day surely passed).
    enum class Status { Confirming, Waiting, Paid, Unpaid };
    using Watcher = std::function<void(Status)>;
    // A kept order (one no watcher waits for) that the service has just named paid.
    using KeptConfirmed = std::function<void(const std::string& payer, const Order&)>;
    // How the service answered a kept trade's report: it took it; it refused the report itself,
    // which it will never take; or neither (no answer, the service busy, a refusal for now).
    enum class TradeReply { Taken, RefusedForGood, NotTaken };
    // Sends a kept trade's report (`firstTry` the first time it goes out), tells `done` how the
    // service answered, and hands `ended` to the report's request: it counts as on its way
    // until then, also when no block hears its reply.
    using TradeReport =
        std::function<void(const sys::Value& trade, bool firstTry,
                           std::function<void(TradeReply)> done, RequestEndBlock ended)>;

    static PaidOrders& shared();

    // 128 bits of the system's cryptographic random source as 32 hex digits: an identity
    // nobody can guess or meet twice.
    static std::string freshId();

    // Whether the service's answer to kOrderStatusPath names the order paid (its red packet
    // paid, sent or opened).
    static bool namesOrderPaid(const sys::Value& reply, const std::string& orderID);

    // What the payer hears when a kept balance payment of `price` yuan can no longer be
    // confirmed ("" when the amount is not known).
    static std::string unconfirmedText(const std::string& price);

    // What a payment kit answered for an order.
    enum class KitAnswer { Paid, NotPaid, Undecided };

    // Asks the service from now on to confirm the order `payer` paid; it is kept for him until
    // then. `watcher` hears every change, the last one Paid or Unpaid; an order confirmed
    // already answers Paid at once. A watcher `heardUnder` a session takes the red packet's
    // send on itself only while that session stands: confirmed after it ended (he signed out
    // and in again meanwhile), the order goes out as a kept one, in the session that stands.
    void confirm(const std::string& payer, const std::string& orderID, Watcher watcher = {},
                 std::optional<Session> heardUnder = std::nullopt);
    // A payment kit said it paid the order `payer` ordered, or is still processing it: from
    // now on it is kept for him until the service names it paid.
    void kitPaid(const std::string& payer, const std::string& orderID);
    // Asks again now for the order when no question for it is on its way (a wait for the next
    // one is cut short), and not while a payment kit has yet to answer for it.
    void askAgain(const std::string& orderID);
    // Asks again for every unconfirmed order of the signed-in payer that is not under way and
    // not waiting for a payment kit.
    void confirmKept();
    // A payment kit is asked to pay the order, kept unconfirmed for `payer` from now on under
    // the kit's name for it (`kitRef`): until the kit answers in this process, only the
    // payment's own path confirms it (confirm), so a foreground or a sign-in on the way cannot
    // send its red packet a second time. After a restart the mark is gone and the kept order is
    // confirmed like any other.
    void awaitKit(const std::string& payer, const std::string& orderID, const std::string& kitRef);
    // The kit says the order was not paid: it is forgotten when still unconfirmed and unsent,
    // and whoever waits for it hears Unpaid.
    void kitDeclined(const std::string& orderID);
    // The kit answered, but the payment's own path will not confirm the order: it is left to
    // the payer's next sign-in or foreground.
    void stopAwaitingKit(const std::string& orderID);
    // A kit's answer that no payment of this process waits for (the app was restarted, or the
    // payment was replaced): matched with the signed-in payer's kept orders by the name the
    // kit gives the order.
    void kitAnswered(const std::string& kitRef, KitAnswer answer);

    // The order id a balance payment is kept under until the service names its order.
    static std::string balanceKey(const std::string& nonce) { return "nonce." + nonce; }
    // A balance payment of `payer` is about to be sent (`params` with its "nonce"): kept from
    // now on, and not asked again while this request is on its way.
    void handBalance(const std::string& payer, const sys::Value& params);
    // Whether the balance payment with `nonce` may go (again) as a payment: not when it is kept
    // from longer ago than HandOver::kResentFor, or from a time nobody can tell; the service
    // may have forgotten its nonce, and it is asked for by its nonce alone (confirmKept).
    bool mayPayBalance(const std::string& payer, const std::string& nonce);
    // The request that paid the balance had the service's answer (`paid`, or refused): the kept
    // payment goes. False when another question got its order first in this process, and its
    // red packet went out from there.
    bool settleBalance(const std::string& payer, const std::string& nonce, bool paid);
    // The request's answer was lost: the payment is asked again with backoff.
    void balanceUnanswered(const std::string& nonce);
    // The request ended, answered or not: it no longer holds the payment's questions up.
    void balanceRequestEnded(const std::string& nonce);
    // Whether `payer` has a balance payment whose outcome the service has not told yet.
    bool hasUnsettledBalance(const std::string& payer);
    // Whether the balance payment with `nonce` is still kept for `payer`, its outcome untold.
    bool keepsBalance(const std::string& payer, const std::string& nonce);
    // The order was paid and is waiting for the service's word.
    bool isConfirming(const std::string& orderID) const {
        const auto found = rounds_.find(orderID);
        return found != rounds_.end() && !found->second.state.awaitingKit();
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

    // Keeps the trade (a dictionary) for `buyer` ("" signed out) until its report succeeded or
    // was refused for good; `taken` hears, in this process, when its report is done with either
    // way (it never goes out again). The same trade kept again, or kept again after one of the
    // latest kReportedTradesRemembered reports, stays one: a trade named by its orders is those
    // orders; one that must count apart from an equal one carries its own identity.
    void keepTrade(const std::string& buyer, const sys::Value& trade,
                   std::function<void()> taken = {});
    // Reports every trade kept for the session now (its user's, or the signed-out ones) whose
    // report is not on its way; each is dropped once its report succeeded or was refused for
    // good (and remembered with the reported ones), and kept for the next session of its buyer
    // when it failed otherwise or was never answered.
    void reportKeptTrades(const TradeReport& report);
    sys::Value keptTrades(const std::string& buyer) const {
        return trades_.entriesOf(tradeOwner(buyer));
    }

    void resetForTesting();

private:
    friend class sys::NoDestructor<PaidOrders>;
    PaidOrders() = default;

    // One order's confirmation while it is under way: what it decides (state), and what
    // carries its answers out.
    struct Round {
        std::string payer;
        KeptOrderRound state;
        std::uint64_t waitTask = 0;
        struct Watching {
            Watcher watcher;
            std::optional<Session> under;
            bool sends() const { return !under || under->stands(); }
        };
        std::vector<Watching> watchers;
        bool aWatcherSends() const;
    };

    // Whose list holds a trade of `buyer`: his, or the signed-out sessions'.
    static std::string tradeOwner(const std::string& buyer);
    void rememberReported(const std::string& owner, const std::string& tradeKey);
    std::optional<Order> keptOrder(const std::string& payer, const std::string& orderID);
    void ask(const std::string& orderID);
    void askService(const std::string& orderID, std::uint64_t question);
    // How a kept balance payment goes again: as the payment (Again), which the service makes
    // when its nonce is new to it, or by its nonce alone, which makes nothing.
    using Sent = KeptOrderRound::BalanceSend;
    // Sends a kept balance payment again: the service answers with its order, or refuses it.
    void resendBalance(const std::string& key, std::uint64_t question, const std::string& payment,
                       Sent sent);
    // The service named the balance payment's order: kept under it from now on, confirmed.
    void balancePaid(const std::string& key, std::uint64_t question, const std::string& orderID);
    void balanceFailed(const std::string& key, std::uint64_t question, const sys::Error& error,
                       Sent sent);
    void answered(const std::string& orderID, std::uint64_t question, bool paid);
    void failed(const std::string& orderID, std::uint64_t question);
    void requestEnded(const std::string& orderID, std::uint64_t question);
    // Carries out a round's step that needs nothing but the round: waits, drops and ends.
    void carryOut(const std::string& orderID, const KeptOrderRound::Step& step);
    void waitToAsk(const std::string& orderID, double delay);
    static void cancelWait(Round& round);
    // Forgets the order and tells whoever waits for it that it was not paid (a screen that
    // shows a balance payment shows `shown`).
    void drop(std::string payer, std::string orderID, const std::string& why,
              const std::string& shown = {});
    // Drops a balance payment whose nonce the service does not know, and tells its payer.
    void giveUp(const std::string& key, const std::string& why);
    // A kept balance payment (kept under `key`) left the store: whoever shows it hears.
    static void balanceSettled(const std::string& payer, const std::string& key, bool paid,
                               const std::string& shown);
    void tell(const std::string& orderID, Status status);
    void finish(const std::string& orderID, Status status);
    // The service named the order paid: its watchers hear it, and when none of them stands to
    // send its red packet (PaidKept), the kept order goes to keptConfirmed_.
    void confirmedPaid(const std::string& payer, const std::string& orderID,
                       const std::string& roundKey, KeptOrderRound::Act paid);

    PayerStore store_{kKeptKey};
    PayerStore trades_{kKeptTradesKey};
    // sameTradeKey of the trades whose report went out, the latest last.
    PayerStore reportedTrades_{kReportedTradesKey};
    // The kept trades whose report is on its way, by sameTradeKey (each with its report's
    // serial), and who waits for them.
    std::map<std::string, std::uint64_t> tradesReporting_;
    std::map<std::string, std::vector<std::function<void()>>> tradesTaken_;
    std::map<std::string, Round> rounds_;
    // The balance payments whose order a question of this process learnt (and sent its red
    // packet for) while the payment's own request was still out.
    std::set<std::string> balancesPaidElsewhere_;
    std::uint64_t serial_ = 0;
    KeptConfirmed keptConfirmed_;
};
