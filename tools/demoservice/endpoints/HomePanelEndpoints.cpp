#include <string>

#include "platform/foundation/Json.h"
#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/ErrorCodes.h"
#include "tools/demoservice/endpoints/CountedRows.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/GoodsJson.h"
#include "tools/demoservice/endpoints/Relations.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {

namespace {

// How much of a profile is filled in, in percent of the fields the editors offer.
std::string profileCompleteness(const Row& user) {
    static constexpr const char* kFields[] = {"nickname", "avatar",  "photo",  "city",
                                              "star",     "hobbies", "height", "weight"};
    int filled = 0;
    for (const char* field : kFields) {
        const sys::Value value = user.get(field);
        if (value.isString() && !value.asString().empty()) ++filled;
    }
    return std::to_string(filled * 100 / static_cast<int>(std::size(kFields)));
}

Row caller(const ApiRequest& request) {
    const auto user =
        request.store().queryOne("SELECT * FROM users WHERE uid = ?", {*request.userId()});
    if (!user) throw ApiError(kNotFound, "这个用户不存在");
    return *user;
}

std::string countOf(const ApiRequest& request, const char* sql, std::int64_t uid) {
    const auto row = request.store().queryOne(sql, {uid});
    return row ? row->get("n").numberText() : "0";
}

// The man's side panel: his purchases, his profile's completeness and his goddesses. A
// goddess's chat tools ask about the man of the chat by "uid".
ApiReply boyInfo(const ApiRequest& request) {
    const Row user = wardrobeOwner(request);
    const std::int64_t uid = user.get("uid").asInt();
    return ApiReply::success(sys::Value::dictionary({
        {"buy_num", counted::countOf(request.store(), counted::kPurchases, uid)},
        // The goods his fitting room lists ("goods_like_listall").
        {"fitting_num", counted::countOf(request.store(), counted::kCollection, uid)},
        {"info_num", profileCompleteness(user)},
        {"girl_num", counted::countOf(request.store(), counted::kGoddesses, uid)},
    }));
}

// The goddess's side panel: her card's texts, points and fans.
ApiReply goddessCard(const ApiRequest& request) {
    const Row user = caller(request);
    const std::int64_t uid = *request.userId();
    const auto decoded = sys::Json::decode(user.get("tags").asString());
    const sys::Value tags = decoded && decoded->isArray() ? *decoded : sys::Value::array();
    return ApiReply::success(sys::Value::dictionary({
        {"info_num", profileCompleteness(user)},
        {"msg", "本周热度"},
        {"content", "多回复男士的消息可以提升热度"},
        {"multiple", "1.5"},
        {"linkwebview", request.absoluteUrl("/show/point_mall")},
        {"point_count", std::to_string(goddessPoints(request.store(), uid))},
        {"follow_num", counted::countOf(request.store(), counted::kFans, uid)},
        {"tags", tags},
        {"vip", user.get("vip").numberText()},
        {"percentage", "60"},
        {"order_status", "1"},
    }));
}

// Fitting rooms of the goddess whose goods changed since she last looked.
ApiReply unreadNum(const ApiRequest& request) {
    const std::string rooms =
        countOf(request, "SELECT COUNT(*) AS n FROM fitting_rooms WHERE uid = ? AND status = '1'",
                *request.userId());
    return ApiReply::success(sys::Value::dictionary({{"fitting_room_num", rooms}}));
}

// Goods sets are unlocked for stylists: the demo's VIP goddesses.
ApiReply checkCollocation(const ApiRequest& request) {
    const Row user = caller(request);
    const bool stylist = user.get("vip").isNumber() && user.get("vip").asInt() == 1;
    return ApiReply::success(sys::Value::dictionary({
        {"status", stylist ? "1" : "0"},
        {"point", std::to_string(goddessPoints(request.store(), *request.userId()))},
    }));
}

// Whose list: "uid" when given, else the caller's own. A man's likes are his private data:
// anyone his data is not open to hears there is no such user.
sys::Value listOwner(const ApiRequest& request) {
    const std::int64_t uid = request.integer("uid", *request.userId());
    const auto user = request.store().queryOne("SELECT sex FROM users WHERE uid = ?", {uid});
    if (user && isMan(*user) &&
        !mayReadWardrobe(request.store(), *request.userId(), uid, request.now())) {
        throw ApiError(kNotFound, "这个用户不存在");
    }
    return sys::Value(uid);
}

// The scenes a user liked: the scenes whose goods the user collected from them.
ApiReply likedScenes(const ApiRequest& request) {
    auto list = sys::Value::array();
    for (const Row& row : request.store().query(
             "SELECT s.sid, s.info, g.pic FROM goods_collections c"
             " JOIN scenes s ON c.type = '1' AND CAST(c.detailid AS INTEGER) = s.sid"
             " JOIN goods g ON g.gid = s.gid WHERE c.uid = ? ORDER BY s.sid",
             {listOwner(request)})) {
        list.asArray()->push_back(sys::Value::dictionary({
            {"sid", cellText(row, "sid")},
            {"info", cellText(row, "info")},
            {"photo", request.absoluteUrl(cellText(row, "pic"))},
        }));
    }
    return ApiReply::success(sys::Value::dictionary({{"list", list}}));
}

}  // namespace

void addHomePanelEndpoints(ServiceDefinition& service) {
    auto& routes = service.routes();
    routes.get("/api/user/boy_info", boyInfo, {.access = Access::SignedIn, .readsOnly = true});
    routes.get("/api/user/nv_user_list", goddessCard,
               {.access = Access::SignedIn, .readsOnly = true});
    routes.get("/api/user/unread_num", unreadNum, {.access = Access::SignedIn, .readsOnly = true});
    routes.get("/api/user/check_collocation", checkCollocation,
               {.access = Access::SignedIn, .readsOnly = true});
    routes.get("/api/user/love", likedScenes, {.access = Access::SignedIn, .readsOnly = true});
}

}  // namespace demoservice
