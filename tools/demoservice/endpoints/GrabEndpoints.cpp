#include <ctime>
#include <string>
#include <string_view>

#include "platform/foundation/TextNumbers.h"
#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/Paging.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/GoodsJson.h"
#include "tools/demoservice/endpoints/GrabEndpoints.h"
#include "tools/demoservice/endpoints/Relations.h"
#include "tools/demoservice/endpoints/StoredVoice.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {
namespace {

constexpr std::int64_t kGrabZoneOffset = 8 * 3600;
constexpr std::int64_t kCallListPageSize = 10;
constexpr std::int64_t kCurrentSummons = 5;

// "05-12 10:30" in the service's time zone (UTC+8).
std::string displayTime(std::int64_t seconds) {
    const std::time_t local = static_cast<std::time_t>(seconds + kGrabZoneOffset);
    std::tm parts{};
    gmtime_r(&local, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%m-%d %H:%M", &parts);
    return text;
}

// One summons as the grab screen and the call list read it, from a row of grab_summons joined
// with the man ("nickname", "avatar") and the number of goddesses taking part ("num").
sys::Value summonsJson(const Row& row, const ApiRequest& request) {
    const bool voiced = row.get("voice").isData();
    auto json = sys::Value::dictionary({
        {"uid", cellText(row, "uid")},
        {"nickname", cellText(row, "nickname")},
        {"avatar", request.absoluteUrl(cellText(row, "avatar"))},
        {"time", cellText(row, "created_at")},
        {"format_time", displayTime(row.get("created_at").asInt())},
        {"word", cellText(row, "word")},
        {"voice",
         voiced ? request.absoluteUrl(GrabPlan::voicePath(row.get("gid").asInt())) : std::string()},
        {"timespan", voiced ? cellText(row, "timespan") : std::string()},
        {"num", cellText(row, "num")},
    });
    if (const sys::Value& state = row.get("state"); state.isNumber()) {
        json.asDictionary()->set("state", state.numberText());
    }
    return json;
}

constexpr const char* kSummonsColumns =
    "s.gid, s.uid, s.word, s.voice, s.timespan, s.created_at, u.nickname, u.avatar,"
    " (SELECT COUNT(*) FROM grab_entries c WHERE c.gid = s.gid) AS num";

bool isGoddess(const ApiRequest& request) {
    const auto user =
        request.store().queryOne("SELECT sex FROM users WHERE uid = ?", {*request.userId()});
    return user && user->get("sex").isNumber() && user->get("sex").asInt() == 0;
}

// The grab screen: the goddess's switch, the counters and the men's current summons.
ApiReply grabInfo(const ApiRequest& request) {
    Store& store = request.store();
    const std::int64_t me = *request.userId();
    const auto on = store.queryOne("SELECT auto FROM grab_switches WHERE goddess_uid = ?", {me});
    const auto all = store.queryOne(
        "SELECT (SELECT COUNT(*) FROM grab_summons) + (SELECT COUNT(*) FROM summon_calls) AS n");
    const auto won =
        store.queryOne("SELECT COUNT(*) AS n FROM grab_entries WHERE goddess_uid = ? AND state = ?",
                       {me, GrabPlan::kWon});
    sys::Value list = sys::Value::array();
    for (const Row& row : store.query(std::string("SELECT ") + kSummonsColumns +
                                          " FROM grab_summons s JOIN users u ON u.uid = s.uid"
                                          " WHERE s.closed = 0"
                                          " ORDER BY s.created_at DESC, s.gid DESC LIMIT ?",
                                      {kCurrentSummons})) {
        list.asArray()->push_back(summonsJson(row, request));
    }
    return ApiReply::success(sys::Value::dictionary({
        {"type", on && on->get("auto").asInt() == 1 ? "on" : "off"},
        {"count", all ? all->get("n").numberText() : "0"},
        {"usercount", won ? won->get("n").numberText() : "0"},
        {"list", list},
    }));
}

// The goddess wins the most recent open summons: it closes and the others taking part lose. The
// man did nothing: he does not become her fan. His private data opens to her only when she is
// one of the service's own goddesses (Relations.h); to an account that made itself a goddess it
// stays closed until he takes part (he answers her in the chat, follows her).
void grabOne(const ApiRequest& request) {
    Store& store = request.store();
    const std::int64_t me = *request.userId();
    const auto open = store.queryOne(
        "SELECT gid, uid FROM grab_summons WHERE closed = 0"
        " ORDER BY created_at DESC, gid DESC LIMIT 1");
    if (!open) return;
    const sys::Value gid = open->get("gid");
    store.run("UPDATE grab_entries SET state = ? WHERE gid = ?", {GrabPlan::kLost, gid});
    store.run(
        "INSERT INTO grab_entries (gid, goddess_uid, state, joined_at) VALUES (?, ?, ?, ?)"
        " ON CONFLICT (gid, goddess_uid) DO UPDATE SET state = excluded.state,"
        " joined_at = excluded.joined_at",
        {gid, me, GrabPlan::kWon, request.now()});
    store.run("UPDATE grab_summons SET closed = 1 WHERE gid = ?", {gid});
    writeLog("goddess " + std::to_string(me) + " grabbed summons " + gid.numberText() +
             " of user " + open->get("uid").numberText());
}

// Auto-grab on or off. Only a goddess with an avatar and a nickname may switch it on; switching
// on grabs one summons at once, so the call list shows a won call.
ApiReply switchAutoGrab(const ApiRequest& request) {
    const std::string type = request.required("type");
    if (type != "on" && type != "off") throw ApiError(kBadRequest, "type 只能是 on 或 off");
    const std::int64_t me = *request.userId();
    if (type == "on") {
        if (!isGoddess(request)) {
            return ApiReply::success(
                sys::Value::dictionary({{"status", "0"}, {"msg", GrabPlan::kNotGoddessMessage}}));
        }
        const auto user = request.store().queryOne(
            "SELECT 1 FROM users WHERE uid = ? AND avatar != '' AND nickname != ''", {me});
        if (!user) {
            return ApiReply::success(
                sys::Value::dictionary({{"status", "0"}, {"msg", GrabPlan::kIncompleteMessage}}));
        }
    }
    request.store().run(
        "INSERT INTO grab_switches (goddess_uid, auto) VALUES (?, ?)"
        " ON CONFLICT (goddess_uid) DO UPDATE SET auto = excluded.auto",
        {me, type == "on" ? 1 : 0});
    writeLog("auto-grab " + type + " for user " + std::to_string(me));
    if (type == "on") grabOne(request);
    return ApiReply::success(sys::Value::dictionary({{"status", "1"}, {"msg", ""}}));
}

// The summons the goddess took part in, latest first, with their outcome for her.
ApiReply callList(const ApiRequest& request) {
    const Paging paging(request, kCallListPageSize);
    const auto rows = request.store().query(
        std::string("SELECT ") + kSummonsColumns +
            ", e.state FROM grab_entries e JOIN grab_summons s ON s.gid = e.gid"
            " JOIN users u ON u.uid = s.uid WHERE e.goddess_uid = ?"
            " ORDER BY e.joined_at DESC, s.gid DESC LIMIT ? OFFSET ?",
        {*request.userId(), paging.limit(), paging.offset()});
    return ApiReply::success(
        paging.page(rows, [&](const Row& row) { return summonsJson(row, request); }));
}

// The man's wanted clothing (the word of his latest summons by label) and his body size.
// What a man wants and his size, for him and his goddesses.
ApiReply lackInfo(const ApiRequest& request) {
    const Row user = wardrobeOwner(request);
    const std::int64_t uid = user.get("uid").asInt();
    Store& store = request.store();
    const auto wanted = store.queryOne(
        "SELECT word FROM (SELECT word, created_at FROM summon_calls WHERE uid = ?1"
        " UNION ALL SELECT word, created_at FROM grab_summons WHERE uid = ?1)"
        " WHERE word != '' ORDER BY created_at DESC LIMIT 1",
        {uid});
    return ApiReply::success(sys::Value::dictionary({
        {"name", wanted ? cellText(*wanted, "word") : std::string()},
        {"height", cellText(user, "height")},
        {"weight", cellText(user, "weight")},
    }));
}

// A man asks one of the goddesses for advice on goods: she must be a goddess, and he must have
// told his height and weight first (the refusal leads him to his profile).
ApiReply callAdvice(const ApiRequest& request) {
    const std::int64_t goddessId = request.integer("uid", 0);
    Store& store = request.store();
    const auto goddess = store.queryOne(
        "SELECT * FROM users WHERE uid = ? AND sex = 0 AND isFirst = 0", {goddessId});
    if (!goddess) throw ApiError(kNotFound, "找不到这位女神");
    const auto me = store.queryOne(
        "SELECT 1 FROM users WHERE uid = ? AND height != '' AND weight != ''", {*request.userId()});
    if (!me) {
        return ApiReply::success(sys::Value::dictionary(
            {{"user_status", "0"}, {"msg", GrabPlan::kAdviceNeedsSizeMessage}}));
    }
    sys::Value data = userJson(*goddess, request);
    data.asDictionary()->set("user_status", "1");
    data.asDictionary()->set("msg", "");
    writeLog("advice asked of goddess " + std::to_string(goddessId) + " by user " +
             std::to_string(*request.userId()) + " on goods " + loggedValue(request.text("gids")));
    return ApiReply::success(data);
}

}  // namespace

std::string GrabPlan::voicePath(std::int64_t gid) {
    return std::string(kVoicePrefix) + std::to_string(gid) + ".amr";
}

void addGrabEndpoints(ServiceDefinition& service) {
    service.table(
        "CREATE TABLE IF NOT EXISTS grab_summons ("
        " gid INTEGER PRIMARY KEY,"
        " uid INTEGER NOT NULL,"
        " word TEXT NOT NULL DEFAULT '',"
        " voice BLOB,"
        " timespan INTEGER NOT NULL DEFAULT 0,"
        " created_at INTEGER NOT NULL,"
        " closed INTEGER NOT NULL DEFAULT 0)");
    service.table(
        "CREATE TABLE IF NOT EXISTS grab_entries ("
        " gid INTEGER NOT NULL,"
        " goddess_uid INTEGER NOT NULL,"
        " state INTEGER NOT NULL,"  // 1 won, 2 still grabbed, 3 lost: the client's codes
        " joined_at INTEGER NOT NULL,"
        " PRIMARY KEY (gid, goddess_uid))");
    service.table(
        "CREATE TABLE IF NOT EXISTS grab_switches ("
        " goddess_uid INTEGER PRIMARY KEY,"
        " auto INTEGER NOT NULL DEFAULT 0)");
    service.seed("grab_summons", "grab_summons.json");
    service.seed("grab_entries", "grab_entries.json");

    Router& routes = service.routes();
    routes.get("/api/tools/info", grabInfo, {.access = Access::SignedIn});
    routes.get("/api/tools/call_auto_new", switchAutoGrab, {.access = Access::SignedIn});
    routes.get("/api/tools/call_list", callList, {.access = Access::SignedIn});
    routes.get("/api/tools/lack_info", lackInfo, {.access = Access::SignedIn});
    routes.get("/api/tools/call_advice", callAdvice, {.access = Access::SignedIn});
    routes.raw(GrabPlan::kVoicePrefix, storedVoice("grab_summons", "gid"));
}

}  // namespace demoservice
