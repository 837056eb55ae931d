#include "chat/AwardSendReporter.h"

#include <algorithm>

#include "account/UserCenter.h"
#include "chat/ChatActionCode.h"
#include "chat/LianxuPushManger.h"
#include "chat/MessageExt.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TestReset.h"
#include "platform/kits/im/IMClient.h"
#include "rewards/ServiceRefusal.h"
#include "shell/HttpRequestEngine.h"

namespace {

PaidOrders& kept() {
    return PaidOrders::shared();
}

// The report's own refusal (its red packet unpaid, or no such red packet of his), which trying
// again cannot mend. Anything else (the service's trouble, a refusal it gives before it reads
// the report: an unknown path, an unreadable body, a repeated parameter, a signature, a limit)
// says nothing of the report, which goes again.
bool refusedForGood(const sys::Error& error) {
    return ServiceRefusal::refusesReport(error.code, error.domain);
}

// A red packet's message as kept with its order: its text and extension as compact JSON.
std::string contentOf(const std::string& text, const sys::Value& ext) {
    return sys::Json::encode(sys::Value::dictionary({{"text", text}, {"ext", ext}}));
}

}  // namespace

AwardSendReporter& AwardSendReporter::sharedInstance() {
    static sys::NoDestructor<AwardSendReporter> reporter;
    [[maybe_unused]] static const bool registered = [] {
        sys::TestReset::add([] { reporter->resetForTesting(); });
        // The kept orders the service confirms later are this reporter's to send.
        kept().setKeptConfirmed([](const std::string& account, const Order& order) {
            reporter->confirmed(account, order);
        });
        return true;
    }();
    return *reporter;
}

void AwardSendReporter::startObserving() {
    // The IM client holds its delegates weakly: this lives for the whole process.
    if (!self_) self_ = std::shared_ptr<AwardSendReporter>(this, [](AwardSendReporter*) {});
    auto& client = sys::IMClient::shared();
    client.removeDelegate(this);
    client.addDelegate(std::static_pointer_cast<sys::IMChatDelegate>(self_));
    kept().startObserving();
}

void AwardSendReporter::didSendMessage(const sys::IMMessagePtr& message,
                                       const std::optional<sys::Error>& error) {
    if (error || !message) return;
    const sys::Value ext = message->ext();
    if (MessageExt::stringForKey(ext, MessageExt::kAction) != toString(ChatActionCode::RedPacket)) {
        return;
    }
    const std::string orderID = MessageExt::stringForKey(ext, MessageExt::kOrderId);
    // The man who paid is the message's sender, whoever is signed in when the IM client
    // reports it (his send may end after a logout or another sign-in).
    const std::string payer = payerOf(*message);
    if (!orderID.empty() && !payer.empty()) reportSent(payer, orderID);
}

void AwardSendReporter::paid(const std::string& payer, const std::string& orderID) {
    if (orderID.empty()) return;
    kept().update(payer, orderID, [](Order&) {});
}

void AwardSendReporter::attachMessage(const std::string& payer, const std::string& orderID,
                                      const sys::IMMessage& message) {
    if (orderID.empty()) return;
    const auto body = message.firstBody();
    const std::string content = contentOf(body ? body->text : std::string(), message.ext());
    kept().update(payer, orderID, [&](Order& order) {
        order.chatter = message.conversationChatter();
        order.messageID = message.messageId();
        order.content = content;
    });
}

void AwardSendReporter::keepUnsent(const std::string& account, const std::string& orderID,
                                   const std::string& chatter, const std::string& text,
                                   const sys::Value& ext, bool confirmed) {
    if (orderID.empty() || chatter.empty()) return;
    const std::string content = contentOf(text, ext);
    kept().update(account, orderID, [&](Order& order) {
        if (!order.messageID.empty()) return;
        order.chatter = chatter;
        order.messageID = sys::IMMessage::newId();
        order.content = content;
        order.confirmed = order.confirmed && confirmed;
    });
}

void AwardSendReporter::reportSent(const std::string& orderID) {
    reportSent(UserCenter::currentUserID(), orderID);
}

void AwardSendReporter::reportSent(const std::string& account, const std::string& orderID) {
    if (orderID.empty()) return;
    kept().update(account, orderID, [](Order& order) { order.sent = true; });
    failures_.erase(orderID);
    // Another account's report waits for his own sign-in (send goes only under his token).
    send(account, orderID);
}

