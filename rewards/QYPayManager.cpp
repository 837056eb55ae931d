#include "rewards/QYPayManager.h"

#include "account/UserCenter.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/URL.h"
#include "platform/kits/AlipayKit.h"

std::shared_ptr<QYPayManager> QYPayManager::sharedInstance() {
    static const std::shared_ptr<QYPayManager> instance = [] {
        auto made = std::make_shared<QYPayManager>();
        sys::TestReset::add([made] { made->paymentResult_ = nullptr; });
        return made;
    }();
    return instance;
}

bool QYPayManager::handleOpenURL(const std::string& url) {
    const auto parsed = sys::URL::parse(url);
    if (parsed && parsed->host == "safepay") {
        const std::weak_ptr<QYPayManager> weak = weak_from_this();
        return sys::AlipayKit::shared().processOrderWithPaymentResult(
            url, [weak](const sys::Value& result) {
                const auto self = weak.lock();
                if (!self) return;
                const bool success =
                    result["resultStatus"].asString() == sys::AlipayKit::kSuccessStatus;
                self->finishPayment(success, result["memo"].asString());
            });
    }
    return sys::WeChatKit::shared().handleOpenURL(url, weak_from_this());
}

void QYPayManager::onResp(const sys::WeChatResponse& response) {
    // Opened URLs arrive on the main thread: the sign-in goes on there.
    if (response.kind == sys::WeChatResponse::Kind::Auth) {
        UserCenter::sharedInstance().onResp(response);
        return;
    }
    if (response.kind != sys::WeChatResponse::Kind::Pay) return;
    finishPayment(response.errCode == sys::WeChatResponse::kSuccess, {});
}

void QYPayManager::finishPayment(bool success, const std::string& message) {
    if (auto result = std::exchange(paymentResult_, nullptr)) result(success, message);
}
