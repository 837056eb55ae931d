#include <random>
#include <regex>

#include "platform/foundation/Utf8.h"
#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/Paging.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/SessionTokens.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {
namespace {

constexpr std::int64_t kCodeLifetimeSeconds = 600;
constexpr std::int64_t kSearchPageSize = 10;
constexpr std::int64_t kFriendsPageSize = 10;
constexpr std::size_t kReportMaxLength = 200;

std::string mobileOf(const ApiRequest& request) {
    static const std::regex kMobile("1[0-9]{10}");
    std::string mobile = request.required("mobile");
    if (!std::regex_match(mobile, kMobile)) throw ApiError(kBadRequest, "请输入正确的手机号");
    return mobile;
}

std::string randomCode() {
    std::random_device random;
    std::uniform_int_distribution<int> digit(0, 9);
    std::string code;
    for (int i = 0; i < 6; ++i) code += static_cast<char>('0' + digit(random));
    return code;
}

// "a%b_c" -> "a\%b\_c": the text matches itself only, inside a LIKE pattern with ESCAPE '\'.
std::string likeEscaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// The length of the text in UTF-16 units (characters past U+FFFF count two); invalid bytes
// count one each.
std::size_t utf16Units(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sys::Utf8::sequenceLength(text, i);
        units += length == 4 ? 2 : 1;
        i += length == 0 ? 1 : length;
    }
    return units;
}

// Sends a code by "SMS": the log line is what a person reads to sign in.
ApiReply sendCode(const ApiRequest& request) {
    const std::string mobile = mobileOf(request);
    const std::string code = randomCode();
    request.store().run(
        "INSERT INTO sms_codes (mobile, code, expires_at) VALUES (?, ?, ?)"
        " ON CONFLICT (mobile) DO UPDATE SET code = excluded.code, expires_at = "
        "excluded.expires_at",
        {mobile, code, request.now() + kCodeLifetimeSeconds});
    writeLog("code for " + mobile + ": " + code);
    return ApiReply::success();
}

// Signs in with the code: a number seen for the first time becomes a new user who still has
// onboarding ahead ("isFirst" "1").
ApiReply mobileLogin(const ApiRequest& request) {
    const std::string mobile = mobileOf(request);
    const std::string code = request.required("code");
    Store& store = request.store();
    if (store.run("DELETE FROM sms_codes WHERE mobile = ? AND code = ? AND expires_at > ?",
                  {mobile, code, request.now()}) == 0) {
        throw ApiError(kBadRequest, "验证码错误或已过期");
    }
    auto user = store.queryOne("SELECT * FROM users WHERE mobile = ?", {mobile});
    if (!user) {
        store.run("INSERT INTO users (mobile, isFirst) VALUES (?, 1)", {mobile});
        user = store.queryOne("SELECT * FROM users WHERE uid = ?", {store.lastInsertId()});
    }
    const std::int64_t uid = user->get("uid").asInt();
    sys::Value data = userJson(*user, request);
    data.asDictionary()->set("token", SessionTokens::issue(store, uid, request.now()));
    writeLog("user " + std::to_string(uid) + " signed in");
    return ApiReply::success(data);
}

// People whose nickname contains "title", in pages.
ApiReply searchUsers(const ApiRequest& request) {
    const Paging paging(request, kSearchPageSize);
    const auto rows = request.store().query(
        "SELECT * FROM users WHERE isFirst = 0 AND nickname LIKE ? ESCAPE '\\'"
        " ORDER BY uid LIMIT ? OFFSET ?",
        {"%" + likeEscaped(request.text("title")) + "%", paging.limit(), paging.offset()});
    return ApiReply::success(
        paging.page(rows, [&](const Row& row) { return userJson(row, request); }));
}

// The device the signed-in user's app runs on ("minfo": its model, system and app version).
ApiReply updateDevice(const ApiRequest& request) {
    const std::int64_t uid = *request.userId();
    request.store().run(
        "INSERT INTO user_devices (uid, version, mtype, minfo, at) VALUES (?, ?, ?, ?, ?)"
        " ON CONFLICT (uid) DO UPDATE SET version = excluded.version, mtype = excluded.mtype,"
        " minfo = excluded.minfo, at = excluded.at",
        {uid, request.text("version"), request.text("mtype"), request.text("minfo"),
         request.now()});
    writeLog("user " + std::to_string(uid) + " runs " + request.text("minfo"));
    return ApiReply::success();
}

