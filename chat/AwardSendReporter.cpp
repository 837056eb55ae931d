#include "chat/AwardSendReporter.h"

#include <algorithm>

#include "chat/ChatActionCode.h"
#include "chat/MessageExt.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/im/IMClient.h"
#include "shell/HttpRequestEngine.h"

AwardSendReporter& AwardSendReporter::sharedInstance() {
    static sys::NoDestructor<AwardSendReporter> reporter;
    [[maybe_unused]] static const bool registered =
        (sys::TestReset::add([] { reporter->resetForTesting(); }), true);
    return *reporter;
}

void AwardSendReporter::startObserving() {
    // The IM client holds its delegates weakly: this lives for the whole process.
    if (!self_) self_ = std::shared_ptr<AwardSendReporter>(this, [](AwardSendReporter*) {});
    auto& client = sys::IMClient::shared();
    client.removeDelegate(this);
    client.addDelegate(std::static_pointer_cast<sys::IMChatDelegate>(self_));
}

void AwardSendReporter::didSendMessage(const sys::IMMessagePtr& message,
                                       const std::optional<sys::Error>& error) {
    if (error || !message) return;
    const sys::Value ext = message->ext();
    if (MessageExt::stringForKey(ext, MessageExt::kAction) != toString(ChatActionCode::RedPacket)) {
        return;
    }
    const std::string orderID = MessageExt::stringForKey(ext, MessageExt::kOrderId);
    if (!orderID.empty()) reportSent(orderID);
}

void AwardSendReporter::reportSent(const std::string& orderID) {
    if (orderID.empty()) return;
    setPending(orderID, true);
    failures_.erase(orderID);
    send(orderID);
}

void AwardSendReporter::retryPending() {
    for (const std::string& orderID : pendingOrders()) {
        if (inFlight_.contains(orderID)) continue;
        failures_.erase(orderID);
        send(orderID);
    }
}

void AwardSendReporter::send(const std::string& orderID) {
    inFlight_.insert(orderID);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kSendSuccessPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{MessageExt::kOrderId, orderID}}), nullptr,
        [this, orderID](const std::shared_ptr<RequestOperation>&, const sys::Value&) {
            inFlight_.erase(orderID);
            failures_.erase(orderID);
            setPending(orderID, false);
        },
        [this, orderID](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            inFlight_.erase(orderID);
            if (++failures_[orderID] < kMaxAttempts) send(orderID);
        });
}

std::vector<std::string> AwardSendReporter::pendingOrders() const {
    std::vector<std::string> orders;
    const sys::Value stored = sys::UserDefaults::standard().objectForKey(kPendingKey);
    if (!stored.isArray()) return orders;
    for (const sys::Value& order : *stored.asArray()) {
        if (order.isString() && !order.asString().empty()) orders.push_back(order.asString());
    }
    return orders;
}

void AwardSendReporter::setPending(const std::string& orderID, bool pending) {
    std::vector<std::string> orders = pendingOrders();
    const auto found = std::find(orders.begin(), orders.end(), orderID);
    if (pending == (found != orders.end())) return;
    if (pending) {
        orders.push_back(orderID);
    } else {
        orders.erase(found);
    }
    sys::Value list = sys::Value::array();
    for (const std::string& order : orders) list.asArray()->push_back(order);
    sys::UserDefaults::standard().setObject(list, kPendingKey);
}

void AwardSendReporter::resetForTesting() {
    inFlight_.clear();
    failures_.clear();
    sys::IMClient::shared().removeDelegate(this);
}
