#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rewards/HandOver.h"

// One kept order's confirmation as a value: the question it asked last and whether that is on
// its way, whether a payment kit still has the order, how many questions went unanswered in a
// row and until when it waits for the next. Each event, with the clocks its caller read, answers
// what to do next; the caller keeps the order, sends the requests, holds the timer and tells the
// watchers. No rule here reads a clock of its own, so every rule can be shown with a table of
// times.
//
// The rules: the service is asked under the payer's own token only; an order asked when
// HandOver::kAskedFor has surely passed since its hand-over (on the boot clock) whose answer
// does not name it paid is dropped, and no other unpaid answer and no lost one ever drops it; a
// balance payment is asked by sending it again with its nonce, as a payment only while
// HandOver::mayResend, else by its nonce alone (the service answers its first reply, and pays
// nothing when it does not know the nonce); a refusal about the nonce is a lost answer, and a
// service that does not know the nonce asked by it alone ends the payment, which is dropped
// and its payer told; a lost or unpaid answer asks again after kFirstDelay, doubled up to
// kMaxDelay; while a payment kit has the order, nobody asks the service. Only the service's
// word about the payment itself settles a balance payment (balanceRefusal): its own trouble (busy,
// a signature it refuses, a limit) says nothing of the payment and is a lost answer.
class KeptOrderRound {
public:
    static constexpr double kFirstDelay = 2.0;
    static constexpr double kMaxDelay = 600.0;
    // The service's codes that speak of the payment itself: a refusal of what it pays (the
    // amount, the receiver, the balance), and a record it names missing (the receiver, or, asked
    // for by its nonce alone, the nonce).
    static constexpr std::int64_t kRefusedCode = 400;
    static constexpr std::int64_t kNotFoundCode = 404;

    // The clocks as the caller read them: the hand-over's two, and the run loop's monotonic
    // time that the waits are counted on.
    struct Clocks {
        HandOver::Now handOver;
        double monotonic = 0;
    };

    // The order as it is kept when it is asked for.
    struct Kept {
        HandOver handedOver;
        // A balance payment whose order the service has not named yet.
        bool balance = false;
    };

    enum class Act {
        Nothing,
        // The payer is not signed in: his sign-in asks; meanwhile the watchers hear Waiting.
        WaitForPayer,
        // Ask the service for the order (`question`); the watchers hear Confirming.
        AskService,
        // Send the kept balance payment again with its nonce (`question`).
        ResendBalance,
        // Ask for the kept balance payment by its nonce alone (`question`): the service answers
        // its first reply, and pays nothing when it does not know the nonce.
        AskBalance,
        // Ask again after `delay` seconds; the watchers hear Waiting.
        AskLater,
        // Forget the order as unpaid (`why`); the watchers hear Unpaid.
        Drop,
        // The service does not know the balance payment's nonce: it never reached the service,
        // or was forgotten after it paid. Forget it as Drop does, and tell the payer that its
        // outcome cannot be confirmed.
        Unconfirmable,
        // The order is no longer kept: the round ends and the watchers hear Unpaid.
        Gone,
        // The service named the order paid, and a watcher that stands sends its red packet.
        Paid,
        // The service named the order paid, and nobody standing sends it: it goes out as a kept
        // one.
        PaidKept,
        // The round ends without a word: the payment's own path no longer confirms the order.
        EndRound,
    };

    struct Step {
        Act act = Act::Nothing;
        std::uint64_t question = 0;
        double delay = 0;
        std::string why;
        // The hand-over counted anew at this look: the caller keeps it with the order.
        std::optional<HandOver> recounted;
    };

    // How the service answered a balance payment sent again or asked for by its nonce
    // (Unknown: it holds no reply for the nonce).
    enum class BalanceReply { NamedOrder, NamedNoOrder, Lost, AboutTheNonce, Refused, Unknown };

    // What the service's refusal of a balance payment says of it, by its code and whether its
    // text is about the nonce (`byNonceAlone`: it was asked for by its nonce alone): a refusal
    // of the payment, a nonce the service does not know, a word on the nonce alone, and, for
    // every other code (the transport's failure, a busy or failing service, a signature it
    // refuses, a limit reached), a lost answer.
    static BalanceReply balanceRefusal(std::int64_t code, bool aboutTheNonce, bool byNonceAlone);

    // A round for an order a payment kit has yet to answer for.
    static KeptOrderRound forKit();

    // Time to ask (the round began, the wait ended, or asked again): `question` is the id the
    // question goes out under, never met before in this process.
    Step ask(const std::optional<Kept>& kept, bool payerSignedIn, const Clocks& now,
             std::uint64_t question);
    // The service answered `question`: paid is paid whichever question it answers, any other
    // word is only the latest's.
    Step answered(std::uint64_t question, bool paid, bool aWatcherStands, const Clocks& now);
    // The answer to `question` was lost.
    Step lost(std::uint64_t question, const Clocks& now);
    Step balanceAnswered(std::uint64_t question, BalanceReply reply, bool aWatcherStands,
                         const Clocks& now);
    // The request of `question` ended, however it ended (also when no block heard its reply).
    void requestEnded(std::uint64_t question);

    // The payment's own path confirms the order: true when it is to be asked now.
    bool confirm();
    // A sign-in, a foreground or a tap: true when it is to be asked now, the wait cut short and
    // the delays counted from the first again.
    bool askAgain();
    // The kit answered not paid; `keptUnpaid`: the order is kept, unconfirmed and unsent.
    Step kitDeclined(bool keptUnpaid) const;
    // The kit answered, but the payment's own path will not confirm the order.
    Step kitStopped() const;

    // The balance payment's own request goes out as `question`: nobody sends it meanwhile.
    void balanceSent(std::uint64_t question);
    // Its answer was lost.
    Step balanceUnanswered(const Clocks& now);
    // Its request ended: unless a wait is set, it holds the questions up no longer.
    void balanceRequestEnded();

    bool awaitingKit() const { return awaitingKit_; }
    bool asking() const { return asking_; }
    // The monotonic time of the next question while a wait is set.
    std::optional<double> waitingUntil() const { return waitingUntil_; }

private:
    static Step only(Act act, double delay = 0);
    static Step dropped(std::string why);
    Step askLater(const Clocks& now);
    Step paid(bool aWatcherStands);

    int tries_ = 0;
    std::uint64_t question_ = 0;
    bool asking_ = false;
    // The latest question went out kAskedFor or more after the hand-over.
    bool askedPastAge_ = false;
    bool awaitingKit_ = false;
    std::optional<double> waitingUntil_;
};
