#include "rewards/KeptOrderRound.h"

#include <algorithm>
#include <cmath>

namespace {

// The longest doubling of kFirstDelay that still matters below kMaxDelay.
constexpr int kMaxDoublings = 16;

}  // namespace

KeptOrderRound::Step KeptOrderRound::only(Act act, double delay) {
    Step step;
    step.act = act;
    step.delay = delay;
    return step;
}

KeptOrderRound::Step KeptOrderRound::dropped(std::string why) {
    Step step = only(Act::Drop);
    step.why = std::move(why);
    return step;
}

KeptOrderRound KeptOrderRound::forKit() {
    KeptOrderRound round;
    round.awaitingKit_ = true;
    return round;
}

KeptOrderRound::Step KeptOrderRound::ask(const std::optional<Kept>& kept, bool payerSignedIn,
                                         const Clocks& now, std::uint64_t question) {
    waitingUntil_.reset();
    // Only under his own token: another man's would be answered for another account.
    if (!payerSignedIn) return only(Act::WaitForPayer);
    if (!kept) return only(Act::Gone);
    Step step;
    // Its age is counted now, on the boot clock, and kept: what is counted stays surely passed,
    // whatever happens to the device before the next look.
    const HandOver seen = kept->handedOver.seenAt(now.handOver);
    if (!(seen == kept->handedOver)) step.recounted = seen;
    question_ = question;
    asking_ = true;
    ++tries_;
    step.question = question;
    if (kept->balance) {
        // Too old, or of an age nobody can tell, to go as a payment: the service may have
        // forgotten its nonce and would charge it again.
        step.act = seen.mayResend(now.handOver) ? Act::ResendBalance : Act::AskBalance;
    } else {
        // Tested on the answer, never before the question: an order the app was stopped on
        // while he paid is asked when he comes back, however late.
        askedPastAge_ = seen.pastAsking(now.handOver);
        step.act = Act::AskService;
    }
    return step;
}

KeptOrderRound::Step KeptOrderRound::answered(std::uint64_t question, bool paid,
                                              bool aWatcherStands, const Clocks& now) {
    if (!paid && question != question_) return {};
    asking_ = false;
    if (paid) return this->paid(aWatcherStands);
    if (askedPastAge_) {
        return dropped(
            "asked when a day had surely passed since its hand-over, the service has not named "
            "it paid");
    }
    // Unpaid so far: the provider's notice may reach the service much later.
    return askLater(now);
}

KeptOrderRound::Step KeptOrderRound::lost(std::uint64_t question, const Clocks& now) {
    if (question != question_) return {};
    asking_ = false;
    return askLater(now);
}

KeptOrderRound::Step KeptOrderRound::balanceAnswered(std::uint64_t question, BalanceReply reply,
                                                     bool aWatcherStands, const Clocks& now) {
    if (question != question_) return {};
    switch (reply) {
        case BalanceReply::NamedOrder:
            return paid(aWatcherStands);
        case BalanceReply::NamedNoOrder:
            return dropped("the service paid it without naming an order");
        case BalanceReply::Lost:
        case BalanceReply::AboutTheNonce:
            // The payment may have been made: a word on the nonce alone says nothing of it.
            return lost(question, now);
        case BalanceReply::Refused:
            return dropped("the service refused its balance payment");
        case BalanceReply::Unknown: {
            Step step = dropped("the service does not know its nonce: it cannot be confirmed");
            step.act = Act::Unconfirmable;
            return step;
        }
    }
    return {};
}

KeptOrderRound::BalanceReply KeptOrderRound::balanceRefusal(std::int64_t code, bool aboutTheNonce,
                                                            bool byNonceAlone) {
    if (byNonceAlone && code == kNotFoundCode) return BalanceReply::Unknown;
    if (aboutTheNonce) return BalanceReply::AboutTheNonce;
    if (code == kRefusedCode || code == kNotFoundCode) return BalanceReply::Refused;
    // The service answered, but not about the payment: it may have been made, or be made when
    // it goes again.
    return BalanceReply::Lost;
}

void KeptOrderRound::requestEnded(std::uint64_t question) {
    if (question == question_) asking_ = false;
}

bool KeptOrderRound::confirm() {
    awaitingKit_ = false;
    return !asking_;
}

bool KeptOrderRound::askAgain() {
    if (asking_ || awaitingKit_) return false;
    tries_ = 0;
    return true;
}

KeptOrderRound::Step KeptOrderRound::kitDeclined(bool keptUnpaid) const {
    if (keptUnpaid) return dropped("its payment kit answered not paid");
    return kitStopped();
}

KeptOrderRound::Step KeptOrderRound::kitStopped() const {
    return only(awaitingKit_ ? Act::EndRound : Act::Nothing);
}

void KeptOrderRound::balanceSent(std::uint64_t question) {
    waitingUntil_.reset();
    question_ = question;
    asking_ = true;
}

KeptOrderRound::Step KeptOrderRound::balanceUnanswered(const Clocks& now) {
    asking_ = false;
    return askLater(now);
}

void KeptOrderRound::balanceRequestEnded() {
    if (!waitingUntil_) asking_ = false;
}

KeptOrderRound::Step KeptOrderRound::askLater(const Clocks& now) {
    const int doublings = std::clamp(tries_ - 1, 0, kMaxDoublings);
    const double delay = std::min(kMaxDelay, kFirstDelay * std::pow(2.0, doublings));
    waitingUntil_ = now.monotonic + delay;
    return only(Act::AskLater, delay);
}

KeptOrderRound::Step KeptOrderRound::paid(bool aWatcherStands) {
    return only(aWatcherStands ? Act::Paid : Act::PaidKept);
}
