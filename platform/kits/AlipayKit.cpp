#include "platform/kits/AlipayKit.h"

#include <utility>

#include "platform/foundation/Json.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/kits/KitDemoMode.h"
#include "platform/uikit/Application.h"

namespace sys {

namespace {

void answerLater(const std::string& scheme, const char* status) {
    const std::string url = AlipayKit::resultURL(
        scheme, Dictionary{{"resultStatus", status}, {"memo", ""}, {"result", ""}});
    RunLoop::main().postAfter(AlipayKit::kDemoAnswerDelay, [url] {
        Application::shared().receiveOpenURL(url, "com.alipay.iphoneclient");
    });
}

}  // namespace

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
        orders_.push_back({orderString, fromScheme});
        inAppCallback_ = std::move(callback);
    }
    if (!KitDemoMode::isOn()) return;
    KitDemoMode::log("Alipay kit", "an order awaits confirmation");
    KitDemoMode::confirm(
        "支付宝", "确认支付这笔订单？",
        [fromScheme] {
            KitDemoMode::log("Alipay kit", "payment confirmed");
            answerLater(fromScheme, kSuccessStatus);
        },
        [fromScheme] {
            KitDemoMode::log("Alipay kit", "payment cancelled");
            answerLater(fromScheme, kCancelledStatus);
        });
}

std::vector<AlipayKit::Order> AlipayKit::orders() const {
    std::lock_guard lock(mutex_);
    return orders_;
}

void AlipayKit::finishInAppForTesting(const Value& result) {
    ResultCallback callback;
    {
        std::lock_guard lock(mutex_);
        callback = std::exchange(inAppCallback_, nullptr);
    }
    if (callback) callback(result);
}

bool AlipayKit::processOrderWithPaymentResult(const std::string& url,
                                              const ResultCallback& callback) const {
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return false;
    std::string_view rest = std::string_view(url).substr(schemeEnd + 3);
    const auto question = rest.find('?');
    std::string_view host = rest.substr(0, question);
    while (host.ends_with('/')) host.remove_suffix(1);
    if (host != "safepay" || question == std::string_view::npos) return false;
    const auto decoded = Json::decode(percentDecode(rest.substr(question + 1)));
    if (!decoded || !decoded->isDictionary()) return false;
    if (callback) callback(*decoded);
    return true;
}

std::string AlipayKit::resultURL(const std::string& scheme, const Value& result) {
    return scheme + "://safepay/?" + percentEscape(Json::encode(result), "");
}

void AlipayKit::resetForTesting() {
    std::lock_guard lock(mutex_);
    orders_.clear();
    inAppCallback_ = nullptr;
}

}  // namespace sys
