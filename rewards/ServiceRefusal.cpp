#include "rewards/ServiceRefusal.h"

#include <algorithm>
#include <span>

namespace {

constexpr std::int64_t kBadRequest = 400;

// An endpoint's own refusal: its code and its text, or the text's start for one that names a
// figure.
struct OwnRefusal {
    std::int64_t code;
    std::string_view text;
    bool startsOnly = false;

    bool is(std::int64_t answeredCode, std::string_view answered) const {
        return code == answeredCode && (startsOnly ? answered.starts_with(text) : answered == text);
    }
};

// What the balance payment itself refuses once it has read the request. "缺少参数: nonce" is
// not among them: the service asks for the nonce before the payment is read.
constexpr OwnRefusal kPaymentRefusals[] = {
    {kBadRequest, "没有这个用户"},              // the receiver or the sender unknown
    {kBadRequest, "不能给自己发红包"},          // to himself
    {kBadRequest, "只有男士可以发红包"},        // the sender no man
    {kBadRequest, "只能给女神发红包"},          // the receiver no goddess
    {kBadRequest, "缺少参数: price"},           // no amount
    {kBadRequest, "缺少参数: uid"},             // no receiver
    {kBadRequest, "红包金额不能超过", true},    // past the largest amount
    {kBadRequest, "请输入正确的红包金额"},      // an amount it cannot read
    {kBadRequest, "红包金额不能低于1元哦"},     // under the smallest amount
    {kBadRequest, "留言要精练哦（30字以内）"},  // the message too long
    {kBadRequest, "请选择支付方式"},            // no method it knows
    {kBadRequest, "余额不足"},                  // the balance too low
};

// What the red-packet report itself refuses: a red packet that is not his, or not paid.
constexpr OwnRefusal kReportRefusals[] = {
    {ServiceRefusal::kNotFoundCode, "没有这个红包"},
    {kBadRequest, "红包尚未支付"},
};

bool anyIs(std::span<const OwnRefusal> refusals, std::int64_t code, std::string_view text) {
    return std::any_of(refusals.begin(), refusals.end(),
                       [&](const OwnRefusal& refusal) { return refusal.is(code, text); });
}

}  // namespace

bool ServiceRefusal::refused(std::int64_t code) {
    return code >= kFirstRefusalCode && code <= kLastRefusalCode;
}

bool ServiceRefusal::refusesPayment(std::int64_t code, std::string_view text) {
    return anyIs(kPaymentRefusals, code, text);
}

bool ServiceRefusal::refusesReport(std::int64_t code, std::string_view text) {
    return anyIs(kReportRefusals, code, text);
}

bool ServiceRefusal::nonceUnknown(std::int64_t code, std::string_view text) {
    return code == kNotFoundCode && text == kNonceUnknownText;
}
