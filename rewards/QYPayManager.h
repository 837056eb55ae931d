#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/kits/WeChatKit.h"

// The payment manager: payments come back to the app as opened URLs; Alipay's ("safepay")
// and WeChat's are read here and end the payment in progress. WeChat's authorisation answers
// go on to the session's WeChat sign-in.
class QYPayManager : public sys::WeChatKitDelegate,
                     public std::enable_shared_from_this<QYPayManager> {
public:
    // (success, the service's words for the outcome).
    using PaymentResult = std::function<void(bool success, const std::string& message)>;

    static std::shared_ptr<QYPayManager> sharedInstance();

    // A URL whose host is "safepay" goes to Alipay's result processing, any other to WeChat's
    // with this manager as delegate. Answers whether one of them took it.
    bool handleOpenURL(const std::string& url);

    // Who hears how the payment in progress ended (told once, then forgotten).
    void setPaymentResult(PaymentResult result) { paymentResult_ = std::move(result); }

    void onResp(const sys::WeChatResponse& response) override;

    QYPayManager() = default;

private:
    void finishPayment(bool success, const std::string& message);

    PaymentResult paymentResult_;
};
