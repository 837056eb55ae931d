// The profile pages: a goddess's shows, a man's goods (his fitting room's, for him and his
// goddesses), a man's fitting room and a goddess's level.

#include <algorithm>
#include <ctime>
#include <string>

#include "platform/foundation/TextNumbers.h"
#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/ErrorCodes.h"
#include "tools/demoservice/Paging.h"
#include "tools/demoservice/Router.h"
#include "tools/demoservice/endpoints/CountedRows.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/GoodsJson.h"
#include "tools/demoservice/endpoints/Relations.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {
namespace {

constexpr std::int64_t kShowsPerPage = 6;
constexpr std::int64_t kGoodsPerPage = 10;
constexpr std::int64_t kZoneOffset = 8 * 3600;
constexpr std::int64_t kBuyersPerLevel = 10;
constexpr std::int64_t kTopLevel = 5;

// "05-12" in the service's time zone (UTC+8).
std::string dayText(std::int64_t seconds) {
    const auto local = static_cast<std::time_t>(seconds + kZoneOffset);
    std::tm parts{};
    gmtime_r(&local, &parts);
    char text[8];
    std::strftime(text, sizeof text, "%m-%d", &parts);
    return text;
}

std::string likesOf(Store& store, const sys::Value& gid) {
    const auto row =
        store.queryOne("SELECT COUNT(*) AS n FROM goods_collections WHERE gid = ?", {gid});
    return row ? cellText(*row, "n") : std::string("0");
}

bool likedByCaller(const ApiRequest& request, const sys::Value& gid) {
    const auto uid = request.userId();
    return uid && request.store().queryOne(
                      "SELECT 1 FROM goods_collections WHERE uid = ? AND gid = ?", {*uid, gid});
}

// The shown user and the avatars of the people around them (a goddess's fans, a man's
// goddesses) with their number (the family row's count, "buyer_num" of a goddess and
// "goddess_num" of a man), and the page's list and cursor beside them.
sys::Value profilePage(const ApiRequest& request, const Row& user, sys::Value page) {
    Store& store = request.store();
    const bool man = user.get("sex").isNumber() && user.get("sex").asInt() == 1;
    sys::Value json = userJson(user, request);
    auto& fields = *json.asDictionary();
    const char* people = man ? counted::kGoddesses : counted::kFans;
    auto family = sys::Value::array();
    for (const Row& other : store.query(std::string("SELECT u.avatar") + people + " ORDER BY u.uid",
                                        {user.get("uid")})) {
        family.asArray()->push_back(sys::Value(request.absoluteUrl(cellText(other, "avatar"))));
    }
    fields.set("family", family);
    fields.set(man ? "goddess_num" : "buyer_num", counted::countOf(store, people, user.get("uid")));
    const std::string nickname = cellText(user, "nickname");
    fields.set("share_title", (man ? "" : std::string("女神")) + nickname + "的主页");
    fields.set("share_msg", nickname + "在这里帮人挑衣服，来看看吧");
    fields.set("share_img", request.absoluteUrl(cellText(user, "avatar")));
    fields.set("share_url", request.absoluteUrl("show/user/" + cellText(user, "uid")));
    fields.set("list", page.asDictionary()->get("list"));
    fields.set("nextpage", page.asDictionary()->get("nextpage"));
    return json;
}

Row userOfRequest(const ApiRequest& request) {
    return existingUser(request.store(), request.required("uid"));
}

// A goddess's shows: her scenes, newest first, each with its photo, comment, voice and likes.
ApiReply goddessShows(const ApiRequest& request) {
    const Row goddess = userOfRequest(request);
    Store& store = request.store();
    const Paging paging(request, kShowsPerPage);
    const auto scenes = store.query(
        "SELECT s.sid, s.uid, s.gid, s.info, s.voice IS NOT NULL AS voiced, s.created_at, g.pic"
        " FROM scenes s JOIN goods g ON g.gid = s.gid WHERE s.uid = ?"
        " ORDER BY s.created_at DESC, s.sid DESC LIMIT ? OFFSET ?",
        {goddess.get("uid"), paging.limit(), paging.offset()});
    sys::Value page = paging.page(scenes, [&](const Row& scene) {
        const std::string picture = request.absoluteUrl(cellText(scene, "pic"));
        const bool voiced = scene.get("voiced").asInt() != 0;
        return sys::Value::dictionary({
            {"sid", cellText(scene, "sid")},
            {"uid", cellText(scene, "uid")},
            {"gid", cellText(scene, "gid")},
            {"photo", picture},
            {"img", picture},
            {"num", "1"},
            {"format_time", dayText(scene.get("created_at").asInt())},
            {"info", voiced ? std::string() : cellText(scene, "info")},
            {"voice", voiced
                          ? request.absoluteUrl("/scene/voice/" + cellText(scene, "sid") + ".amr")
                          : std::string()},
            {"count", likesOf(store, scene.get("gid"))},
            {"fav", likedByCaller(request, scene.get("gid")) ? "1" : "0"},
        });
    });
    return ApiReply::success(profilePage(request, goddess, std::move(page)));
}

// The goods a man liked, newest first, each with the goddess who recommended it.
sys::Value likedGoodsPage(const ApiRequest& request, const sys::Value& uid) {
    const Paging paging(request, kGoodsPerPage);
    const auto rows = request.store().query(
        std::string("SELECT g.*, c.type AS source, c.detailid, c.goddess_uid,"
                    " (SELECT nickname FROM users u WHERE u.uid = c.goddess_uid) AS goddess_name,"
                    " (SELECT avatar FROM users u WHERE u.uid = c.goddess_uid) AS goddess_avatar") +
            counted::kCollection + " ORDER BY c.rowid DESC LIMIT ? OFFSET ?",
        {uid, paging.limit(), paging.offset()});
    return paging.page(rows, [&](const Row& row) {
        const std::string picture = request.absoluteUrl(cellText(row, "pic"));
        const bool byGoddess = !cellText(row, "goddess_name").empty();
        return sys::Value::dictionary({
            {"gid", cellText(row, "gid")},
            {"title", cellText(row, "title")},
            {"price", cellText(row, "price")},
            {"point", cellText(row, "point")},
            {"img", picture},
            {"photo", picture},
            {"status", cellText(row, "status")},
            {"uid", byGoddess ? cellText(row, "goddess_uid") : std::string()},
            {"nickname", byGoddess ? cellText(row, "goddess_name") : std::string()},
            {"avatar",
             byGoddess ? request.absoluteUrl(cellText(row, "goddess_avatar")) : std::string()},
            {"type", cellText(row, "source")},
            {"detailid", cellText(row, "detailid")},
            {"count", likesOf(request.store(), row.get("gid"))},
            {"fav", "1"},
        });
    });
}

// A man's page: him, his goddesses and his goods, which are his fitting room's (the goods he
// liked, each with the goddess who recommended it). Like his fitting room they are his and his
// goddesses'; anyone else sees his page without them.
ApiReply manShows(const ApiRequest& request) {
    const Row man = userOfRequest(request);
    const bool hisGoods =
        mayReadWardrobe(request.store(), *request.userId(), man.get("uid").asInt(), request.now());
    sys::Value goods =
        hisGoods ? likedGoodsPage(request, man.get("uid"))
                 : sys::Value::dictionary({{"list", sys::Value::array()}, {"nextpage", "0"}});
    return ApiReply::success(profilePage(request, man, std::move(goods)));
}

// A man's fitting room: his liked goods, for him and his goddesses.
ApiReply fittingRoom(const ApiRequest& request) {
    const Row man = wardrobeOwner(request);
    return ApiReply::success(likedGoodsPage(request, man.get("uid")));
}

// A goddess's level: the men she advised count towards the next one.
ApiReply goddessLevel(const ApiRequest& request) {
    const Row goddess = existingUser(request.store(), std::to_string(*request.userId()));
    const std::int64_t level =
        std::clamp<std::int64_t>(goddess.get("level_type").asInt(), 1, kTopLevel);
    // The men she advised are her fans, as her profile counts them.
    const std::int64_t buyers = sys::TextNumbers::integerValue(
        counted::countOf(request.store(), counted::kFans, goddess.get("uid")));
    const std::string now = "Lv." + std::to_string(level);
    if (level == kTopLevel) {
        return ApiReply::success(sys::Value::dictionary({{"title", "已是最高等级"},
                                                         {"now_level_name", now},
                                                         {"next_level_name", now},
                                                         {"percent", "100"}}));
    }
    const std::int64_t needed = (level + 1) * kBuyersPerLevel;
    const std::string next = "Lv." + std::to_string(level + 1);
    return ApiReply::success(sys::Value::dictionary({
        {"title", "再为" + std::to_string(std::max<std::int64_t>(needed - buyers, 0)) +
                      "人提供穿衣建议即可升到" + next},
        {"now_level_name", now},
        {"next_level_name", next},
        {"percent", std::to_string(std::min<std::int64_t>(buyers * 100 / needed, 100))},
    }));
}

}  // namespace

void addProfileEndpoints(ServiceDefinition& service) {
    service.seed("goods_collections", "goods_collections_profiles.json");
    Router& routes = service.routes();
    const RouteOptions reading{.access = Access::SignedIn, .readsOnly = true};
    routes.get("/api/user/nsshow", goddessShows, reading);
    routes.get("/api/user/boyshow_new", manShows, reading);
    routes.get("/api/goods/goods_like_listall", fittingRoom, reading);
    routes.get("/api/user/ns_level", goddessLevel, reading);
}

}  // namespace demoservice
