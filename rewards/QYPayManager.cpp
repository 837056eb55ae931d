#include "rewards/QYPayManager.h"

#include <charconv>
#include <cmath>

#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/URL.h"
#include "platform/kits/AlipayKit.h"
#include "platform/uikit/Application.h"
#include "rewards/PaidOrders.h"
#include "shell/AppKeys.h"
#include "ui/GlobalConfig.h"

namespace {

// The service sends some fields as numbers (the timestamp): read them as their text.
std::string fieldText(const sys::Value& value) {
    if (value.isString()) return value.asString();
    if (value.isInt()) return std::to_string(value.asInt());
    if (value.isDouble() && std::isfinite(value.asDouble()) &&
        value.asDouble() == std::floor(value.asDouble())) {
        return std::to_string(static_cast<std::int64_t>(value.asDouble()));
    }
    return {};
}

// A positive 32-bit timestamp, or none.
std::optional<std::uint32_t> timestampOf(const std::string& text) {
    std::uint32_t stamp = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), stamp);
    if (error != std::errc{} || end != text.data() + text.size() || stamp == 0) return {};
    return stamp;
}

QYPayManager::Outcome::Kind alipayKind(const std::string& status) {
    using Kind = QYPayManager::Outcome::Kind;
    if (status == sys::AlipayKit::kSuccessStatus) return Kind::Paid;
    // Failed, cancelled, network error: the payment was not made.
    if (status == "4000" || status == sys::AlipayKit::kCancelledStatus || status == "6002") {
        return Kind::NotPaid;
    }
    // The payment is being processed: the money is on its way.
    if (status == "8000") return Kind::Processing;
    // "6004" unknown, anything else: only the service knows.
    return Kind::Unknown;
}

}  // namespace

std::shared_ptr<QYPayManager> QYPayManager::sharedInstance() {
    static const std::shared_ptr<QYPayManager> instance = [] {
        auto made = std::make_shared<QYPayManager>();
        sys::TestReset::add([made] { made->resetForTesting(); });
        return made;
    }();
    return instance;
}

void QYPayManager::resetForTesting() {
    pending_.reset();
    alipaySerial_ = 0;
    sys::NotificationCenter::defaultCenter().removeObserver(this);
}

void QYPayManager::registerWechatAPPID() {
    sys::WeChatKit::shared().registerApp(
        AppKeys::weChatAppId(),
        GlobalConfig::convertToString(sys::Value(GlobalConfig::appVersion())));
}

void QYPayManager::wechatPay(const sys::Value& fields, Callback callback) {
    sys::WeChatPayRequest request;
    request.openId = fieldText(fields["appid"]);
    request.partnerId = fieldText(fields["partnerid"]);
    request.prepayId = fieldText(fields["prepayid"]);
    request.package = fieldText(fields["package"]);
    request.nonceStr = fieldText(fields["noncestr"]);
    request.sign = fieldText(fields["sign"]);
    const auto stamp = timestampOf(fieldText(fields["timestamp"]));
    start(Channel::WeChat, request.prepayId, std::move(callback));
    const bool complete = !request.partnerId.empty() && !request.prepayId.empty() &&
                          !request.nonceStr.empty() && !request.package.empty() && stamp &&
                          !request.sign.empty();
    if (complete) {
        request.timeStamp = *stamp;
        if (sys::WeChatKit::shared().sendPayRequest(request)) return;
    }
    finish(Channel::WeChat, request.prepayId,
           {Outcome::Kind::NotPaid, {}, complete ? "" : kBadOrderMessage});
}

void QYPayManager::alipay(const std::string& orderString, Callback callback) {
    std::string tradeNo = alipayTradeNo(orderString);
    // An order string without a trade number is told from others by its call alone.
    if (tradeNo.empty()) tradeNo = "call." + std::to_string(++alipaySerial_);
    start(Channel::Alipay, tradeNo, std::move(callback));
    const std::weak_ptr<QYPayManager> weak = weak_from_this();
    // The answer inside the app is its own call's, whatever it names.
    sys::AlipayKit::shared().payOrder(
        orderString, kReturnScheme,
        lastingAnswer(LastingStep::KitPaymentAnswer, [weak, tradeNo](const sys::Value& result) {
            if (const auto self = weak.lock()) {
                self->answer(Channel::Alipay, tradeNo, alipayOutcome(result));
            }
        }));
}

