#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/BoundStep.h"
#include "platform/foundation/Value.h"

namespace sys {

// Alipay's app kit: pays an order string signed by the service, then Alipay answers by opening
// "<return scheme>://safepay/?<percent-escaped JSON>"; processOrderWithPaymentResult reads that
// result ({"resultStatus", "memo", "result"}; "9000" is a success). This implementation records
// the orders; tests hand the app such a URL. In demo mode the kit asks the person to confirm in
// a plain dialog and answers through the app's open-URL callback.
class AlipayKit {
public:
    using ResultCallback = BoundStep<void(const Value& result)>;

    static constexpr const char* kSuccessStatus = "9000";
    static constexpr const char* kCancelledStatus = "6001";
    static constexpr double kDemoAnswerDelay = 0.5;

    struct Order {
        std::string orderString;
        std::string fromScheme;
    };

    static AlipayKit& shared();
    AlipayKit(const AlipayKit&) = delete;
    AlipayKit& operator=(const AlipayKit&) = delete;

    // `callback` hears the result only when the payment ends inside the app (no Alipay app);
    // with the app, the result comes back through the return URL.
    void payOrder(std::string orderString, std::string fromScheme, ResultCallback callback);
    std::vector<Order> orders() const;
    // Ends the latest order inside the app: its callback hears `result` (once).
    void finishInAppForTesting(const Value& result);

    // Reads a "safepay" return URL and calls `callback` with the result dictionary; false (and no
    // call) for any other URL.
    bool processOrderWithPaymentResult(const std::string& url,
                                       const ResultCallback& callback) const;
    // The return URL that carries a result.
    static std::string resultURL(const std::string& scheme, const Value& result);

    void resetForTesting();

private:
    AlipayKit() = default;

    mutable std::mutex mutex_;
    std::vector<Order> orders_;
    ResultCallback inAppCallback_;
};

}  // namespace sys
