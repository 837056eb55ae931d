#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/ServiceDay.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/GoodsCategories.h"
#include "tools/demoservice/endpoints/Relations.h"
#include "tools/demoservice/endpoints/TextLimits.h"
#include "tools/demoservice/endpoints/ToolsEndpoints.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {
namespace {

std::int64_t callsLeftToday(const ApiRequest& request, std::int64_t uid) {
    const auto row = request.store().queryOne(
        "SELECT COUNT(*) AS used FROM summon_calls WHERE uid = ? AND created_at >= ?",
        {uid, serviceDayStart(request.now())});
    const std::int64_t used = row ? row->get("used").asInt() : 0;
    return used >= SummonPlan::kDailyCalls ? 0 : SummonPlan::kDailyCalls - used;
}

// The categories of the request panel and what is left of today's quota.
ApiReply lackSortList(const ApiRequest& request) {
    const std::int64_t left = callsLeftToday(request, *request.userId());
    // The wanted-clothing panel reads the man's saved choice from the same list: only he and
    // his goddesses see it.
    const std::int64_t man = request.integer("uid", *request.userId());
    const auto wanted =
        mayReadWardrobe(request.store(), *request.userId(), man, request.now())
            ? request.store().queryOne("SELECT tid FROM wardrobe_wants WHERE uid = ?", {man})
            : std::nullopt;
    return ApiReply::success(sys::Value::dictionary({
        {"tid", wanted ? wanted->get("tid").asString() : std::string()},
        {"list", GoodsCategories::tree(request)},
        {"hotlist", GoodsCategories::hotList(request)},
        {"call_nums", std::to_string(left)},
        {"call_nums_msg", "今天还可以召唤" + std::to_string(left) + "次女神"},
        {"call_msg", SummonPlan::kQuotaUsedMessage},
    }));
}

// A summon: a clothing label ("word") or a voice request ("voice", AMR-NB, with "timespan").
// A refused summon changes nothing, so it never spends the quota.
ApiReply callInfo(const ApiRequest& request) {
    const std::int64_t uid = *request.userId();
    const UploadedFile* voice = request.file("voice");
    // A clothing label of the panel's categories.
    const std::string word = limitedText(request, "word", TextLimits::kName);
    std::int64_t timespan = 0;
    if (voice) {
        if (!SummonPlan::amrFrameCount(voice->bytes)) {
            throw ApiError(kBadRequest, "语音无法识别，请重新录音");
        }
        timespan = request.integer("timespan", 0);
    } else if (word.empty()) {
        throw ApiError(kBadRequest, "请选择想买的衣服或录一段语音");
    }
    if (callsLeftToday(request, uid) == 0) {
        throw ApiError(kBadRequest, SummonPlan::kQuotaUsedMessage);
    }

    Store& store = request.store();
    // A new summon replaces the man's open one.
    store.run("UPDATE summon_calls SET closed = 1 WHERE uid = ? AND closed = 0", {uid});
    store.run(
        "INSERT INTO summon_calls (uid, word, timespan, voice, created_at) VALUES (?, ?, ?, ?, ?)",
        {uid, voice ? std::string() : word, timespan,
         voice ? sys::Value(sys::Data(voice->bytes.begin(), voice->bytes.end()))
               : sys::Value::null(),
         request.now()});
    const std::int64_t cid = store.lastInsertId();

    // The goddesses who will answer, in turn: the service's own (`summon_goddesses`), starting
    // at a place that moves with every summon, so each summon meets a different first goddess.
    // An account that made itself a goddess is not among them: new accounts took every answer.
    const auto goddesses = store.query(
        "SELECT u.uid FROM users u JOIN summon_goddesses g ON g.uid = u.uid"
        " WHERE u.sex = 0 ORDER BY u.uid");
    const std::size_t count = std::min(goddesses.size(), SummonPlan::kAnswers);
    for (std::size_t i = 0; i < count; ++i) {
        const Row& goddess = goddesses[(static_cast<std::size_t>(cid) + i) % goddesses.size()];
        store.run("INSERT INTO summon_answers (cid, goddess_uid, answer_at) VALUES (?, ?, ?)",
                  {cid, goddess.get("uid"),
                   request.now() + SummonPlan::answerDelay(static_cast<std::int64_t>(i))});
    }
    writeLog("summon " + std::to_string(cid) + " by user " + std::to_string(uid) + ": " +
             (voice ? "voice of " + std::to_string(timespan) + " s" : "label"));
    return ApiReply::success();
}

// The goddesses who have answered the man's open summon so far, in the order they answered.
ApiReply callNs(const ApiRequest& request) {
    Store& store = request.store();
    const auto call = store.queryOne(
        "SELECT cid FROM summon_calls WHERE uid = ? AND closed = 0 AND created_at >= ?"
        " ORDER BY cid DESC LIMIT 1",
        {*request.userId(), request.now() - SummonPlan::kOpenSeconds});
    sys::Value list = sys::Value::array();
    if (!call) return ApiReply::success(list);
    for (const Row& answer : store.query(
             "SELECT a.tcbid, u.* FROM summon_answers a JOIN users u ON u.uid = a.goddess_uid"
             " WHERE a.cid = ? AND a.answer_at <= ? ORDER BY a.answer_at, a.tcbid",
             {call->get("cid"), request.now()})) {
        sys::Value goddess = userJson(answer, request);
        goddess.asDictionary()->set("tcbid", answer.get("tcbid").numberText());
        list.asArray()->push_back(goddess);
    }
    return ApiReply::success(list);
}

// The man chose the goddess of this answer: the summon closes.
ApiReply callConfirm(const ApiRequest& request) {
    const std::string tcbid = request.required("tcbid");
    Store& store = request.store();
    const auto answer = store.queryOne(
        "SELECT a.tcbid, a.cid FROM summon_answers a JOIN summon_calls c ON c.cid = a.cid"
        " WHERE a.tcbid = ? AND c.uid = ? AND a.answer_at <= ?",
        {request.integer("tcbid", 0), *request.userId(), request.now()});
    if (!answer) throw ApiError(kNotFound, "这次召唤已经结束了");
    store.run("UPDATE summon_answers SET chosen = 1 WHERE tcbid = ?", {answer->get("tcbid")});
    store.run("UPDATE summon_calls SET closed = 1 WHERE cid = ?", {answer->get("cid")});
    writeLog("summon " + answer->get("cid").numberText() + " confirmed answer " + tcbid);
    return ApiReply::success();
}

constexpr std::int64_t kDailyPoints = 5;
constexpr std::int64_t kKeptAppStates = 100;

// The day's first "online" of a user earns points and shows the current promotion.
sys::Value dailyReward(const ApiRequest& request) {
    return sys::Value::dictionary({
        {"point", std::to_string(kDailyPoints)},
        {"point_msg", "每日登录奖励"},
        {"url_info", sys::Value::dictionary({
                         {"share_url", request.absoluteUrl("/show/promo/spring")},
                         {"share_image", request.absoluteUrl("/pic/poster/spring_SALE.png")},
                         {"share_title", "春装搭配节"},
                         {"share_content", "女神搭配师为你挑选今春的穿搭"},
                         // The pop-up's card shows the whole of this upright picture.
                         {"imageurl", request.absoluteUrl("/pic/promo/spring_SALE.png")},
                     })},
    });
}

// The signed-in user's app came online or went offline.
ApiReply appState(const ApiRequest& request) {
    const std::string state = request.required("type");
    if (state != "online" && state != "offline")
        throw ApiError(kBadRequest, "type 应为 online 或 offline");
    const std::int64_t uid = *request.userId();
    Store& store = request.store();
    store.run("INSERT INTO app_states (uid, state, at) VALUES (?, ?, ?)",
              {uid, state, request.now()});
    // The recent history is enough: a user's states do not pile up.
    store.run(
        "DELETE FROM app_states WHERE uid = ?1 AND id <= (SELECT id FROM app_states WHERE uid = ?1"
        " ORDER BY id DESC LIMIT 1 OFFSET ?2)",
        {uid, kKeptAppStates});
    writeLog("user " + std::to_string(uid) + " is " + state);

    ApiReply reply = ApiReply::success();
    if (state == "online" &&
        store.run("INSERT OR IGNORE INTO daily_rewards (uid, day) VALUES (?, ?)",
                  {uid, serviceDayStart(request.now())}) == 1) {
        earnPoints(store, uid, kDailyPoints);
        reply.common = dailyReward(request);
        writeLog("user " + std::to_string(uid) + " earns the daily points");
    }
    return reply;
}

}  // namespace

