#include <string>

#include "platform/foundation/TextNumbers.h"
#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/Paging.h"
#include "tools/demoservice/ServiceDay.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/endpoints/CountedRows.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {
namespace {

// Chats a man may start a day (UTC+8 days), counted by the users he newly follows.
constexpr std::int64_t kDailyChats = 10;
constexpr std::int64_t kFansPageSize = 20;

// The goddesses a man ?1 chats with already: those he follows and those whose answer to a
// summons of his he chose (that chat opened with the summons, not with the gate).
constexpr const char* kChatPartners =
    "SELECT target FROM follows WHERE uid = ?1"
    " UNION SELECT a.goddess_uid FROM summon_answers a JOIN summon_calls c ON c.cid = a.cid"
    "  WHERE c.uid = ?1 AND a.chosen = 1";

bool chatsWith(Store& store, std::int64_t uid, const std::string& target) {
    return store
        .queryOne(std::string("SELECT 1 WHERE CAST(?2 AS INTEGER) IN (") + kChatPartners + ")",
                  {uid, target})
        .has_value();
}

// May the caller chat with "uid"? A profile without a nickname is sent to fill it in first; a
// man spends one of his daily chats on each user he has not chatted with yet (types 1, 2).
ApiReply checkFollow(const ApiRequest& request) {
    const std::int64_t uid = *request.userId();
    Store& store = request.store();
    const std::string target = request.required("uid");
    existingUser(store, target);
    const Row me = existingUser(store, std::to_string(uid));
    if (me.get("nickname").asString().empty()) {
        return ApiReply::success(sys::Value::dictionary(
            {{"user_status", "0"}, {"call_nums", ""}, {"msg", "先完善你的资料，再开始聊天吧"}}));
    }
    const std::string type = request.text("type");
    const bool man = me.get("sex").isInt() && me.get("sex").asInt() == 1;
    if (!man || type == "3" || chatsWith(store, uid, target)) {
        return ApiReply::success(
            sys::Value::dictionary({{"user_status", "1"}, {"call_nums", ""}, {"msg", ""}}));
    }
    // A follow of a goddess he chose in a summons started no new chat.
    const auto used = store.queryOne(
        "SELECT count(*) AS n FROM follows WHERE uid = ?1 AND at >= ?2 AND target NOT IN"
        " (SELECT a.goddess_uid FROM summon_answers a JOIN summon_calls c ON c.cid = a.cid"
        "  WHERE c.uid = ?1 AND a.chosen = 1)",
        {uid, serviceDayStart(request.now())});
    const std::int64_t left = kDailyChats - (used ? used->get("n").asInt() : 0);
    const std::string msg =
        left > 0 ? "和TA聊天将用掉一次今天的聊天机会，还剩" + std::to_string(left) + "次"
                 : "今天的聊天机会已经用完了，明天再来吧";
    return ApiReply::success(sys::Value::dictionary(
        {{"user_status", "1"}, {"call_nums", std::to_string(left)}, {"msg", msg}}));
}

ApiReply follow(const ApiRequest& request) {
    const std::int64_t uid = *request.userId();
    Store& store = request.store();
    const std::string target = request.required("uid");
    existingUser(store, target);
    store.run("INSERT OR IGNORE INTO follows (uid, target, at) VALUES (?, ?, ?)",
              {uid, target, request.now()});
    writeLog("user " + std::to_string(uid) + " follows " + target);
    return ApiReply::success();
}

// The caller's fast replies, oldest first, as every change answers them.
ApiReply replyList(const ApiRequest& request) {
    const auto rows = request.store().query(
        "SELECT id, name FROM fast_replies WHERE uid = ? ORDER BY id", {*request.userId()});
    sys::Array list;
    for (const Row& row : rows) {
        list.push_back(sys::Value::dictionary(
            {{"id", std::to_string(row.get("id").asInt())}, {"name", row.get("name")}}));
    }
    return ApiReply::success(
        sys::Value::dictionary({{"list", sys::Value(std::move(list))}, {"nextpage", "0"}}));
}

std::string replyText(const ApiRequest& request) {
    std::string name = request.required("name");
    if (name.size() > 1000) throw ApiError(kBadRequest, "快捷回复太长了");
    return name;
}

// A user's fast replies: a handful fill the chat's panel; this many is plenty.
constexpr std::int64_t kMaxFastReplies = 50;

ApiReply addReply(const ApiRequest& request) {
    if (request.store()
            .queryOne("SELECT COUNT(*) AS n FROM fast_replies WHERE uid = ?", {*request.userId()})
            ->get("n")
            .asInt() >= kMaxFastReplies) {
        throw ApiError(kBadRequest, "快捷回复最多" + std::to_string(kMaxFastReplies) + "条");
    }
    request.store().run("INSERT INTO fast_replies (uid, name) VALUES (?, ?)",
                        {*request.userId(), replyText(request)});
    return replyList(request);
}

// Only the caller's own replies change.
ApiReply editReply(const ApiRequest& request) {
    if (request.store().run("UPDATE fast_replies SET name = ? WHERE id = ? AND uid = ?",
                            {replyText(request), request.integer("id", 0), *request.userId()}) ==
        0) {
        throw ApiError(kBadRequest, "这条快捷回复不存在");
    }
    return replyList(request);
}

ApiReply deleteReply(const ApiRequest& request) {
    if (request.store().run("DELETE FROM fast_replies WHERE id = ? AND uid = ?",
                            {request.integer("id", 0), *request.userId()}) == 0) {
        throw ApiError(kBadRequest, "这条快捷回复不存在");
    }
    return replyList(request);
}

// The group a fan of the caller's falls in: his seeded group, or "新粉丝" (type 3 of
// fan_groups.json) for a fan without one, such as the man of a summons she just won. Only her
// fans (relations) are in a group, so the groups hold the fans her other screens count.
constexpr const char* kFansWithGroup =
    " FROM relations r JOIN users ON users.uid = r.man_uid LEFT JOIN fan_group_members m"
    " ON m.goddess = r.goddess_uid AND m.fan = r.man_uid"
    " WHERE r.goddess_uid = ? AND COALESCE(m.type_id, 3) = ?";

// The caller's fans by group: size, share of her fans, the service's average share and the
// first fans' entries.
ApiReply groupList(const ApiRequest& request) {
    const std::int64_t uid = *request.userId();
    Store& store = request.store();
    const std::int64_t fans =
        sys::TextNumbers::integerValue(counted::countOf(store, counted::kFans, uid));
    sys::Array list;
    for (const Row& group : store.query("SELECT * FROM fan_groups ORDER BY type_id")) {
        const auto members =
            store.query(std::string("SELECT users.*") + kFansWithGroup + " ORDER BY users.uid",
                        {uid, group.get("type_id")});
        sys::Array users;
        for (const Row& member : members) {
            users.push_back(relationRowJson(member, request, member.get("uid").asInt(), uid));
        }
        const auto count = static_cast<std::int64_t>(members.size());
        list.push_back(
            sys::Value::dictionary({{"type_id", std::to_string(group.get("type_id").asInt())},
                                    {"title", group.get("title")},
                                    {"num", std::to_string(count)},
                                    {"percent", std::to_string(fans > 0 ? count * 100 / fans : 0)},
                                    {"avg", group.get("avg")},
                                    {"list", sys::Value(std::move(users))}}));
    }
    return ApiReply::success(
        sys::Value::dictionary({{"list", sys::Value(std::move(list))}, {"nextpage", "0"}}));
}

ApiReply groupPeoples(const ApiRequest& request) {
    const Paging paging(request, kFansPageSize);
    const auto rows = request.store().query(
        std::string("SELECT users.*") + kFansWithGroup + " ORDER BY users.uid LIMIT ? OFFSET ?",
        {*request.userId(), request.integer("type", 0), paging.limit(), paging.offset()});
    return ApiReply::success(paging.page(rows, [&](const Row& row) {
        return relationRowJson(row, request, row.get("uid").asInt(), *request.userId());
    }));
}

}  // namespace

