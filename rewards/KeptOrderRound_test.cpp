#include "rewards/KeptOrderRound.h"

#include <gtest/gtest.h>

#include <vector>

// Named apart: the suite is built as one unit with the hand-over's, which has the same times.
namespace kept_order_round_test {

using Act = KeptOrderRound::Act;
using Reply = KeptOrderRound::BalanceReply;

constexpr double kHour = 3600;
constexpr double kDay = 24 * kHour;
// The phone's clock at the hand-over (seconds since 1970) and the boot clock's reading then.
constexpr double kWall = 1'700'000'000;
constexpr double kBooted = 5 * kHour;

KeptOrderRound::Clocks clocks(const char* boot, double sinceBoot, double wall,
                              double monotonic = 0) {
    return {{{boot, sinceBoot}, wall}, monotonic};
}

// Handed over on boot "b1", and last counted 20 hours later with the phone's clock untouched.
KeptOrderRound::Kept handedOver(bool balance = false) {
    const HandOver handed = HandOver::at(clocks("b1", kBooted, kWall).handOver);
    return {handed.seenAt(clocks("b1", kBooted + 20 * kHour, kWall + 20 * kHour).handOver),
            balance};
}

// A question, on the boot clock and the phone's clock of its row, and the service's word on
// it: only an answer that does not name the order paid, to a question asked when a day has
// surely passed since the hand-over, drops it; the phone's clock set back or forward, the time
// the device was off as that clock tells it, or a lost answer, never does.
TEST(KeptOrderRoundTest, AnOrderIsDroppedOnlyByAnUnpaidAnswerToAQuestionAskedADayOn) {
    enum class Word { Unpaid, Lost, Paid };
    const struct {
        const char* name;
        const char* boot;
        double sinceBoot;
        double wall;
        Word word;
        Act act;
    } cases[] = {
        {"23h, unpaid", "b1", kBooted + 23 * kHour, kWall + 23 * kHour, Word::Unpaid,
         Act::AskLater},
        {"23h, clock set a day forward, unpaid", "b1", kBooted + 23 * kHour, kWall + 47 * kHour,
         Word::Unpaid, Act::AskLater},
        {"23h, lost", "b1", kBooted + 23 * kHour, kWall + 23 * kHour, Word::Lost, Act::AskLater},
        {"25h, unpaid", "b1", kBooted + 25 * kHour, kWall + 25 * kHour, Word::Unpaid, Act::Drop},
        {"25h, clock set back a day, unpaid", "b1", kBooted + 25 * kHour, kWall + kHour,
         Word::Unpaid, Act::Drop},
        {"25h, lost", "b1", kBooted + 25 * kHour, kWall + 25 * kHour, Word::Lost, Act::AskLater},
        {"25h, clock set back a day, paid", "b1", kBooted + 25 * kHour, kWall + kHour, Word::Paid,
         Act::Paid},
        {"restart after 20h, 2h off, unpaid", "b2", 60, kWall + 22 * kHour, Word::Unpaid,
         Act::AskLater},
        {"restart after 20h, clock set back a day while off, unpaid", "b2", 3 * kHour, kWall - kDay,
         Word::Unpaid, Act::AskLater},
        {"restart after 20h, 6h off, unpaid", "b2", 60, kWall + 26 * kHour, Word::Unpaid,
         Act::AskLater},
        {"restart after 20h, the clock a day behind set right while off, unpaid", "b2", 60,
         kWall + 44 * kHour, Word::Unpaid, Act::AskLater},
        {"restart after 20h, 6h off, lost", "b2", 60, kWall + 26 * kHour, Word::Lost,
         Act::AskLater},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto now = clocks(c.boot, c.sinceBoot, c.wall);
        KeptOrderRound round;
        const auto asked = round.ask(handedOver(), true, now, 7);
        ASSERT_EQ(asked.act, Act::AskService);
        EXPECT_EQ(asked.question, 7u);
        ASSERT_TRUE(asked.recounted) << "the age counted at this look is kept";
        const auto heard = c.word == Word::Lost
                               ? round.lost(7, now)
                               : round.answered(7, c.word == Word::Paid, true, now);
        EXPECT_EQ(heard.act, c.act);
    }
}

// A balance payment is asked for by sending it again: as a payment only while the boot clock
// says it is under two days old, with no time it did not count between; otherwise by its
// nonce alone, which the service answers while it knows the nonce and never pays. It is never
// dropped for its age: the service knows its nonce a week, and only it can tell.
TEST(KeptOrderRoundTest, ABalancePaymentGoesAsAPaymentOnlyWhileSurelyYoung) {
    const struct {
        const char* name;
        const char* boot;
        double sinceBoot;
        double wall;
        Act act;
    } cases[] = {
        {"a day", "b1", kBooted + kDay, kWall + kDay, Act::ResendBalance},
        {"a day, clock set three days forward", "b1", kBooted + kDay, kWall + 4 * kDay,
         Act::ResendBalance},
        {"three days", "b1", kBooted + 3 * kDay, kWall + 3 * kDay, Act::AskBalance},
        {"three days, clock set back three days", "b1", kBooted + 3 * kDay, kWall, Act::AskBalance},
        {"restart after 20h, 4h off", "b2", 60, kWall + 24 * kHour, Act::AskBalance},
        {"restart after 20h, the clock set back while off", "b2", 60, kWall - kDay,
         Act::AskBalance},
        {"restart after 20h, six days off", "b2", 60, kWall + 20 * kHour + 6 * kDay,
         Act::AskBalance},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeptOrderRound round;
        const auto step = round.ask(handedOver(true), true, clocks(c.boot, c.sinceBoot, c.wall), 7);
        EXPECT_EQ(step.act, c.act);
        EXPECT_EQ(step.question, 7u);
    }
}

// The service's word on a balance payment sent again, a day and a half after its hand-over:
// past the age that drops an order, a lost answer or a refusal of its nonce only asks again; a
// nonce the service does not know leaves nothing to ask, and its payer is told.
TEST(KeptOrderRoundTest, ABalancePaymentIsDroppedOnlyWhenTheServiceRefusesOrForgotIt) {
    const struct {
        Reply reply;
        bool aWatcherStands;
        Act act;
    } cases[] = {
        {Reply::NamedOrder, true, Act::Paid},   {Reply::NamedOrder, false, Act::PaidKept},
        {Reply::NamedNoOrder, true, Act::Drop}, {Reply::Lost, true, Act::AskLater},
        {Reply::Refused, true, Act::Drop},      {Reply::Unknown, true, Act::Unconfirmable},
    };
    const auto now = clocks("b1", kBooted + 36 * kHour, kWall + 36 * kHour);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        KeptOrderRound round;
        ASSERT_EQ(round.ask(handedOver(true), true, now, 6).act, Act::ResendBalance);
        ASSERT_EQ(round.lost(6, now).act, Act::AskLater);
        ASSERT_EQ(round.ask(handedOver(true), true, now, 7).act, Act::ResendBalance);
        EXPECT_EQ(round.balanceAnswered(6, c.reply, c.aWatcherStands, now).act, Act::Nothing)
            << "an earlier question's word";
        EXPECT_EQ(round.balanceAnswered(7, c.reply, c.aWatcherStands, now).act, c.act);
    }
}

