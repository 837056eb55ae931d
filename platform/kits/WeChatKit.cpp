/*
 * Stands in for WeChat's app on the sending side and reads its answers on the receiving side. A
 * send records the request and reports whether it was accepted; the answer arrives later, as a URL
 * under the registered app id, which handleOpenURL turns into a response for the delegate. In demo
 * mode the kit builds that URL itself with returnURL and opens the app with it after a delay, so
 * demo answers take the same path as real ones. registerApp has to come first: without an app id,
 * sends are refused and no URL is recognised. One mutex guards the registration, the installed
 * flag and the recorded requests.
 */
#include "platform/kits/WeChatKit.h"

#include <map>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/KitDemoMode.h"
#include "platform/kits/PaymentNotice.h"
#include "platform/uikit/Application.h"

namespace sys {

namespace {

// "a=1&b=2" -> {a: 1, b: 2}; the values are the kit's own plain texts.
std::map<std::string, std::string> queryItems(std::string_view query) {
    std::map<std::string, std::string> items;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        const auto eq = part.find('=');
        // A part without '=' is skipped. The split is at the first '=', so "a=b=c" gives a: "b=c";
        // a key that comes twice keeps its last value.
        if (eq != std::string_view::npos) {
            items[std::string(part.substr(0, eq))] = std::string(part.substr(eq + 1));
        }
        // Needed to end the loop: npos + 1 wraps round to 0, so without the break the last part
        // would be read again for ever.
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return items;
}

}  // namespace

WeChatKit& WeChatKit::shared() {
    // The outer static runs the lambda once, so the reset is added once however often shared() is
    // called. The kit is a static too, which lets the captureless reset callback name it.
    static WeChatKit& instance = []() -> WeChatKit& {
        static WeChatKit kit;
        TestReset::add([] { kit.resetForTesting(); });
        return kit;
    }();
    return instance;
}

bool WeChatKit::registerApp(std::string appId, std::string description) {
    std::lock_guard lock(mutex_);
    appId_ = std::move(appId);
    description_ = std::move(description);
    // An empty id is stored as well, which leaves the kit unregistered: sends then answer false.
    return !appId_.empty();
}

std::string WeChatKit::appId() const {
    std::lock_guard lock(mutex_);
    return appId_;
}

std::string WeChatKit::appDescription() const {
    std::lock_guard lock(mutex_);
    return description_;
}

bool WeChatKit::isWXAppInstalled() const {
    std::lock_guard lock(mutex_);
    return installed_;
}

void WeChatKit::setInstalledForTesting(bool installed) {
    std::lock_guard lock(mutex_);
    installed_ = installed;
}

bool WeChatKit::sendAuthRequest(std::string scope, std::string state) {
    {
        // The lock ends with this block, because answerLater below reaches appId(), which takes
        // the same non-recursive mutex.
        std::lock_guard lock(mutex_);
        if (appId_.empty() || !installed_) return false;
        // The state is copied, not moved: the demo answer below has to carry it back.
        authRequests_.push_back({std::move(scope), state});
    }
    if (KitDemoMode::isOn()) {
        KitDemoMode::log("WeChat kit", "authorisation approved for the demo account");
        answerLater(
            {WeChatResponse::Kind::Auth, WeChatResponse::kSuccess, kDemoAuthCode, state, {}});
    }
    return true;
}

bool WeChatKit::sendPayRequest(WeChatPayRequest request) {
    {
        std::lock_guard lock(mutex_);
        if (appId_.empty() || !installed_) return false;
        // Recorded as a copy, since the prepay id is still read below for the log and the two
        // callbacks.
        payRequests_.push_back(request);
    }
    if (KitDemoMode::isOn()) {
        KitDemoMode::log("WeChat kit",
                         "payment request " + request.prepayId + " awaits confirmation");
        // Nothing is answered until a button is pressed. Both callbacks hold their own copy of the
        // prepay id, as the request is gone by then.
        KitDemoMode::confirm(
            "微信支付", "确认支付这笔订单？", unbound([key = request.prepayId] {
                KitDemoMode::log("WeChat kit", "payment confirmed");
                // As WeChat's server does, the merchant's service hears of the payment before
                // the app does.
                PaymentNotice::send(
                    {{"channel", "wechat"}, {"trade_ref", key}}, unbound([key](bool taken) {
                        KitDemoMode::log("WeChat kit",
                                         taken ? "payment reported to the service"
                                               : "the service did not take the payment");
                        // Reached whether or not the service took the notice; `taken` changes the
                        // log line alone. The answer's delay starts here, after the service's
                        // reply.
                        WeChatKit::shared().answerLater(
                            {WeChatResponse::Kind::Pay, WeChatResponse::kSuccess, {}, {}, key});
                    }));
            }),
            unbound([key = request.prepayId] {
                // A cancelled payment skips the notice and goes straight to the app's answer.
                KitDemoMode::log("WeChat kit", "payment cancelled");
                WeChatKit::shared().answerLater(
                    {WeChatResponse::Kind::Pay, WeChatResponse::kUserCancel, {}, {}, key});
            }));
    }
    return true;
}

std::vector<WeChatKit::AuthRequest> WeChatKit::authRequests() const {
    std::lock_guard lock(mutex_);
    return authRequests_;
}

std::vector<WeChatPayRequest> WeChatKit::payRequests() const {
    std::lock_guard lock(mutex_);
    return payRequests_;
}

bool WeChatKit::isReturnURL(const std::string& url) const {
    const std::string id = appId();
    // With no id registered the prefix would be just "://", so an empty id is ruled out first.
    return !id.empty() && url.starts_with(id + "://");
}

std::optional<WeChatResponse> WeChatKit::responseForURL(const std::string& url) const {
    if (!isReturnURL(url)) return std::nullopt;
    std::string_view rest(url);
    rest.remove_prefix(rest.find("://") + 3);
    const auto question = rest.find('?');
    std::string_view host = rest.substr(0, question);
    while (host.ends_with('/')) host.remove_suffix(1);
    const auto items = queryItems(question == std::string_view::npos ? std::string_view{}
                                                                     : rest.substr(question + 1));
    const auto item = [&items](const char* key) {
        const auto it = items.find(key);
        // A missing item and an empty one look the same to the code below: both are an empty text.
        return it == items.end() ? std::string() : it->second;
    };

    WeChatResponse response;
    if (host == "oauth") {
        response.kind = WeChatResponse::Kind::Auth;
        response.code = item("code");
        response.state = item("state");
        // An authorisation without a code was refused.
        response.errCode =
            response.code.empty() ? WeChatResponse::kUserCancel : WeChatResponse::kSuccess;
        return response;
    }
    // Any host other than "oauth" and "pay" is read as a message response, "share" among them.
    response.kind = host == "pay" ? WeChatResponse::Kind::Pay : WeChatResponse::Kind::Message;
    // A missing or empty "ret" counts as a failure, not as success, although errCode starts out as
    // kSuccess.
    response.errCode =
        item("ret").empty() ? WeChatResponse::kCommonError : TextNumbers::integerValue(item("ret"));
    response.returnKey = item("returnKey");
    return response;
}

bool WeChatKit::handleOpenURL(const std::string& url,
                              const std::weak_ptr<WeChatKitDelegate>& delegate) {
    const auto response = responseForURL(url);
    // The result tells whether the URL was the kit's, not whether somebody heard of it: true also
    // when the delegate is gone.
    if (!response) return false;
    if (const auto listener = delegate.lock()) listener->onResp(*response);
    return true;
}

std::string WeChatKit::returnURL(const WeChatResponse& response) const {
    const std::string base = appId() + "://";
    switch (response.kind) {
        case WeChatResponse::Kind::Auth:
            // No errCode travels in this form. An empty code stands for a refusal, and
            // responseForURL reads it back as kUserCancel.
            return base + "oauth?code=" + response.code + "&state=" + response.state;
        case WeChatResponse::Kind::Pay:
            // For a confirmed "prepay-1" this gives "pay/?returnKey=prepay-1&ret=0" after the
            // base; responseForURL drops the slash after "pay" again.
            return base + "pay/?returnKey=" + response.returnKey +
                   "&ret=" + std::to_string(response.errCode);
        case WeChatResponse::Kind::Message:
            break;
    }
    return base + "share?ret=" + std::to_string(response.errCode);
}

void WeChatKit::answerLater(WeChatResponse response) const {
    // The WeChat app answers by opening this app with its return URL.
    RunLoop::main().postAfter(kDemoAnswerDelay, unbound([url = returnURL(response)] {
                                  // The URL was built when the answer was scheduled, so
                                  // registering another app id during the delay doesn't change it.
                                  Application::shared().receiveOpenURL(url, "com.tencent.xin");
                              }));
}

void WeChatKit::resetForTesting() {
    std::lock_guard lock(mutex_);
    appId_.clear();
    description_.clear();
    // Back to the initial value, true, so a test that took WeChat away doesn't affect the next
    // one.
    installed_ = true;
    authRequests_.clear();
    payRequests_.clear();
}

}  // namespace sys
