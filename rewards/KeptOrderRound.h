#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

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
// nothing when it does not know the nonce); a service that does not know the nonce asked by it
// alone ends the payment, which is dropped and its payer told; a lost or unpaid answer asks
// again after kFirstDelay, doubled up to kMaxDelay; while a payment kit has the order, nobody
// asks the service. Only the service's word about the payment itself settles a balance payment
// (balanceRefusal): a refusal of its first send (nothing was paid before it), the payment's own
// refusal of one sent again, or its nonce unknown when asked for by it alone. Anything else (the
// service's trouble, a refusal given before the payment was read, a word on the nonce) says
// nothing of a payment that may have been made, and is a lost answer.
class KeptOrderRound {
public:
    static constexpr double kFirstDelay = 2.0;
    static constexpr double kMaxDelay = 600.0;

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

    // How a balance payment went out: the first send of a payment kept by nobody before (no
    // earlier send can have paid it), sent again as a payment after a lost answer, or asked for
    // by its nonce alone.
    enum class BalanceSend { First, Again, ByNonceAlone };
    // How the service answered a balance payment (Unknown: it holds no reply for the nonce).
    enum class BalanceReply { NamedOrder, NamedNoOrder, Lost, Refused, Unknown };

    // What the service's refusal of a balance payment (its code and text, ServiceRefusal) says
    // of it. Its first send is refused by any refusal of the request: nothing was paid, and the
    // service's text is his to read. Sent again, only the payment's own refusal settles it: a
    // refusal given before the payment was read (an unknown path, an unreadable body, a repeated
    // parameter, a signature, a limit, a word on the nonce) says nothing of the first send, which
    // may have paid. Asked for by its nonce alone, only the nonce unknown says anything. Any
    // other answer (no answer at all, the service's trouble) is a lost one.
    static BalanceReply balanceRefusal(std::int64_t code, std::string_view text, BalanceSend send);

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

    // A test failure names the outcome.
    friend std::ostream& operator<<(std::ostream& out, Act act);
    friend std::ostream& operator<<(std::ostream& out, BalanceReply reply);
    friend std::ostream& operator<<(std::ostream& out, BalanceSend send);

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