// What the service's answer to a balance payment says of it, by how the payment went. A first
// send is settled by any refusal of the request: no earlier send can have paid. Sent again, only
// the payment's own refusal settles it: a refusal the service gives before it reads the payment
// (its path, its body, its parameters, its signature, a limit, its nonce), or one the payment is
// not known to give, says nothing of the first send, which may have paid. Asked for by its nonce
// alone, only the nonce unknown says anything. No answer, or the service's trouble, never does.
TEST(KeptOrderRoundTest, OnlyTheServicesWordOnThePaymentItselfSettlesABalancePayment) {
    const struct {
        const char* name;
        std::int64_t code;
        const char* text;
        Reply first;
        Reply again;
        Reply byNonceAlone;
    } cases[] = {
        {"no answer", 1001, "加载失败，请检查网络", Reply::Lost, Reply::Lost, Reply::Lost},
        {"the service's own fault", 500, "服务器内部错误", Reply::Lost, Reply::Lost, Reply::Lost},
        {"its store full", 503, "服务器存储空间已满", Reply::Lost, Reply::Lost, Reply::Lost},
        {"the signature refused", 403, "签名错误", Reply::Refused, Reply::Lost, Reply::Lost},
        {"a limit", 429, "请求太频繁", Reply::Refused, Reply::Lost, Reply::Lost},
        {"a wrong method", 405, "不支持的请求方法: POST", Reply::Refused, Reply::Lost, Reply::Lost},
        {"the path unknown", 404, "接口不存在: /callback/pay/pay_lists", Reply::Refused,
         Reply::Lost, Reply::Lost},
        {"an unreadable body", 400, "请求体格式错误", Reply::Refused, Reply::Lost, Reply::Lost},
        {"a repeated parameter", 400, "参数重复: price", Reply::Refused, Reply::Lost, Reply::Lost},
        {"the nonce missing", 400, "缺少参数: nonce", Reply::Refused, Reply::Lost, Reply::Lost},
        {"the nonce of another request", 400, "参数错误: nonce", Reply::Refused, Reply::Lost,
         Reply::Lost},
        {"a refusal the payment is not known to give", 400, "系统维护中", Reply::Refused,
         Reply::Lost, Reply::Lost},
        {"the balance too low", 400, "余额不足", Reply::Refused, Reply::Refused, Reply::Lost},
        {"the receiver unknown", 400, "没有这个用户", Reply::Refused, Reply::Refused, Reply::Lost},
        {"the price missing", 400, "缺少参数: price", Reply::Refused, Reply::Refused, Reply::Lost},
        {"past the largest amount", 400, "红包金额不能超过100000元", Reply::Refused, Reply::Refused,
         Reply::Lost},
        {"the message too long", 400, "留言要精练哦（30字以内）", Reply::Refused, Reply::Refused,
         Reply::Lost},
        {"the nonce unknown", 404, "nonce不存在", Reply::Refused, Reply::Lost, Reply::Unknown},
    };
    using Send = KeptOrderRound::BalanceSend;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeptOrderRound::balanceRefusal(c.code, c.text, Send::First), c.first);
        EXPECT_EQ(KeptOrderRound::balanceRefusal(c.code, c.text, Send::Again), c.again);
        EXPECT_EQ(KeptOrderRound::balanceRefusal(c.code, c.text, Send::ByNonceAlone),
                  c.byNonceAlone);
    }
}

