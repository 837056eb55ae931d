#include <optional>
#include <string>

#include "platform/kits/PaymentNotice.h"
#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/ServiceDay.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/Money.h"
#include "tools/demoservice/endpoints/ProviderOrders.h"
#include "tools/demoservice/endpoints/TextLimits.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {
namespace {

// Red packets: ordered by WeChat or Alipay and not paid yet (status -1), paid (0), waiting to
// be opened once their chat message was reported sent (1), opened by the goddess (2). A
// goddess earns ten points per yuan.
constexpr std::int64_t kUnpaid = -1;
constexpr std::int64_t kPaid = 0;
constexpr std::int64_t kWaiting = 1;
constexpr std::int64_t kOpened = 2;
constexpr const char* kBalanceType = "3";
constexpr const char* kWeChatType = "2";
constexpr const char* kAlipayType = "1";
constexpr std::int64_t kStartingBalanceFen = 200 * 100;
constexpr std::int64_t kMinimumFen = 100;
constexpr std::int64_t kFenPerPoint = 10;
// The prefix of the prepay id a WeChat order carries (its order id follows).
constexpr std::string_view kPrepayPrefix = "wx";
// Orders by WeChat or Alipay a man may leave unpaid in a day (UTC+8): each is a row kept.
constexpr std::int64_t kDailyUnpaidOrders = 50;

std::int64_t storedFen(const Row& packet) {
    return Money::fenOf(packet.get("price").asString()).value_or(0);
}

// What the man spent from his balance: the packets he paid from it.
std::int64_t balanceFen(Store& store, std::int64_t uid) {
    std::int64_t spent = 0;
    for (const Row& packet :
         store.query("SELECT price FROM red_packets WHERE sender = ? AND channel = ?",
                     {uid, kBalanceType})) {
        spent += storedFen(packet);
    }
    return kStartingBalanceFen - spent;
}

// The red packet of "order_id", seen by one of its two users.
Row ownRedPacket(const ApiRequest& request) {
    const auto packet = request.store().queryOne("SELECT * FROM red_packets WHERE order_id = ?",
                                                 {request.required("order_id")});
    const std::int64_t uid = *request.userId();
    if (!packet ||
        (packet->get("sender").asInt() != uid && packet->get("receiver").asInt() != uid)) {
        throw ApiError(kNotFound, "没有这个红包");
    }
    return *packet;
}

// The balance and the payment methods of the red-packet screen.
ApiReply payType(const ApiRequest& request) {
    return ApiReply::success(sys::Value::dictionary(
        {{"unused_num", Money::yuanText(balanceFen(request.store(), *request.userId()))},
         {"msg", "恭喜发财"},
         {"unused_status", "1"},
         {"wx_status", "1"},
         {"alipay_status", "1"}}));
}

// The amount asked for, exactly: a plain decimal of at least one yuan.
std::int64_t askedFen(const ApiRequest& request) {
    const std::string price = request.required("price");
    if (Money::isPastTheLargestAmount(price)) {
        throw ApiError(kBadRequest,
                       "红包金额不能超过" + std::to_string(Money::kMaxFen / 100) + "元");
    }
    const auto fen = Money::fenOf(price);
    if (!fen || *fen <= 0) throw ApiError(kBadRequest, "请输入正确的红包金额");
    if (*fen < kMinimumFen) throw ApiError(kBadRequest, "红包金额不能低于1元哦");
    return *fen;
}

// Creates a red packet: paid from the man's balance at once, or ordered by WeChat or Alipay
// with the details the provider's kit needs, unpaid until the provider reports the payment.
// The order id is the client's to send.
ApiReply payLists(const ApiRequest& request) {
    Store& store = request.store();
    const std::int64_t uid = *request.userId();
    const Row receiver = existingUser(store, request.required("uid"));
    const std::int64_t receiverId = receiver.get("uid").asInt();
    if (receiverId == uid) throw ApiError(kBadRequest, "不能给自己发红包");
    // A man sends red packets to the goddesses he chats with.
    if (!isMan(existingUser(store, std::to_string(uid)))) {
        throw ApiError(kBadRequest, "只有男士可以发红包");
    }
    if (!isGoddess(receiver)) throw ApiError(kBadRequest, "只能给女神发红包");
    const std::int64_t fen = askedFen(request);
    const std::string message =
        limitedText(request, "msg", TextLimits::kRedPacketNote, "留言要精练哦（30字以内）");
    const std::string type = request.text("type");
    if (type != kBalanceType && type != kWeChatType && type != kAlipayType) {
        throw ApiError(kBadRequest, "请选择支付方式");
    }
    const bool fromBalance = type == kBalanceType;
    if (fromBalance && fen > balanceFen(store, uid)) throw ApiError(kBadRequest, "余额不足");
    if (!fromBalance &&
        store.queryOne("SELECT COUNT(*) AS n FROM red_packets WHERE sender = ? AND status = ?"
                       " AND at >= ?",
                       {uid, kUnpaid, serviceDayStart(request.now())})
                ->get("n")
                .asInt() >= kDailyUnpaidOrders) {
        throw ApiError(kBadRequest, "今天未支付的订单太多了，先完成支付吧");
    }
    const std::string price = Money::yuanText(fen);
    store.run(
        "INSERT INTO red_packets (sender, receiver, price, msg, status, at, channel)"
        " VALUES (?, ?, ?, ?, ?, ?, ?)",
        {uid, receiverId, price, message, fromBalance ? kPaid : kUnpaid, request.now(), type});
    const std::int64_t id = store.lastInsertId();
    const std::string orderID = "RP" + std::to_string(id);
    store.run("UPDATE red_packets SET order_id = ? WHERE id = ?", {orderID, id});
    const std::string receiverText = std::to_string(receiverId);
    auto reply = sys::Value::dictionary({{"order_id", orderID}});
    if (fromBalance) {
        writeLog("user " + std::to_string(uid) + " paid red packet " + orderID + " for " +
                 receiverText);
    } else {
        writeLog("user " + std::to_string(uid) + " ordered red packet " + orderID + " for " +
                 receiverText + " by " + (type == kWeChatType ? "WeChat" : "Alipay") +
                 ": unpaid until the payment is reported");
    }
    if (type == kWeChatType) {
        reply.asDictionary()->set("wx_str", weChatPayFields(std::string(kPrepayPrefix) + orderID,
                                                            orderID, request.now()));
    }
    if (type == kAlipayType)
        reply.asDictionary()->set("ali_str", alipayOrderString(orderID, price));
    return ApiReply::success(reply);
}

// The order a provider's notification names: a WeChat prepay id or an Alipay order id.
std::optional<std::string> notifiedOrder(const FormParams& params, std::string& channelType) {
    const std::string channel = params.find("channel").value_or("");
    const std::string ref = params.find("trade_ref").value_or("");
    if (channel == "wechat" && ref.starts_with(kPrepayPrefix)) {
        channelType = kWeChatType;
        return ref.substr(kPrepayPrefix.size());
    }
    if (channel == "alipay" && !ref.empty()) {
        channelType = kAlipayType;
        return ref;
    }
    return std::nullopt;
}

// The payment provider reports an order paid: signed with the key the service shares with
// it, for an order of its channel (and, when it says, of the amount asked).
ApiReply payNotify(const ApiRequest& request, const std::string& key) {
    if (key.empty()) throw ApiError(kBadSignature, "未开通支付通知");
    sys::PaymentNotice::Fields fields;
    for (const auto& [name, value] : request.params().plain()) fields.emplace(name, value);
    const auto sign = fields.find(sys::PaymentNotice::kSignKey);
    if (sign == fields.end() || sign->second != sys::PaymentNotice::sign(key, fields)) {
        throw ApiError(kBadSignature, "签名错误");
    }
    std::string channel;
    const auto orderID = notifiedOrder(request.params(), channel);
    Store& store = request.store();
    const auto packet =
        orderID ? store.queryOne("SELECT * FROM red_packets WHERE order_id = ? AND channel = ?",
                                 {*orderID, channel})
                : std::nullopt;
    if (!packet) throw ApiError(kNotFound, "没有这个订单");
    if (const auto fee = request.params().find("total_fee");
        fee && Money::fenOf(*fee) != std::optional(storedFen(*packet))) {
        throw ApiError(kBadRequest, "金额不符");
    }
    if (store.run("UPDATE red_packets SET status = ? WHERE id = ? AND status = ?",
                  {kPaid, packet->get("id"), kUnpaid}) > 0) {
        writeLog("red packet " + *orderID + " paid by " +
                 (channel == kWeChatType ? "WeChat" : "Alipay"));
    }
    return ApiReply::success();
}

// The sender's chat message went out: the paid red packet now waits for the goddess. An
// unpaid one stays unpaid (the payment kits report a payment before the app hears of it).
ApiReply sendSuccess(const ApiRequest& request) {
    const Row packet = ownRedPacket(request);
    if (packet.get("sender").asInt() != *request.userId())
        throw ApiError(kNotFound, "没有这个红包");
    if (packet.get("status").asInt() == kUnpaid) throw ApiError(kBadRequest, "红包尚未支付");
    request.store().run("UPDATE red_packets SET status = ? WHERE order_id = ? AND status = ?",
                        {kWaiting, packet.get("order_id"), kPaid});
    return ApiReply::success();
}

// A red packet's state for one of its two users; a person trying the app sees in the log what
// the service told the sender of his order.
ApiReply getOrder(const ApiRequest& request) {
    const Row packet = ownRedPacket(request);
    if (packet.get("sender").asInt() == *request.userId()) {
        writeLog("red packet " + packet.get("order_id").asString() + " looked up by its sender: " +
                 (packet.get("status").asInt() == kUnpaid ? "unpaid" : "paid"));
    }
    sys::Value data = userJson(
        existingUser(request.store(), std::to_string(packet.get("sender").asInt())), request);
    const std::int64_t status = packet.get("status").asInt();
    auto& fields = *data.asDictionary();
    fields.set("price", Money::yuanText(storedFen(packet)));
    fields.set("point", std::to_string(storedFen(packet) / kFenPerPoint));
    fields.set("msg", packet.get("msg").asString());
    fields.set("order_id", packet.get("order_id").asString());
    fields.set("status", std::to_string(status));
    fields.set("hint", status == kOpened   ? "红包已领取，积分已存入你的账户"
                       : status == kUnpaid ? "红包尚未支付"
                                           : "红包等待领取");
    fields.set("link", request.absoluteUrl("show/points"));
    return ApiReply::success(data);
}

// The goddess opens a red packet that waits for her.
ApiReply acceptOrder(const ApiRequest& request) {
    const Row packet = ownRedPacket(request);
    if (packet.get("receiver").asInt() != *request.userId())
        throw ApiError(kNotFound, "没有这个红包");
    switch (packet.get("status").asInt()) {
        case kWaiting:
            break;
        case kOpened:
            throw ApiError(kBadRequest, "红包已领取");
        case kUnpaid:
            throw ApiError(kBadRequest, "红包尚未支付");
        default:  // paid, its message not reported sent yet
            throw ApiError(kBadRequest, "红包暂时不能领取");
    }
    request.store().run("UPDATE red_packets SET status = ? WHERE order_id = ?",
                        {kOpened, packet.get("order_id")});
    earnPoints(request.store(), *request.userId(), storedFen(packet) / kFenPerPoint);
    return ApiReply::success();
}

}  // namespace