// The user's province, city and position ("longitude,latitude"); answers the user.
ApiReply editUser(const ApiRequest& request) {
    const std::int64_t uid = *request.userId();
    Store& store = request.store();
    store.run("UPDATE users SET province = ?, city = ? WHERE uid = ?",
              {request.text("province"), request.text("city"), uid});
    if (const std::string location = request.text("location"); !location.empty()) {
        store.run(
            "INSERT INTO user_locations (uid, location, at) VALUES (?, ?, ?)"
            " ON CONFLICT (uid) DO UPDATE SET location = excluded.location, at = excluded.at",
            {uid, location, request.now()});
    }
    const auto user = store.queryOne("SELECT * FROM users WHERE uid = ?", {uid});
    writeLog("user " + std::to_string(uid) + " is in " + request.text("city"));
    return ApiReply::success(userJson(*user, request));
}

// The push service's registration of the signed-in user's device.
ApiReply pushReady(const ApiRequest& request) {
    const std::int64_t uid = *request.userId();
    request.store().run(
        "INSERT INTO push_registrations (uid, client_id, device_token, at) VALUES (?, ?, ?, ?)"
        " ON CONFLICT (uid) DO UPDATE SET client_id = excluded.client_id,"
        " device_token = excluded.device_token, at = excluded.at",
        {uid, request.required("client_id"), request.text("device_token"), request.now()});
    writeLog("user " + std::to_string(uid) + " can be reached by push");
    return ApiReply::success();
}

// The people related to a user: a man's goddesses, a goddess's fans, in pages.
ApiReply myFriends(const ApiRequest& request) {
    const Paging paging(request, kFriendsPageSize);
    const std::int64_t uid = request.integer("uid", *request.userId());
    Store& store = request.store();
    const auto user = store.queryOne("SELECT sex FROM users WHERE uid = ?", {uid});
    if (!user) throw ApiError(kNotFound, "这个用户不存在");
    const bool man = user->get("sex").isNumber() && user->get("sex").asInt() == 1;
    const auto rows =
        store.query(man ? "SELECT u.* FROM relations r JOIN users u ON u.uid = r.goddess_uid"
                          " WHERE r.man_uid = ? ORDER BY u.uid LIMIT ? OFFSET ?"
                        : "SELECT u.* FROM relations r JOIN users u ON u.uid = r.man_uid"
                          " WHERE r.goddess_uid = ? ORDER BY u.uid LIMIT ? OFFSET ?",
                    {uid, paging.limit(), paging.offset()});
    return ApiReply::success(
        paging.page(rows, [&](const Row& row) { return userJson(row, request); }));
}

// A report on another user: a text of 1 to 200 characters (counted as the client counts them,
// in UTF-16 units), kept for the service's staff.
ApiReply reportUser(const ApiRequest& request) {
    const std::int64_t uid = request.integer("uid", 0);
    const std::string info = request.text("info");
    if (info.empty()) throw ApiError(kBadRequest, "请输入举报内容");
    if (utf16Units(info) > kReportMaxLength) {
        throw ApiError(kBadRequest, "字数超过限制（200字）");
    }
    Store& store = request.store();
    if (!store.queryOne("SELECT 1 FROM users WHERE uid = ?", {uid})) {
        throw ApiError(kNotFound, "这个用户不存在");
    }
    store.run("INSERT INTO reports (reporter_uid, uid, info, created_at) VALUES (?, ?, ?, ?)",
              {*request.userId(), uid, info, request.now()});
    writeLog("report on user " + std::to_string(uid) + " by user " +
             std::to_string(*request.userId()));
    return ApiReply::success();
}

