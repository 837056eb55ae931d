/*
 * Records payment orders and, in demo mode, plays out the payment: a confirmation dialog, a notice
 * to the merchant's service if confirmed, then a result URL opened on the app after a delay.
 * Outside demo mode an order is only stored, along with the callback of the latest one. The URLs
 * built here have the form that processOrderWithPaymentResult takes apart, so the two must change
 * together. One mutex guards the orders and the callback, and it is released before a dialog opens
 * or a callback runs.
 */
#include "platform/kits/AlipayKit.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/foundation/Json.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/KitDemoMode.h"
#include "platform/kits/PaymentNotice.h"
#include "platform/uikit/Application.h"

namespace sys {

namespace {

// As Alipay does, the result names the order it answers for: the order string, and whether
// it was paid.
void answerLater(const std::string& scheme, const std::string& orderString, const char* status) {
    // The string_view makes this compare characters; two plain const char pointers would compare
    // addresses.
    const bool paid = std::string_view(status) == AlipayKit::kSuccessStatus;
    const std::string url = AlipayKit::resultURL(
        scheme,
        Dictionary{{"resultStatus", status},
                   {"memo", ""},
                   {"result", orderString + "&success=\"" + (paid ? "true" : "false") + "\""}});
    RunLoop::main().postAfter(
        AlipayKit::kDemoAnswerDelay,
        unbound([url] { Application::shared().receiveOpenURL(url, "com.alipay.iphoneclient"); }));
}

// The value of `key="value"` in an order string ("" when it has none).
std::string orderField(const std::string& orderString, const std::string& key) {
    // Includes the opening quote, so a key matches only as a whole name at the start of a field.
    const std::string start = key + "=\"";
    for (std::size_t at = 0; at < orderString.size();) {
        // Without a further separator find gives npos; min turns that into the end of the string,
        // and the step past it ends the loop.
        const std::size_t end = std::min(orderString.find('&', at), orderString.size());
        const std::string_view pair = std::string_view(orderString).substr(at, end - at);
        // The size test keeps the opening quote from also serving as the closing one. For
        // total_fee="5.0" the start has 11 characters and the pair 15, so 15 - 11 - 1 = 3
        // characters are returned.
        if (pair.starts_with(start) && pair.size() > start.size() && pair.ends_with('"')) {
            return std::string(pair.substr(start.size(), pair.size() - start.size() - 1));
        }
        at = end + 1;
    }
    return {};
}

}  // namespace

// The reset hook is added inside the initializer of the static, so it is registered once, at first
// use, and not on each call.
AlipayKit& AlipayKit::shared() {
    static AlipayKit& instance = []() -> AlipayKit& {
        static AlipayKit kit;
        TestReset::add([] { kit.resetForTesting(); });
        return kit;
    }();
    return instance;
}

void AlipayKit::payOrder(std::string orderString, std::string fromScheme, ResultCallback callback) {
    {
        std::lock_guard lock(mutex_);
        // Copied rather than moved, because the dialog's steps below still capture both strings.
        orders_.push_back({orderString, fromScheme});
        inAppCallback_ = std::move(callback);
    }
    if (!KitDemoMode::isOn()) return;
    KitDemoMode::log("Alipay kit", "an order awaits confirmation");
    KitDemoMode::confirm(
        "支付宝", "确认支付这笔订单？", unbound([fromScheme, orderString] {
            KitDemoMode::log("Alipay kit", "payment confirmed");
            // As Alipay's server does, the merchant's service hears of the payment first.
            PaymentNotice::send(
                {{"channel", "alipay"},
                 {"trade_ref", orderField(orderString, "out_trade_no")},
                 {"total_fee", orderField(orderString, "total_fee")}},
                unbound([fromScheme, orderString](bool taken) {
                    KitDemoMode::log("Alipay kit", taken ? "payment reported to the service"
                                                         : "the service did not take the payment");
                    // The outcome of the notice only picks the log text: the success status goes
                    // out in both cases, but not before the notice has ended.
                    answerLater(fromScheme, orderString, kSuccessStatus);
                }));
        }),
        unbound([fromScheme, orderString] {
            KitDemoMode::log("Alipay kit", "payment cancelled");
            answerLater(fromScheme, orderString, kCancelledStatus);
        }));
}

std::vector<AlipayKit::Order> AlipayKit::orders() const {
    std::lock_guard lock(mutex_);
    return orders_;
}

void AlipayKit::finishInAppForTesting(const Value& result) {
    ResultCallback callback;
    {
        std::lock_guard lock(mutex_);
        // The exchange empties the slot, so a second call finds nothing. The callback runs after
        // the lock is released, since one that calls payOrder would otherwise lock the same mutex
        // twice.
        callback = std::exchange(inAppCallback_, nullptr);
    }
    if (callback) callback(result);
}

// True means that the URL held a readable result, not that the payment succeeded. The scheme is
// not compared, and an empty callback is allowed.
bool AlipayKit::processOrderWithPaymentResult(const std::string& url,
                                              const ResultCallback& callback) const {
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return false;
    std::string_view rest = std::string_view(url).substr(schemeEnd + 3);
    const auto question = rest.find('?');
    // Trailing slashes are dropped next, so "safepay?" and "safepay/?" both match. Without a
    // question mark this is the whole rest, and the npos test refuses it.
    std::string_view host = rest.substr(0, question);
    while (host.ends_with('/')) host.remove_suffix(1);
    if (host != "safepay" || question == std::string_view::npos) return false;
    // Undoes resultURL in reverse order: the percent escapes come off first, then the JSON is
    // parsed.
    const auto decoded = Json::decode(percentDecode(rest.substr(question + 1)));
    if (!decoded || !decoded->isDictionary()) return false;
    if (callback) callback(*decoded);
    return true;
}

std::string AlipayKit::resultURL(const std::string& scheme, const Value& result) {
    return scheme + "://safepay/?" + percentEscape(Json::encode(result), "");
}

// Drops the stored callback as well, so a later test cannot reach what it captured.
void AlipayKit::resetForTesting() {
    std::lock_guard lock(mutex_);
    orders_.clear();
    inAppCallback_ = nullptr;
}

}  // namespace sys
