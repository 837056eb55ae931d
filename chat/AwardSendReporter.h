#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/NoDestructor.h"
#include "platform/kits/im/IMChatDelegate.h"
#include "platform/kits/im/IMMessage.h"
#include "rewards/PaidOrders.h"

// Keeps every paid red packet until the service knows it reached the other user. The order is
// written down, for the man who paid, the moment the payment succeeds; its message is attached
// once it is made, and its send noted for him, whoever is signed in when the IM client says so.
// Once the message is sent (the IM client's did-send callback, never for a message that failed) the
// order is reported ("/callback/pay/send_success" with its order id). A red packet whose message
// failed, or whose app closed before the send was confirmed, is sent again with the same message
// after the next IM login (resendUnsent); one whose message was never stored (the IM account was
// logged out) is sent then as it was made, with its id. A report that fails is tried again at once,
// up to kMaxAttempts times per order, and again at the next start, after each IM login and whenever
// the network comes back; an order whose report the report itself refuses
// (ServiceRefusal::refusesReport) is dropped, and no other answer drops it. The orders are kept by
// PaidOrders, which the pay screen shares.
class AwardSendReporter : public sys::IMChatDelegate {
public:
    static constexpr const char* kSendSuccessPath = "/callback/pay/send_success";
    // The pending orders of an account are kept in the user defaults under this key, a dot and
    // the account's user id. The key alone held one list for the whole device before.
    static constexpr const char* kPendingKey = PaidOrders::kKeptKey;
    static constexpr int kMaxAttempts = 3;

    using Order = PaidOrders::Order;

    static AwardSendReporter& sharedInstance();

    // Starts listening to the IM client's did-send callbacks, and to the kept orders the
    // service confirms (PaidOrders, which asks again at every sign-in and foreground).
    void startObserving();
    // The payment of the order `payer` paid succeeded: it is kept for him until it is reported.
    void paid(const std::string& payer, const std::string& orderID);
    // The red-packet message of the order `payer` paid was made.
    void attachMessage(const std::string& payer, const std::string& orderID,
                       const sys::IMMessage& message);
    // A red packet paid under a session of `account` that has ended: its message (text and
    // extension to the conversation `chatter`) is made and kept with the order, unsent, for
    // that account alone; it goes out with that account's next IM login (resendUnsent). An
    // order the service has not confirmed yet (`confirmed` false) is confirmed first, with that
    // account's own token, and its message goes out only once the service names it paid.
    void keepUnsent(const std::string& account, const std::string& orderID,
                    const std::string& chatter, const std::string& text, const sys::Value& ext,
                    bool confirmed);
    // The order's message was sent: reports it (kept until the service has taken it), for the
    // signed-in account or for `account`, who paid it.
    void reportSent(const std::string& orderID);
    void reportSent(const std::string& account, const std::string& orderID);
    // Tries every sent order still pending that is not under way.
    void retryPending();
    // After an IM login: sends again the message of every order whose message failed, reports
    // those whose message went out (unnoticed, or whose report is still outstanding), and has
    // the unconfirmed ones confirmed with the service, sending theirs once it names them paid.
    void resendUnsent();

    // The signed-in account's orders that wait for their message or their report.
    std::vector<Order> orders() const;
    // The ids of those whose message was sent and whose report is outstanding.
    std::vector<std::string> pendingOrders() const;
    // Reports sent whose answer has not come back yet.
    std::size_t reportsUnderWay() const { return inFlight_.size(); }

    void didSendMessage(const sys::IMMessagePtr& message,
                        const std::optional<sys::Error>& error) override;

    void resetForTesting();

private:
    friend class sys::NoDestructor<AwardSendReporter>;
    AwardSendReporter() = default;

    void send(const std::string& account, const std::string& orderID);
    // The user who sent a red packet's message: its sender entry, when it names the IM account
    // the message went out from, else the signed-in user when it went out from his; "" for
    // anyone else.
    static std::string payerOf(const sys::IMMessage& message);
    // The IM user name of `account` when the IM client is logged in as him (the IM login may
    // still be his after another sign-in in the app).
    static std::optional<std::string> ownIMLogin(const std::string& account);
    // Sends the order `account` paid, its kept message, (again) through his IM login `self`.
    void sendMessageOf(const std::string& account, const Order& order, const std::string& self);
    // A kept order the service has just confirmed: its message goes out through his own login.
    void confirmed(const std::string& account, const Order& order);

    std::set<std::string> inFlight_;
    std::map<std::string, int> failures_;
    std::shared_ptr<AwardSendReporter> self_;
};