void addPayEndpoints(ServiceDefinition& service) {
    service.table(
        "CREATE TABLE IF NOT EXISTS red_packets ("
        " id INTEGER PRIMARY KEY,"
        " order_id TEXT UNIQUE,"
        " sender INTEGER NOT NULL,"
        " receiver INTEGER NOT NULL,"
        " price TEXT NOT NULL,"
        " msg TEXT NOT NULL DEFAULT '',"
        " status INTEGER NOT NULL,"
        " at INTEGER NOT NULL,"
        " channel TEXT NOT NULL DEFAULT '3')");
    service.seed("red_packets", "red_packets.json");

    Router& routes = service.routes();
    routes.get("/callback/pay/pay_type", payType, {.access = Access::SignedIn, .readsOnly = true});
    // A payment: the client's nonce makes its retries answer the first payment's reply; it is
    // on disk before it is answered.
    routes.get("/callback/pay/pay_lists", payLists,
               {.access = Access::SignedIn, .idempotent = true, .durable = true});
    routes.get("/callback/pay/send_success", sendSuccess, {.access = Access::SignedIn});
    routes.get("/callback/pay/get_order", getOrder,
               {.access = Access::SignedIn, .readsOnly = true});
    routes.get("/callback/pay/accept_order", acceptOrder, {.access = Access::SignedIn});
    // From the payment providers (their kits' stand-ins), not from the app; the payment it
    // reports is on disk before the provider hears it was taken.
    routes.post(sys::PaymentNotice::kPath,
                [key = service.payNotifyKey()](const ApiRequest& request) {
                    return payNotify(request, *key);
                },
                {.signature = SignatureRule::byHandler(), .durable = true});
}

}  // namespace demoservice
