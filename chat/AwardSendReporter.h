#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/NoDestructor.h"
#include "platform/kits/im/IMChatDelegate.h"

// Tells the service that a paid red packet reached the other user ("/callback/pay/send_success"
// with its order id). The report goes out only once the red-packet message has been sent
// successfully (the IM client's did-send callback), never for a message that failed. A report
// that fails is tried again at once, up to kMaxAttempts times per order; an order still
// unreported stays on the list kept in the user defaults and is tried again at the next start
// of the app and whenever the network comes back, so no paid red packet is forgotten.
class AwardSendReporter : public sys::IMChatDelegate {
public:
    static constexpr const char* kSendSuccessPath = "/callback/pay/send_success";
    static constexpr const char* kPendingKey = "AwardSendPendingOrders";
    static constexpr int kMaxAttempts = 3;

    static AwardSendReporter& sharedInstance();

    // Starts listening to the IM client's did-send callbacks.
    void startObserving();
    // Reports the order (kept on the pending list until the service has taken it).
    void reportSent(const std::string& orderID);
    // Tries every order still pending that is not under way.
    void retryPending();

    // The orders that wait for the service to take their report.
    std::vector<std::string> pendingOrders() const;
    // Reports sent whose answer has not come back yet.
    std::size_t reportsUnderWay() const { return inFlight_.size(); }

    void didSendMessage(const sys::IMMessagePtr& message,
                        const std::optional<sys::Error>& error) override;

    void resetForTesting();

private:
    friend class sys::NoDestructor<AwardSendReporter>;
    AwardSendReporter() = default;

    void send(const std::string& orderID);
    void setPending(const std::string& orderID, bool pending);

    std::set<std::string> inFlight_;
    std::map<std::string, int> failures_;
    std::shared_ptr<AwardSendReporter> self_;
};