std::string AwardSendReporter::payerOf(const sys::IMMessage& message) {
    const sys::Value sender = message.ext()[MessageExt::kSender];
    const std::string uid = MessageExt::stringForKey(sender, MessageExt::kUid);
    // The sender entry counts only when it names the IM account the message went out from;
    // without one, the message went out from the signed-in user's own account, or nobody's.
    if (!uid.empty() && LianxuPushManger::chatIDForUserID(uid) == message.from()) return uid;
    const std::string signedIn = UserCenter::currentUserID();
    if (!signedIn.empty() && LianxuPushManger::chatIDForUserID(signedIn) == message.from()) {
        return signedIn;
    }
    return {};
}

void AwardSendReporter::retryPending() {
    const std::string account = UserCenter::currentUserID();
    for (const std::string& orderID : pendingOrders()) {
        if (inFlight_.contains(orderID)) continue;
        failures_.erase(orderID);
        send(account, orderID);
    }
}

std::optional<std::string> AwardSendReporter::ownIMLogin(const std::string& account) {
    const std::string self = sys::IMClient::shared().loginInfo()["username"].asString();
    if (self.empty() || account.empty() || self != LianxuPushManger::chatIDForUserID(account)) {
        return std::nullopt;
    }
    return self;
}

void AwardSendReporter::resendUnsent() {
    // Only the signed-in user's own IM login sends his red packets.
    const std::string account = UserCenter::currentUserID();
    const auto self = ownIMLogin(account);
    if (!self) return;
    retryPending();
    for (const Order& order : orders()) {
        if (order.sent || order.messageID.empty()) continue;
        if (order.confirmed) sendMessageOf(account, order, *self);
    }
    kept().confirmKept();
}

void AwardSendReporter::confirmed(const std::string& account, const Order& order) {
    const auto self = ownIMLogin(account);
    if (self && !order.sent && !order.messageID.empty()) sendMessageOf(account, order, *self);
}

void AwardSendReporter::sendMessageOf(const std::string& account, const Order& order,
                                      const std::string& self) {
    auto& client = sys::IMClient::shared();
    const sys::IMMessagePtr message = client.storedMessage(order.chatter, self, order.messageID);
    if (!message) {
        // Never stored: made again as it was, with its id, and sent.
        const auto content = sys::Json::decode(order.content);
        if (!content || !content->isDictionary()) return;
        auto again = std::make_shared<sys::IMMessage>(
            order.messageID, order.chatter,
            std::vector{sys::IMMessageBody::textBody((*content)["text"].asString())});
        again->setExt((*content)["ext"]);
        client.sendMessage(again);
        return;
    }
    switch (message->deliveryState()) {
        case sys::IMMessageStatus::Failed:
            client.resendMessage(message);
            break;
        case sys::IMMessageStatus::Delivered:
            // His, whoever is signed in now: the IM login may lag behind another sign-in.
            reportSent(account, order.orderID);
            break;
        default:
            // On its way: the client sends what it left after its login by itself.
            break;
    }
}

void AwardSendReporter::send(const std::string& account, const std::string& orderID) {
    // The report goes with the signed-in user's token: another user's would be refused for good.
    if (account.empty() || account != UserCenter::currentUserID()) return;
    inFlight_.insert(orderID);
    HttpRequestEngine::sharedInstance().makeLastingRequestFromUrl(
        LastingRequest::RedPacketReport, kSendSuccessPath, HttpRequestEngine::kGet,
        sys::Value::dictionary({{MessageExt::kOrderId, orderID}}),
        [this, account, orderID](const std::shared_ptr<RequestOperation>&, const sys::Value&) {
            inFlight_.erase(orderID);
            failures_.erase(orderID);
            kept().forget(account, orderID);
        },
        [this, account, orderID](const std::shared_ptr<RequestOperation>&,
                                 const sys::Error& error) {
            inFlight_.erase(orderID);
            if (refusedForGood(error)) {
                sys::Log::write("red packet " + orderID + ": the service refused its report (" +
                                error.domain + "); not tried again");
                failures_.erase(orderID);
                kept().forget(account, orderID);
                return;
            }
            if (++failures_[orderID] < kMaxAttempts) send(account, orderID);
        });
}

std::vector<AwardSendReporter::Order> AwardSendReporter::orders() const {
    return kept().ordersOf(UserCenter::currentUserID());
}

std::vector<std::string> AwardSendReporter::pendingOrders() const {
    std::vector<std::string> ids;
    for (const Order& order : orders()) {
        if (order.sent) ids.push_back(order.orderID);
    }
    return ids;
}

void AwardSendReporter::resetForTesting() {
    inFlight_.clear();
    failures_.clear();
    sys::IMClient::shared().removeDelegate(this);
}
