#include "rewards/KeptOrderRound.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "rewards/ServiceRefusal.h"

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
            // The payment may have been made: only the service's word on it settles it.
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

KeptOrderRound::BalanceReply KeptOrderRound::balanceRefusal(std::int64_t code,
                                                            std::string_view text,
                                                            BalanceSend send) {
    switch (send) {
        case BalanceSend::First:
            // No earlier send can have paid it: a refusal of this request, wherever the service
            // gave it, leaves nothing paid.
            return ServiceRefusal::refused(code) ? BalanceReply::Refused : BalanceReply::Lost;
        case BalanceSend::Again:
            // Refused before the payment was read, the request says nothing of the first send,
            // which may have paid; the payment's own refusal says it holds no payment.
            return ServiceRefusal::refusesPayment(code, text) ? BalanceReply::Refused
                                                              : BalanceReply::Lost;
        case BalanceSend::ByNonceAlone:
            return ServiceRefusal::nonceUnknown(code, text) ? BalanceReply::Unknown
                                                            : BalanceReply::Lost;
    }
    return BalanceReply::Lost;
}

std::ostream& operator<<(std::ostream& out, KeptOrderRound::Act act) {
    using Act = KeptOrderRound::Act;
    switch (act) {
        case Act::Nothing:
            return out << "Nothing";
        case Act::WaitForPayer:
            return out << "WaitForPayer";
        case Act::AskService:
            return out << "AskService";
        case Act::ResendBalance:
            return out << "ResendBalance";
        case Act::AskBalance:
            return out << "AskBalance";
        case Act::AskLater:
            return out << "AskLater";
        case Act::Drop:
            return out << "Drop";
        case Act::Unconfirmable:
            return out << "Unconfirmable";
        case Act::Gone:
            return out << "Gone";
        case Act::Paid:
            return out << "Paid";
        case Act::PaidKept:
            return out << "PaidKept";
        case Act::EndRound:
            return out << "EndRound";
    }
    return out << "Act(" << static_cast<int>(act) << ")";
}

std::ostream& operator<<(std::ostream& out, KeptOrderRound::BalanceReply reply) {
    using Reply = KeptOrderRound::BalanceReply;
    switch (reply) {
        case Reply::NamedOrder:
            return out << "NamedOrder";
        case Reply::NamedNoOrder:
            return out << "NamedNoOrder";
        case Reply::Lost:
            return out << "Lost";
        case Reply::Refused:
            return out << "Refused";
        case Reply::Unknown:
            return out << "Unknown";
    }
    return out << "BalanceReply(" << static_cast<int>(reply) << ")";
}

std::ostream& operator<<(std::ostream& out, KeptOrderRound::BalanceSend send) {
    using Send = KeptOrderRound::BalanceSend;
    switch (send) {
        case Send::First:
            return out << "First";
        case Send::Again:
            return out << "Again";
        case Send::ByNonceAlone:
            return out << "ByNonceAlone";
    }
    return out << "BalanceSend(" << static_cast<int>(send) << ")";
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