std::string QYPayManager::alipayTradeNo(const std::string& text) {
    static constexpr std::string_view kKey = "out_trade_no=\"";
    const std::size_t at = text.find(kKey);
    if (at == std::string::npos || (at > 0 && text[at - 1] != '&')) return {};
    const std::size_t start = at + kKey.size();
    const std::size_t end = text.find('"', start);
    return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

bool QYPayManager::handleOpenURL(const std::string& url) {
    const auto parsed = sys::URL::parse(url);
    if (parsed && parsed->host == "safepay") {
        const std::weak_ptr<QYPayManager> weak = weak_from_this();
        sys::AlipayKit::shared().processOrderWithPaymentResult(
            url, lastingAnswer(LastingStep::KitPaymentAnswer, [weak](const sys::Value& result) {
                if (const auto self = weak.lock()) self->handleCallbackInfoOfAlipay(result);
            }));
    } else {
        sys::WeChatKit::shared().handleOpenURL(url, weak_from_this());
    }
    return true;
}

QYPayManager::Outcome QYPayManager::alipayOutcome(const sys::Value& result) {
    const auto kind = alipayKind(GlobalConfig::convertToString(result["resultStatus"]));
    return {kind,
            kind == Outcome::Kind::Paid ? GlobalConfig::convertToString(result["result"]) : "",
            {}};
}

void QYPayManager::handleCallbackInfoOfAlipay(const sys::Value& result) {
    const std::string named = alipayTradeNo(GlobalConfig::convertToString(result["result"]));
    if (!named.empty()) return answer(Channel::Alipay, named, alipayOutcome(result));
    // An answer that names no order cannot say the pending payment failed or was made (it
    // may be a replaced payment's): the service tells.
    if (pending_ && pending_->channel == Channel::Alipay) {
        const std::string order = pending_->order;
        finish(Channel::Alipay, order, {Outcome::Kind::Unknown, {}, {}});
    }
}

void QYPayManager::onResp(const sys::WeChatResponse& response) {
    // Opened URLs arrive on the main thread: the sign-in goes on there.
    if (response.kind == sys::WeChatResponse::Kind::Auth) {
        UserCenter::sharedInstance().onResp(response);
        return;
    }
    if (response.kind != sys::WeChatResponse::Kind::Pay) return;
    answer(Channel::WeChat, response.returnKey,
           {response.errCode == sys::WeChatResponse::kSuccess ? Outcome::Kind::Paid
                                                              : Outcome::Kind::NotPaid,
            {},
            {}});
}

void QYPayManager::answer(Channel channel, const std::string& order, Outcome outcome) {
    if (pending_ && pending_->channel == channel && pending_->order == order) {
        return finish(channel, order, std::move(outcome));
    }
    // No payment of this process waits for it (the app was restarted while the man was in the
    // paying app, or the payment was replaced): the order it names is the one kept.
    using Kind = Outcome::Kind;
    PaidOrders::shared().kitAnswered(
        order, outcome.kind == Kind::NotPaid   ? PaidOrders::KitAnswer::NotPaid
               : outcome.kind == Kind::Unknown ? PaidOrders::KitAnswer::Undecided
                                               : PaidOrders::KitAnswer::Paid);
}

void QYPayManager::start(Channel channel, std::string order, Callback callback) {
    // A payment still pending ends undecided: its callback has the service confirm it, and a
    // late answer of it is matched with its kept order.
    if (pending_) {
        const Channel replacedChannel = pending_->channel;
        const std::string replacedOrder = pending_->order;
        finish(replacedChannel, replacedOrder, {Outcome::Kind::Unknown, {}, {}});
    }
    pending_ = Pending{channel, std::move(order), std::move(callback), ++paymentSerial_, false};
    watchTheApp();
}

void QYPayManager::finish(Channel channel, const std::string& order, Outcome outcome) {
    if (!pending_ || pending_->channel != channel || pending_->order != order) return;
    const Callback callback = std::move(pending_->callback);
    pending_.reset();
    sys::NotificationCenter::defaultCenter().removeObserver(this);
    if (callback) callback(outcome);
}

void QYPayManager::watchTheApp() {
    auto& center = sys::NotificationCenter::defaultCenter();
    center.removeObserver(this);
    const auto left = [this](const sys::Notification&) {
        if (pending_) pending_->leftApp = true;
    };
    center.addObserver(this, sys::kApplicationWillResignActiveNotification, left);
    center.addObserver(this, sys::kApplicationDidEnterBackgroundNotification, left);
    center.addObserver(this, sys::kApplicationDidBecomeActiveNotification,
                       [this](const sys::Notification&) { appCameBack(); });
}

void QYPayManager::appCameBack() {
    if (!pending_ || !pending_->leftApp) return;
    pending_->leftApp = false;
    const std::weak_ptr<QYPayManager> weak = weak_from_this();
    postAfterLasting(
        LastingStep::KitPaymentAnswer, kAnswerGrace, [weak, serial = pending_->serial] {
            const auto self = weak.lock();
            if (!self || !self->pending_ || self->pending_->serial != serial) return;
            // Back without an answer: the paying app will not give one; the service knows.
            const std::string order = self->pending_->order;
            self->finish(self->pending_->channel, order, {Outcome::Kind::Unknown, {}, {}});
        });
}
