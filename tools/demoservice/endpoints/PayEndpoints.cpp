#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/ProviderOrders.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {
namespace {

// Red packets: created paid (status 0), waiting to be opened once their chat message was
// reported sent (status 1), opened by the goddess (status 2). A goddess earns ten points per
// yuan.
constexpr std::int64_t kPaid = 0;
constexpr std::int64_t kWaiting = 1;
constexpr std::int64_t kOpened = 2;
constexpr const char* kBalanceType = "3";
constexpr const char* kWeChatType = "2";
constexpr const char* kAlipayType = "1";
constexpr double kStartingBalance = 200;

std::string yuan(double amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", amount);
    return text;
}

double balanceOf(Store& store, std::int64_t uid) {
    const auto spent = store.queryOne(
        "SELECT coalesce(sum(CAST(price AS REAL)), 0) AS spent FROM red_packets"
        " WHERE sender = ? AND channel = '3'",
        {uid});
    return kStartingBalance - (spent ? spent->get("spent").asDouble() : 0);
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
    return ApiReply::success(
        sys::Value::dictionary({{"unused_num", yuan(balanceOf(request.store(), *request.userId()))},
                                {"msg", "恭喜发财"},
                                {"unused_status", "1"},
                                {"wx_status", "1"},
                                {"alipay_status", "1"}}));
}

// Creates and pays a red packet from the man's balance, or creates it with the order details
// of WeChat or Alipay, whose (demo) provider counts it paid; the order id is the client's to send.
ApiReply payLists(const ApiRequest& request) {
    Store& store = request.store();
    const std::int64_t uid = *request.userId();
    const std::string receiver = request.required("uid");
    existingUser(store, receiver);
    if (receiver == std::to_string(uid)) throw ApiError(kBadRequest, "不能给自己发红包");
    const double price = std::strtod(request.required("price").c_str(), nullptr);
    if (!(price >= 1)) throw ApiError(kBadRequest, "红包金额不能低于1元哦");
    const std::string type = request.text("type");
    if (type != kBalanceType && type != kWeChatType && type != kAlipayType) {
        throw ApiError(kBadRequest, "请选择支付方式");
    }
    if (type == kBalanceType && price > balanceOf(store, uid)) {
        throw ApiError(kBadRequest, "余额不足");
    }
    store.run(
        "INSERT INTO red_packets (sender, receiver, price, msg, status, at, channel)"
        " VALUES (?, ?, ?, ?, ?, ?, ?)",
        {uid, receiver, yuan(price), request.text("msg"), kPaid, request.now(), type});
    const std::string orderID = "RP" + std::to_string(store.lastInsertId());
    store.run("UPDATE red_packets SET order_id = ? WHERE id = ?", {orderID, store.lastInsertId()});
    writeLog("user " + std::to_string(uid) + " paid red packet " + orderID + " for " + receiver);
    auto reply = sys::Value::dictionary({{"order_id", orderID}});
    if (type == kWeChatType)
        reply.asDictionary()->set("wx_str", weChatPayFields(orderID, request.now()));
    if (type == kAlipayType)
        reply.asDictionary()->set("ali_str", alipayOrderString(orderID, yuan(price)));
    return ApiReply::success(reply);
}

// The sender's chat message went out: the red packet now waits for the goddess.
ApiReply sendSuccess(const ApiRequest& request) {
    const Row packet = ownRedPacket(request);
    if (packet.get("sender").asInt() != *request.userId())
        throw ApiError(kNotFound, "没有这个红包");
    request.store().run("UPDATE red_packets SET status = ? WHERE order_id = ? AND status = ?",
                        {kWaiting, packet.get("order_id"), kPaid});
    return ApiReply::success();
}

ApiReply getOrder(const ApiRequest& request) {
    const Row packet = ownRedPacket(request);
    sys::Value data = userJson(
        existingUser(request.store(), std::to_string(packet.get("sender").asInt())), request);
    const double price = std::strtod(packet.get("price").asString().c_str(), nullptr);
    const bool opened = packet.get("status").asInt() == kOpened;
    auto& fields = *data.asDictionary();
    fields.set("price", packet.get("price").asString());
    fields.set("point", std::to_string(static_cast<std::int64_t>(price * 10)));
    fields.set("msg", packet.get("msg").asString());
    fields.set("order_id", packet.get("order_id").asString());
    fields.set("status", std::to_string(packet.get("status").asInt()));
    fields.set("hint", opened ? "红包已领取，积分已存入你的账户" : "红包等待领取");
    fields.set("link", request.absoluteUrl("show/points"));
    return ApiReply::success(data);
}

// The goddess opens a red packet that waits for her.
ApiReply acceptOrder(const ApiRequest& request) {
    const Row packet = ownRedPacket(request);
    if (packet.get("receiver").asInt() != *request.userId())
        throw ApiError(kNotFound, "没有这个红包");
    if (packet.get("status").asInt() != kWaiting) throw ApiError(kBadRequest, "红包已领取");
    request.store().run("UPDATE red_packets SET status = ? WHERE order_id = ?",
                        {kOpened, packet.get("order_id")});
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
    // A payment: the client's nonce makes its retries answer the first payment's reply.
    routes.get("/callback/pay/pay_lists", payLists,
               {.access = Access::SignedIn, .idempotent = true});
    routes.get("/callback/pay/send_success", sendSuccess, {.access = Access::SignedIn});
    routes.get("/callback/pay/get_order", getOrder,
               {.access = Access::SignedIn, .readsOnly = true});
    routes.get("/callback/pay/accept_order", acceptOrder, {.access = Access::SignedIn});
}

}  // namespace demoservice
