#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/kits/WeChatKit.h"

// The one way the app pays with WeChat Pay or Alipay, and where both answer when they hand
// control back. At most one payment is pending; it is tagged with its channel and the order the
// kit names it by (WeChat's prepay id, Alipay's trade number). An answer is matched by the
// order it names: one for the pending payment ends it; one for any other order (a payment this
// process replaced, or one of an earlier process that the system stopped while the man was in
// the paying app) goes to the order kept for him (PaidOrders::kitAnswered). A payment replaced
// while pending, and one whose answer names no order, end undecided. A kit's word is never
// final: the caller confirms a paid (or undecided) payment with the service before it shows it
// as paid. When the app comes back from the paying app and no answer follows within
// kAnswerGrace, the payment ends undecided, so the caller asks the service instead of waiting
// for good. WeChat's authorisation answers go on to the session's WeChat sign-in.
class QYPayManager : public sys::WeChatKitDelegate,
                     public std::enable_shared_from_this<QYPayManager> {
public:
    enum class Channel { WeChat, Alipay };

    struct Outcome {
        enum class Kind {
            Paid,        // the kit reports the payment made
            NotPaid,     // failed or cancelled
            Processing,  // the kit is still processing it (Alipay's "8000"): ask the service
            Unknown,     // an unknown answer or none: ask the service
        };
        Kind kind = Kind::NotPaid;
        std::string resultText;  // Alipay's "result" of a paid payment
        std::string message;     // why the payment could not start, when it could not
    };
    using Callback = std::function<void(const Outcome&)>;

    static constexpr const char* kReturnScheme = "drapolix";
    static constexpr const char* kBadOrderMessage = "订单信息有误，无法支付";
    // How long after the app is active again the paying app's answer may still come (it
    // arrives as an opened URL around the return).
    static constexpr double kAnswerGrace = 2.0;

    static std::shared_ptr<QYPayManager> sharedInstance();

    // Registers the app's WeChat id, described by the app version.
    void registerWechatAPPID();

    // Starts a WeChat payment with the service's fields ("appid", "partnerid", "prepayid",
    // "package", "noncestr", "timestamp", "sign"); incomplete fields end it at once, not paid
    // (with kBadOrderMessage), and so does a request the kit refuses to send (no app id
    // registered, WeChat not installed): no answer would ever come for it.
    void wechatPay(const sys::Value& fields, Callback callback);
    // Starts an Alipay payment of the service's order string.
    void alipay(const std::string& orderString, Callback callback);

    // A URL whose host is "safepay" goes to Alipay's result processing, any other to WeChat's
    // with this manager as delegate. Always answers true.
    bool handleOpenURL(const std::string& url);
    void handleCallbackInfoOfAlipay(const sys::Value& result);
    void onResp(const sys::WeChatResponse& response) override;

    bool isPaymentPending() const { return pending_.has_value(); }
    // The trade number an Alipay order string (or a paid result) names; "" when none.
    static std::string alipayTradeNo(const std::string& text);

    QYPayManager() = default;
    // Forgets the pending payment, as a restart of the app does.
    void resetForTesting();

private:
    struct Pending {
        Channel channel;
        std::string order;  // WeChat: the prepay id; Alipay: the trade number
        Callback callback;
        std::uint64_t serial = 0;  // tells this payment from a later one of the same order
        bool leftApp = false;      // the app went inactive while it was pending
    };

    static Outcome alipayOutcome(const sys::Value& result);
    // A kit's answer for the order it names.
    void answer(Channel channel, const std::string& order, Outcome outcome);
    void start(Channel channel, std::string order, Callback callback);
    void finish(Channel channel, const std::string& order, Outcome outcome);
    // Watches the app leave and come back while a payment is pending.
    void watchTheApp();
    void appCameBack();

    std::optional<Pending> pending_;
    std::uint64_t alipaySerial_ = 0;
    std::uint64_t paymentSerial_ = 0;
};