// Another user's profile for the chat with them: the user object, and whether their app takes
// red packets.
ApiReply userInfo(const ApiRequest& request) {
    const auto user =
        request.store().queryOne("SELECT * FROM users WHERE uid = ?", {request.integer("uid", 0)});
    if (!user) throw ApiError(kBadRequest, "用户不存在");
    sys::Value data = userJson(*user, request);
    data.asDictionary()->set("enable_red_envelope", true);
    return ApiReply::success(data);
}

// The first reply of a pair: the caller and "uid" have chatted. Kept once per pair.
ApiReply userReply(const ApiRequest& request) {
    const std::int64_t uid = *request.userId();
    const std::int64_t other = request.integer("uid", 0);
    if (!request.store().queryOne("SELECT uid FROM users WHERE uid = ?", {other})) {
        throw ApiError(kBadRequest, "用户不存在");
    }
    if (request.store().run("INSERT OR IGNORE INTO chat_replies (uid, other, at) VALUES (?, ?, ?)",
                            {uid, other, request.now()}) > 0) {
        writeLog("user " + std::to_string(uid) + " chats with user " + std::to_string(other));
    }
    return ApiReply::success();
}

}  // namespace

void addUserEndpoints(ServiceDefinition& service) {
    service.table(kUsersSchema);
    service.table(
        "CREATE TABLE IF NOT EXISTS sms_codes ("
        " mobile TEXT PRIMARY KEY,"
        " code TEXT NOT NULL,"
        " expires_at INTEGER NOT NULL)");
    service.table(
        "CREATE TABLE IF NOT EXISTS user_devices ("
        " uid INTEGER PRIMARY KEY,"
        " version TEXT NOT NULL,"
        " mtype TEXT NOT NULL,"
        " minfo TEXT NOT NULL,"
        " at INTEGER NOT NULL)");
    service.table(
        "CREATE TABLE IF NOT EXISTS user_locations ("
        " uid INTEGER PRIMARY KEY,"
        " location TEXT NOT NULL,"
        " at INTEGER NOT NULL)");
    service.table(
        "CREATE TABLE IF NOT EXISTS push_registrations ("
        " uid INTEGER PRIMARY KEY,"
        " client_id TEXT NOT NULL,"
        " device_token TEXT NOT NULL,"
        " at INTEGER NOT NULL)");
    service.table(
        "CREATE TABLE IF NOT EXISTS chat_replies ("
        " uid INTEGER NOT NULL,"
        " other INTEGER NOT NULL,"
        " at INTEGER NOT NULL,"
        " PRIMARY KEY (uid, other))");
    service.seed("users", "users.json");
    service.table(
        "CREATE TABLE IF NOT EXISTS relations ("
        " man_uid INTEGER NOT NULL,"
        " goddess_uid INTEGER NOT NULL,"
        " PRIMARY KEY (man_uid, goddess_uid))");
    service.seed("relations", "relations.json");
    service.table(
        "CREATE TABLE IF NOT EXISTS reports ("
        " id INTEGER PRIMARY KEY,"
        " reporter_uid INTEGER NOT NULL,"
        " uid INTEGER NOT NULL,"
        " info TEXT NOT NULL,"
        " created_at INTEGER NOT NULL)");

    Router& routes = service.routes();
    // The login screen signs {"mobile"} itself before the request engine signs the whole.
    routes.post("/api/user/code", sendCode, {.signature = SignatureRule::signedTwice({"mobile"})});
    routes.post("/api/user/mobile_login", mobileLogin);
    routes.get("/api/user/search", searchUsers, {.access = Access::SignedIn});
    routes.post("/api/user/user_extend", updateDevice, {.access = Access::SignedIn});
    routes.post("/api/user/edit", editUser, {.access = Access::SignedIn});
    routes.get("/api/user/push_ready", pushReady, {.access = Access::SignedIn});
    routes.get("/api/user/my_friends", myFriends, {.access = Access::SignedIn});
    routes.post("/api/user/report", reportUser, {.access = Access::SignedIn});
    routes.get("/api/user/get_userinfo", userInfo, {.access = Access::SignedIn});
    routes.get("/api/user/user_reply", userReply, {.access = Access::SignedIn});
}

}  // namespace demoservice
