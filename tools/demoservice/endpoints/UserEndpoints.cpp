#include <algorithm>
#include <array>
#include <regex>

#include "platform/foundation/Json.h"
#include "platform/foundation/Utf8.h"
#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/Paging.h"
#include "tools/demoservice/ServiceDay.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/endpoints/CountedRows.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/LoginCodes.h"
#include "tools/demoservice/endpoints/TextLimits.h"
#include "tools/demoservice/endpoints/Uploads.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {
namespace {

constexpr std::int64_t kSearchPageSize = 10;
constexpr std::int64_t kFriendsPageSize = 10;
constexpr std::size_t kReportMaxLength = 200;
// Reports a user files a day (UTC+8): plenty for a person, a bound for a script.
constexpr std::int64_t kDailyReports = 20;
constexpr std::size_t kMaxStyles = 3;

// The free texts a user edits: request key and column alike.
constexpr std::array<const char*, 6> kTextFields{"nickname", "info",  "province",
                                                 "city",     "nsjob", "hobbies"};
// What makes a goddess's profile complete, for "percentage".
constexpr std::array<const char*, 8> kProfileParts{"photo", "info", "city",    "voice",
                                                   "nsjob", "star", "hobbies", "kid"};

std::string mobileOf(const ApiRequest& request) {
    static const std::regex kMobile("1[0-9]{10}");
    std::string mobile = request.required("mobile");
    if (!std::regex_match(mobile, kMobile)) throw ApiError(kBadRequest, "请输入正确的手机号");
    return mobile;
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

// Sends a code by "SMS": the log line is what a person reads to sign in.
ApiReply sendCode(const ApiRequest& request) {
    const std::string mobile = mobileOf(request);
    const std::string code = LoginCodes::issue(request, mobile);
    writeLog("code for " + mobile + ": " + code);
    return ApiReply::success();
}

// Signs in with the code: a number seen for the first time becomes a new user who still has
// onboarding ahead ("isFirst" "1").
ApiReply mobileLogin(const ApiRequest& request, const IMAccounts& imAccounts) {
    const std::string mobile = mobileOf(request);
    const std::string code = request.required("code");
    Store& store = request.store();
    if (auto refused = LoginCodes::redeem(request, mobile, code)) return std::move(*refused);
    auto user = store.queryOne("SELECT * FROM users WHERE mobile = ?", {mobile});
    if (!user) {
        // A goddess-to-be is asked to complete her profile after her styles ("edit_switch").
        store.run("INSERT INTO users (mobile, isFirst, edit_switch) VALUES (?, 1, 1)", {mobile});
        user = store.queryOne("SELECT * FROM users WHERE uid = ?", {store.lastInsertId()});
    }
    sys::Value data = signedInUserJson(*user, request, imAccounts);
    writeLog("user " + user->get("uid").numberText() + " signed in");
    ApiReply reply = ApiReply::success(data);
    reply.holdsSecrets = true;
    return reply;
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The integer ids of a comma-separated list; ApiError 400 for anything else.
std::vector<std::int64_t> idList(const std::string& text) {
    std::vector<std::int64_t> ids;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string piece = text.substr(start, end - start);
        if (piece.empty() || piece.find_first_not_of("0123456789") != std::string::npos ||
            piece.size() > 9) {
            throw ApiError(kBadRequest, "参数错误: kid");
        }
        ids.push_back(std::stoll(piece));
        start = end + 1;
    }
    return ids;
}

// The name of row `id` of a table of ids and names; ApiError 400 when there is none.
std::string nameOf(Store& store, const char* table, const std::string& id, const char* key) {
    const auto row = store.queryOne(
        std::string("SELECT name FROM ") + quoteIdentifier(table) + " WHERE id = ?", {id});
    if (!row) throw ApiError(kBadRequest, std::string("参数错误: ") + key);
    return row->get("name").asString();
}

void setColumn(Store& store, std::int64_t uid, const char* column, const sys::Value& value) {
    store.run("UPDATE users SET " + quoteIdentifier(column) + " = ? WHERE uid = ?", {value, uid});
}

// Styles: at most three ids of the list, kept in the order given, with their names. A man's
// styles are also the tags his profile shows (a goddess's styles are the men she likes, her
// tags her own).
void editStyles(Store& store, std::int64_t uid, const std::string& kid) {
    const auto ids = idList(kid);
    if (ids.size() > kMaxStyles) throw ApiError(kBadRequest, "最多选择三个哦");
    std::string names;
    auto tags = sys::Value::array();
    for (const std::int64_t id : ids) {
        const std::string name = nameOf(store, "kinds", std::to_string(id), "kid");
        if (!names.empty()) names += ",";
        names += name;
        tags.asArray()->push_back(sys::Value(name));
    }
    setColumn(store, uid, "kid", kid);
    setColumn(store, uid, "kindname", names);
    if (store.queryOne("SELECT 1 FROM users WHERE uid = ? AND sex = 1", {uid}))
        setColumn(store, uid, "tags", sys::Json::encode(tags));
}

// The gender is chosen during onboarding and fixed once it is over.
void editSex(Store& store, const Row& user, const std::string& sex) {
    if (sex != "0" && sex != "1") throw ApiError(kBadRequest, "参数错误: sex");
    const sys::Value& current = user.get("sex");
    if (user.get("isFirst").asInt() == 0 && current.isNumber() &&
        current.asInt() != std::stoll(sex)) {
        throw ApiError(kBadRequest, "性别不可更改");
    }
    setColumn(store, user.get("uid").asInt(), "sex", std::stoll(sex));
}

// Saves what the request carries: texts, place, gender, styles, job, star sign, voice length
// and the uploaded avatar, photo and voice clip. Onboarding ends with the first styles of a user
// who has a nickname and a gender. The reply is the whole user, token included.
ApiReply editUser(const ApiRequest& request) {
    Store& store = request.store();
    const std::int64_t uid = *request.userId();
    const auto user = store.queryOne("SELECT * FROM users WHERE uid = ?", {uid});
    if (!user) throw ApiError(kLoginExpired, "登录已过期，请重新登录");
    const FormParams& params = request.params();

    for (const char* key : kTextFields) {
        const auto value = params.find(key);
        if (!value) continue;
        const bool nickname = std::string_view(key) == "nickname";
        checkedLength(*value, nickname ? TextLimits::kName : TextLimits::kShortText);
        if (nickname && isBlank(*value)) throw ApiError(kBadRequest, "昵称不能为空");
        setColumn(store, uid, key, *value);
    }
    if (const auto sex = params.find("sex")) editSex(store, *user, *sex);
    if (const auto jid = params.find("jid")) {
        setColumn(store, uid, "jobname", nameOf(store, "jobs", *jid, "jid"));
        setColumn(store, uid, "jid", *jid);
    }
    if (const auto star = params.find("star")) {
        setColumn(store, uid, "starname", nameOf(store, "stars", *star, "star"));
        setColumn(store, uid, "star", *star);
    }
    if (params.find("timespan")) {
        const std::int64_t seconds = request.integer("timespan", 0);
        if (seconds < 0) throw ApiError(kBadRequest, "参数错误: timespan");
        setColumn(store, uid, "timespan", seconds);
    }
    for (const char* file : {"avatar", "photo", "voice"}) {
        if (const UploadedFile* upload = request.file(file)) {
            setColumn(store, uid, file, Uploads::store(store, *upload, uid));
            if (const sys::Value& replaced = user->get(file); replaced.isString()) {
                Uploads::remove(store, replaced.asString(), uid);
            }
        }
    }
    if (const auto location = params.find("location"); location && !location->empty()) {
        checkedLength(*location, TextLimits::kShortText);
        store.run(
            "INSERT INTO user_locations (uid, location, at) VALUES (?, ?, ?)"
            " ON CONFLICT (uid) DO UPDATE SET location = excluded.location, at = excluded.at",
            {uid, *location, request.now()});
        writeLog("user " + std::to_string(uid) + " is in " + loggedValue(request.text("city")));
    }
    if (const auto kid = params.find("kid")) {
        editStyles(store, uid, *kid);
        const auto edited = store.queryOne("SELECT nickname, sex FROM users WHERE uid = ?", {uid});
        if (!edited->get("nickname").asString().empty() && edited->get("sex").isNumber())
            setColumn(store, uid, "isFirst", 0);
    }

    auto edited = store.queryOne("SELECT * FROM users WHERE uid = ?", {uid});
    if (edited->get("sex").isNumber() && edited->get("sex").asInt() == 0) {
        int filled = 0;
        for (const char* part : kProfileParts) {
            const sys::Value& value = edited->get(part);
            filled += value.isString() && !value.asString().empty();
        }
        setColumn(store, uid, "percentage",
                  std::to_string(filled * 100 / static_cast<int>(kProfileParts.size())));
        edited = store.queryOne("SELECT * FROM users WHERE uid = ?", {uid});
    }
    sys::Value data = userJson(*edited, request);
    data.asDictionary()->set("token", request.text("token"));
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
        {uid, limitedText(request, "version", TextLimits::kToken),
         limitedText(request, "mtype", TextLimits::kDevice),
         limitedText(request, "minfo", TextLimits::kDevice), request.now()});
    writeLog("user " + std::to_string(uid) + " runs " + loggedValue(request.text("minfo")));
    return ApiReply::success();
}

// The push service's registration of the signed-in user's device.
ApiReply pushReady(const ApiRequest& request) {
    const std::int64_t uid = *request.userId();
    request.store().run(
        "INSERT INTO push_registrations (uid, client_id, device_token, at) VALUES (?, ?, ?, ?)"
        " ON CONFLICT (uid) DO UPDATE SET client_id = excluded.client_id,"
        " device_token = excluded.device_token, at = excluded.at",
        {uid, checkedLength(request.required("client_id"), TextLimits::kToken),
         limitedText(request, "device_token", TextLimits::kToken), request.now()});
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
        store.query(std::string("SELECT u.*") + (man ? counted::kGoddesses : counted::kFans) +
                        " ORDER BY u.uid LIMIT ? OFFSET ?",
                    {uid, paging.limit(), paging.offset()});
    return ApiReply::success(paging.page(rows, [&](const Row& row) {
        const std::int64_t other = row.get("uid").asInt();
        return man ? relationRowJson(row, request, uid, other)
                   : relationRowJson(row, request, other, uid);
    }));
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
    if (store
            .queryOne(
                "SELECT COUNT(*) AS n FROM reports WHERE reporter_uid = ? AND created_at >= ?",
                {*request.userId(), serviceDayStart(request.now())})
            ->get("n")
            .asInt() >= kDailyReports) {
        throw ApiError(kBadRequest, "今天举报得太多了，明天再来吧");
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
    if (other == uid) throw ApiError(kBadRequest, "不能和自己聊天");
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
    LoginCodes::addTables(service);
    service.table(IMAccounts::kSchema);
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
    // 陈川 wrote back to 苏小暖 about a summons of his she takes part in: his data is hers.
    service.seed("chat_replies", "chat_replies.json");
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
    // A sign-in is on disk before its token is handed out: the app keeps the token for 30 days.
    routes.post("/api/user/mobile_login",
                [imAccounts = service.imAccounts()](const ApiRequest& request) {
                    return mobileLogin(request, *imAccounts);
                },
                {.durable = true});
    routes.get("/api/user/search", searchUsers, {.access = Access::SignedIn, .readsOnly = true});
    routes.post("/api/user/user_extend", updateDevice, {.access = Access::SignedIn});
    // Multipart uploads signed by the screen, unsigned picture uploads, and form posts through
    // the request engine all edit the profile.
    routes.post("/api/user/edit", editUser,
                {.access = Access::SignedIn,
                 .signature = SignatureRule::ifPresent(),
                 .maxBodyBytes = kPictureBodyBytes});
    routes.get("/api/user/push_ready", pushReady, {.access = Access::SignedIn});
    routes.get("/api/user/my_friends", myFriends, {.access = Access::SignedIn, .readsOnly = true});
    routes.post("/api/user/report", reportUser, {.access = Access::SignedIn});
    routes.get("/api/user/get_userinfo", userInfo, {.access = Access::SignedIn, .readsOnly = true});
    routes.get("/api/user/user_reply", userReply, {.access = Access::SignedIn});
}

}  // namespace demoservice