// Each lost or unpaid answer doubles the wait before the next question, up to ten minutes; a
// sign-in, a foreground or a tap asks at once and starts the delays again.
TEST(KeptOrderRoundTest, TheWaitDoublesUpToItsCapAndStartsAgainWhenAskedAgain) {
    const std::vector<double> delays = {2, 4, 8, 16, 32, 64, 128, 256, 512, 600, 600, 600};
    KeptOrderRound round;
    double monotonic = 1000;
    std::uint64_t question = 0;
    const auto askAndLose = [&](bool unpaid) {
        const auto now = clocks("b1", kBooted + monotonic, kWall + monotonic, monotonic);
        EXPECT_EQ(round.ask(handedOver(), true, now, ++question).act, Act::AskService);
        const auto step =
            unpaid ? round.answered(question, false, true, now) : round.lost(question, now);
        EXPECT_EQ(step.act, Act::AskLater);
        EXPECT_EQ(round.waitingUntil(), monotonic + step.delay);
        monotonic += step.delay;
        return step.delay;
    };
    for (std::size_t n = 0; n < delays.size(); ++n) {
        EXPECT_EQ(askAndLose(n % 2 == 1), delays[n]) << "question " << n + 1;
    }
    ASSERT_TRUE(round.askAgain());
    EXPECT_EQ(askAndLose(false), 2);
    EXPECT_EQ(askAndLose(true), 4);
}

// Only the latest question's word counts, unless it names the order paid; a question on its
// way, the balance payment's own request among them, holds the next one up until its request
// ends.
TEST(KeptOrderRoundTest, AnEarlierQuestionsWordCountsOnlyWhenItNamesTheOrderPaid) {
    const auto now = clocks("b1", kBooted + 25 * kHour, kWall + 25 * kHour);
    KeptOrderRound round;
    round.ask(handedOver(), true, now, 1);
    round.requestEnded(1);
    ASSERT_TRUE(round.askAgain());
    round.ask(handedOver(), true, now, 2);
    EXPECT_FALSE(round.askAgain()) << "on its way";
    EXPECT_EQ(round.answered(1, false, true, now).act, Act::Nothing);
    EXPECT_EQ(round.lost(1, now).act, Act::Nothing);
    round.requestEnded(1);
    EXPECT_FALSE(round.askAgain()) << "an earlier request's end";
    EXPECT_EQ(round.answered(1, true, false, now).act, Act::PaidKept);

    KeptOrderRound balance;
    balance.balanceSent(3);
    EXPECT_FALSE(balance.askAgain()) << "the payment's own request is on its way";
    balance.balanceRequestEnded();
    EXPECT_TRUE(balance.askAgain());
    balance.balanceSent(4);
    EXPECT_EQ(balance.balanceUnanswered(now).delay, KeptOrderRound::kFirstDelay);
}

// Who is asked at all: not another man's order, not one no longer kept, and nobody while a
// payment kit has the order; the kit's "not paid" drops an order kept unconfirmed and unsent.
TEST(KeptOrderRoundTest, NobodyAsksForAnotherMansOrderOrOneAKitStillHas) {
    const auto now = clocks("b1", kBooted + kHour, kWall + kHour);
    KeptOrderRound round;
    EXPECT_EQ(round.ask(handedOver(), false, now, 1).act, Act::WaitForPayer);
    EXPECT_EQ(round.ask(std::nullopt, true, now, 2).act, Act::Gone);

    KeptOrderRound kit = KeptOrderRound::forKit();
    EXPECT_FALSE(kit.askAgain()) << "a sign-in or a foreground passes it over";
    EXPECT_EQ(kit.kitStopped().act, Act::EndRound);

    const struct {
        const char* name;
        bool kitHasIt;
        bool keptUnpaid;
        Act act;
    } declines[] = {
        {"kit has it, kept unpaid", true, true, Act::Drop},
        {"kit has it, confirmed or sent", true, false, Act::EndRound},
        {"asked for, kept unpaid", false, true, Act::Drop},
        {"asked for, confirmed or sent", false, false, Act::Nothing},
    };
    for (const auto& c : declines) {
        SCOPED_TRACE(c.name);
        KeptOrderRound declined = KeptOrderRound::forKit();
        if (!c.kitHasIt) {
            ASSERT_TRUE(declined.confirm()) << "the payment's own path asks";
        }
        EXPECT_EQ(declined.kitDeclined(c.keptUnpaid).act, c.act);
    }
}

}  // namespace kept_order_round_test