void addMessageEndpoints(ServiceDefinition& service) {
    service.table(
        "CREATE TABLE IF NOT EXISTS follows ("
        " uid INTEGER NOT NULL,"
        " target INTEGER NOT NULL,"
        " at INTEGER NOT NULL,"
        " PRIMARY KEY (uid, target))");
    service.table(
        "CREATE TABLE IF NOT EXISTS fast_replies ("
        " id INTEGER PRIMARY KEY,"
        " uid INTEGER NOT NULL,"
        " name TEXT NOT NULL)");
    service.table(
        "CREATE TABLE IF NOT EXISTS fan_groups ("
        " type_id INTEGER PRIMARY KEY,"
        " title TEXT NOT NULL,"
        " avg TEXT NOT NULL)");
    service.table(
        "CREATE TABLE IF NOT EXISTS fan_group_members ("
        " goddess INTEGER NOT NULL,"
        " type_id INTEGER NOT NULL,"
        " fan INTEGER NOT NULL,"
        " PRIMARY KEY (goddess, fan))");
    service.seed("fast_replies", "fast_replies.json");
    service.seed("fan_groups", "fan_groups.json");
    service.seed("fan_group_members", "fan_group_members.json");

    Router& routes = service.routes();
    routes.get("/api/relation/check_follow", checkFollow,
               {.access = Access::SignedIn, .readsOnly = true});
    routes.get("/api/relation/follow", follow, {.access = Access::SignedIn});
    routes.get("/api/user/custom_list", replyList, {.access = Access::SignedIn, .readsOnly = true});
    routes.get("/api/user/custom_add", addReply, {.access = Access::SignedIn});
    routes.get("/api/user/custom_edit", editReply, {.access = Access::SignedIn});
    routes.get("/api/user/custom_del", deleteReply, {.access = Access::SignedIn});
    routes.get("/api/msg/group_list", groupList, {.access = Access::SignedIn, .readsOnly = true});
    routes.get("/api/msg/group_peoples", groupPeoples,
               {.access = Access::SignedIn, .readsOnly = true});
}

}  // namespace demoservice