std::optional<std::size_t> SummonPlan::amrFrameCount(std::string_view bytes) {
    constexpr std::string_view kMagic = "#!AMR\n";
    // Frame sizes with their header byte, by frame type; 0 marks the reserved types 9 to 14.
    constexpr std::size_t kFrameBytes[16] = {13, 14, 16, 18, 20, 21, 27, 32,
                                             6,  0,  0,  0,  0,  0,  0,  1};
    if (!bytes.starts_with(kMagic)) return std::nullopt;
    std::size_t offset = kMagic.size();
    std::size_t frames = 0;
    while (offset < bytes.size()) {
        const auto type = (static_cast<unsigned char>(bytes[offset]) >> 3) & 0x0F;
        const std::size_t size = kFrameBytes[type];
        if (size == 0 || size > bytes.size() - offset) return std::nullopt;
        offset += size;
        ++frames;
    }
    if (frames == 0) return std::nullopt;
    return frames;
}

void addToolsEndpoints(ServiceDefinition& service) {
    service.table(GoodsCategories::kSchema);
    service.seed("goods_categories", GoodsCategories::kSeedFile);
    service.table("CREATE TABLE IF NOT EXISTS summon_goddesses (uid INTEGER PRIMARY KEY)");
    service.seed("summon_goddesses", "summon_goddesses.json");
    service.table(
        "CREATE TABLE IF NOT EXISTS summon_calls ("
        " cid INTEGER PRIMARY KEY,"
        " uid INTEGER NOT NULL,"
        " word TEXT NOT NULL DEFAULT '',"
        " timespan INTEGER NOT NULL DEFAULT 0,"
        " voice BLOB,"
        " created_at INTEGER NOT NULL,"
        " closed INTEGER NOT NULL DEFAULT 0)");
    service.table(
        "CREATE TABLE IF NOT EXISTS summon_answers ("
        " tcbid INTEGER PRIMARY KEY,"
        " cid INTEGER NOT NULL,"
        " goddess_uid INTEGER NOT NULL,"
        " answer_at INTEGER NOT NULL,"
        " chosen INTEGER NOT NULL DEFAULT 0)");

    service.table(
        "CREATE TABLE IF NOT EXISTS app_states ("
        " id INTEGER PRIMARY KEY,"
        " uid INTEGER NOT NULL,"
        " state TEXT NOT NULL,"
        " at INTEGER NOT NULL)");
    service.table("CREATE INDEX IF NOT EXISTS app_states_by_user ON app_states (uid, id)");
    service.table(
        "CREATE TABLE IF NOT EXISTS daily_rewards ("
        " uid INTEGER NOT NULL,"
        " day INTEGER NOT NULL,"
        " PRIMARY KEY (uid, day))");

    Router& routes = service.routes();
    routes.get("/api/tools/call_appstate", appState, {.access = Access::SignedIn});
    routes.get("/api/tools/lack_sortlist", lackSortList,
               {.access = Access::SignedIn, .readsOnly = true});
    // The summon upload goes out as the caller built it: multipart, without a signature.
    routes.post("/api/tools/call_info", callInfo,
                {.access = Access::SignedIn,
                 .signature = SignatureRule::ifPresent(),
                 .maxBodyBytes = kVoiceBodyBytes});
    routes.get("/api/tools/call_ns", callNs, {.access = Access::SignedIn, .readsOnly = true});
    routes.get("/api/tools/call_confirm", callConfirm, {.access = Access::SignedIn});
}

}  // namespace demoservice
