// The goods lists, search, collections, detail lists and purchase reports of the catalogue.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/foundation/Digest.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/TextNumbers.h"
#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/ErrorCodes.h"
#include "tools/demoservice/Paging.h"
#include "tools/demoservice/Router.h"
#include "tools/demoservice/ServiceDay.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/GoodsJson.h"
#include "tools/demoservice/endpoints/GoodsQuery.h"
#include "tools/demoservice/endpoints/Relations.h"
#include "tools/demoservice/endpoints/TextLimits.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {
namespace {

constexpr std::int64_t kGoodsPage = 10;
constexpr std::int64_t kSuggestions = 10;
constexpr const char* kLikeRefused = "这件商品暂时不能喜欢";
// A fitting room goods' source ("type") when a goddess picked it in a chat.
constexpr const char* kPickedInAChat = "2";

// A detail entry: the goods with its recommending goddess (the first seeded goddess) and the
// man's like.
sys::Value entryJson(const ApiRequest& request, const Row& row, bool liked) {
    sys::Value entry = goodsJson(request, row);
    auto& fields = *entry.asDictionary();
    fields.set("fav", liked ? "1" : "0");
    fields.set("size", "M");
    fields.set("size_msg", "按你的身高体重推荐");
    fields.set("msg", "去购买");
    return entry;
}

sys::Value page(const ApiRequest& request, const std::string& where, std::vector<sys::Value> values,
                const std::string& message) {
    const Paging paging(request, kGoodsPage);
    values.emplace_back(static_cast<std::int64_t>(paging.limit()));
    values.emplace_back(static_cast<std::int64_t>(paging.offset()));
    const auto rows = request.store().query(
        "SELECT g.* FROM goods g WHERE " + where + " ORDER BY g.gid LIMIT ? OFFSET ?", values);
    sys::Value data = paging.page(rows, [&](const Row& row) { return goodsJson(request, row); });
    data.asDictionary()->set("msg", message);
    return data;
}

// The goods of a category, narrowed by the filter form as its count narrows them. A man's
// size ("height"/"weight") narrows only through the filter's switch row.
ApiReply listBySort(const ApiRequest& request) {
    GoodsQuery matching(request.text("tid"));
    matching.narrowByForm(request, true);
    return ApiReply::success(page(request, matching.where(), matching.values(),
                                  "共找到" + matching.count(request.store()) + "件商品"));
}

ApiReply listByWord(const ApiRequest& request) {
    const std::string word = request.text("word");
    return ApiReply::success(
        page(request, "instr(g.title, ?) > 0", {word}, "“" + word + "”的搜索结果"));
}

ApiReply hotWords(const ApiRequest& request) {
    sys::Array words;
    for (const Row& row : request.store().query("SELECT word FROM goods_hotwords ORDER BY rank")) {
        words.push_back(sys::Value(cellText(row, "word")));
    }
    return ApiReply::success(sys::Value(std::move(words)));
}

// Suggestions: the hot words and goods titles that contain the text.
ApiReply suggestions(const ApiRequest& request) {
    const std::string word = request.text("word");
    sys::Array words;
    if (!word.empty()) {
        for (const Row& row : request.store().query(
                 "SELECT word FROM (SELECT word, 0 AS o FROM goods_hotwords WHERE instr(word, ?1) "
                 "> 0"
                 " UNION SELECT title AS word, 1 AS o FROM goods WHERE instr(title, ?1) > 0)"
                 " ORDER BY o, word LIMIT ?2",
                 {word, kSuggestions})) {
            words.push_back(sys::Value(cellText(row, "word")));
        }
    }
    return ApiReply::success(sys::Value(std::move(words)));
}

// The goods of "gid" (a comma-separated list), each once and as the catalogue writes its id:
// what a user keeps of a goods is kept once, however the client spelled its id.
std::vector<std::string> existingGoods(const ApiRequest& request) {
    const auto given = commaList(request.text("gid"));
    if (given.empty()) throw ApiError(kBadRequest, "缺少商品");
    std::vector<std::string> gids;
    for (const std::string& text : given) {
        const auto goods = request.store().queryOne("SELECT gid FROM goods WHERE gid = ?",
                                                    {sys::TextNumbers::integerValue(text)});
        if (!goods) throw ApiError(kNotFound, "没有这件商品");
        const std::string gid = goods->get("gid").numberText();
        if (std::find(gids.begin(), gids.end(), gid) == gids.end()) gids.push_back(gid);
    }
    return gids;
}

// Only editors move goods in the catalogue's order. An editor's newest change of a goods is
// the one that takes effect, and the only one kept.
ApiReply changeWeight(const ApiRequest& request) {
    // Editors are the users whose record carries "permission" 1 (their long-press menu).
    const auto editor = request.store().queryOne(
        "SELECT uid FROM users WHERE uid = ? AND permission = 1", {request.userId().value_or(0)});
    if (!editor) throw ApiError(kBadRequest, "没有编辑权限");
    const std::string type = limitedText(request, "type", TextLimits::kToken);
    for (const std::string& gid : existingGoods(request)) {
        request.store().run("DELETE FROM goods_weight_changes WHERE uid = ? AND gid = ?",
                            {*request.userId(), gid});
        request.store().run("INSERT INTO goods_weight_changes (uid, gid, type) VALUES (?, ?, ?)",
                            {*request.userId(), gid, type});
    }
    return ApiReply::success(sys::Value::dictionary({{"msg", "已提交，稍后生效"}}));
}

// The goddess a like is credited to ("uid"): none, or a goddess.
std::string creditedGoddess(const ApiRequest& request) {
    const std::string uid = request.text("uid");
    if (!uid.empty() && !isGoddess(existingUser(request.store(), uid))) {
        throw ApiError(kBadRequest, "没有这位女神");
    }
    return uid;
}

ApiReply collect(const ApiRequest& request) {
    const std::int64_t uid = *request.userId();
    if (const std::string given = request.text("jid"); !given.empty()) {
        const auto omnibus = request.store().queryOne("SELECT jid FROM omnibuses WHERE jid = ?",
                                                      {sys::TextNumbers::integerValue(given)});
        if (!omnibus) throw ApiError(kNotFound, "没有这个精选集");
        request.store().run(
            "INSERT OR IGNORE INTO goods_collections (uid, gid, fid, jid) VALUES (?, '', '', ?)",
            {uid, omnibus->get("jid").numberText()});
        return ApiReply::success();
    }
    const auto gids = existingGoods(request);
    // Goods for a fitting room join that room's goods, and only in the caller's own room.
    if (const std::string fid = request.text("fid"); !fid.empty()) {
        if (!request.store().queryOne("SELECT 1 FROM fitting_rooms WHERE fid = ? AND uid = ?",
                                      {sys::TextNumbers::integerValue(fid), uid})) {
            throw ApiError(kNotFound, "试衣间不存在");
        }
        for (const std::string& gid : gids) {
            request.store().run(
                "INSERT OR IGNORE INTO fitting_room_goods (fid, gid) VALUES (?, ?)",
                {sys::TextNumbers::integerValue(fid), sys::TextNumbers::integerValue(gid)});
        }
        return ApiReply::success();
    }
    const std::string goddess = creditedGoddess(request);
    for (const std::string& gid : gids) {
        if (isLikeRefused(request.store(), gid, goddess)) {
            throw ApiError(kBadRequest, kLikeRefused);
        }
    }
    const std::string type = limitedText(request, "type", TextLimits::kToken);
    const std::string detail = limitedText(request, "detailid", TextLimits::kToken);
    for (const std::string& gid : gids) {
        request.store().run(
            "INSERT OR IGNORE INTO goods_collections (uid, gid, fid, jid, goddess_uid, type, "
            "detailid)"
            " VALUES (?, ?, '', '', ?, ?, ?)",
            {uid, gid, goddess, type, detail});
    }
    return ApiReply::success();
}

ApiReply uncollect(const ApiRequest& request) {
    const std::int64_t uid = *request.userId();
    if (const std::string jid = request.text("jid"); !jid.empty()) {
        request.store().run("DELETE FROM goods_collections WHERE uid = ? AND jid = ?", {uid, jid});
        return ApiReply::success();
    }
    for (const std::string& gid : commaList(request.text("gid"))) {
        request.store().run("DELETE FROM goods_collections WHERE uid = ? AND gid = ? AND fid = ?",
                            {uid, gid, request.text("fid")});
        // A seeded room's goods go too (only from the caller's own room).
        if (const std::string fid = request.text("fid"); !fid.empty()) {
            request.store().run(
                "DELETE FROM fitting_room_goods WHERE fid = (SELECT fid FROM fitting_rooms"
                " WHERE fid = ? AND uid = ?) AND gid = ?",
                {fid, uid, gid});
        }
    }
    return ApiReply::success();
}

bool collected(const ApiRequest& request, const std::string& gid) {
    return request.store()
        .queryOne("SELECT 1 FROM goods_collections WHERE uid = ? AND gid = ? AND fid = ''",
                  {request.userId().value_or(0), gid})
        .has_value();
}

// Detail entries: the goods asked for first, then the rest of its category.
ApiReply detailList(const ApiRequest& request) {
    const std::string gid = request.text("gid");
    sys::Array list;
    const auto first = request.store().queryOne("SELECT * FROM goods WHERE gid = ?",
                                                {sys::TextNumbers::integerValue(gid)});
    const std::string tid = first ? cellText(*first, "tid") : std::string();
    for (const Row& row : request.store().query(
             "SELECT * FROM goods WHERE tid = ? OR gid = ? ORDER BY gid = ? DESC, gid LIMIT 10",
             {tid, sys::TextNumbers::integerValue(gid), sys::TextNumbers::integerValue(gid)})) {
        list.push_back(entryJson(request, row, collected(request, cellText(row, "gid"))));
    }
    return ApiReply::success(sys::Value::dictionary({{"list", sys::Value(std::move(list))}}));
}

// The goods a goddess picked in a chat, in the order picked, with the man's likes of them.
// A goddess's chat picks with the man's likes: the caller is the man, or the goddess who
// names him as "uuid" (then "uid" is hers, as for him). His likes are his private data: to
// anyone his data is not open the picks show none.
ApiReply picksOfChat(const ApiRequest& request) {
    const std::string man = request.text("uuid");
    const std::int64_t caller = *request.userId();
    const std::int64_t manId = man.empty() ? caller : sys::TextNumbers::integerValue(man);
    const bool marksOpen = mayReadWardrobe(request.store(), caller, manId, request.now());
    const sys::Value manUid(manId);
    sys::Array list;
    for (const std::string& gid : commaList(request.text("gids"))) {
        const auto row = request.store().queryOne("SELECT * FROM goods WHERE gid = ?",
                                                  {sys::TextNumbers::integerValue(gid)});
        if (!row) continue;
        const bool liked =
            marksOpen && request.store()
                             .queryOne(
                                 "SELECT 1 FROM goods_pick_likes WHERE man_uid = ? AND "
                                 "goddess_uid = ? AND gid = ?",
                                 {manUid, request.text("uid"), gid})
                             .has_value();
        sys::Value entry = entryJson(request, *row, liked);
        entry.asDictionary()->set("islike", liked ? "1" : "2");
        list.push_back(std::move(entry));
    }
    return ApiReply::success(sys::Value::dictionary({{"list", sys::Value(std::move(list))}}));
}

// A like of a goddess's chat pick puts the goods in his fitting room, credited to her as picked
// in a chat (what his liked-goods counter counts); the unlike takes out what the like put in.
ApiReply likePick(const ApiRequest& request) {
    Store& store = request.store();
    const std::int64_t man = *request.userId();
    if (request.text("islike") == "1") {
        const std::string goddess = creditedGoddess(request);
        if (goddess.empty()) throw ApiError(kBadRequest, "没有这位女神");
        const auto gids = existingGoods(request);
        for (const std::string& gid : gids) {
            if (isLikeRefused(store, gid, goddess)) {
                throw ApiError(kBadRequest, kLikeRefused);
            }
        }
        for (const std::string& gid : gids) {
            store.run(
                "INSERT OR IGNORE INTO goods_pick_likes (man_uid, goddess_uid, gid)"
                " VALUES (?, ?, ?)",
                {man, goddess, gid});
            // Goods already in his fitting room become her pick: the like counts for her.
            store.run(
                "INSERT INTO goods_collections (uid, gid, fid, jid, goddess_uid, type)"
                " VALUES (?, ?, '', '', ?, ?) ON CONFLICT (uid, gid, fid, jid)"
                " DO UPDATE SET goddess_uid = excluded.goddess_uid, type = excluded.type",
                {man, gid, goddess, kPickedInAChat});
        }
        return ApiReply::success();
    }
    const std::string goddess = request.text("uid");
    for (const std::string& given : commaList(request.text("gid"))) {
        const auto goods = store.queryOne("SELECT gid FROM goods WHERE gid = ?",
                                          {sys::TextNumbers::integerValue(given)});
        if (!goods) continue;
        const std::string gid = goods->get("gid").numberText();
        store.run("DELETE FROM goods_pick_likes WHERE man_uid = ? AND goddess_uid = ? AND gid = ?",
                  {man, goddess, gid});
        store.run(
            "DELETE FROM goods_collections WHERE uid = ? AND gid = ? AND fid = '' AND jid = ''"
            " AND goddess_uid = ? AND type = ?",
            {man, gid, goddess, kPickedInAChat});
    }
    return ApiReply::success();
}

// A report is a handful of ids and texts, and a purchase's the orders of its trade; a buyer
// sends a few a day. Room for both, so reports cannot fill the disk.
constexpr std::size_t kMaxReportBytes = 8 * 1024;
// The reports a buyer may leave in a day (UTC+8): a signed-in user, or a buyer signed out at
// one client address. Those of everybody signed out together have a bound of their own, as a
// local program may send from any number of loopback addresses.
constexpr std::int64_t kDailyReports = 300;
constexpr std::int64_t kDailyReportsSignedOut = 1000;
// The reports kept, the newest: bounds the store whoever reports.
constexpr std::int64_t kKeptReports = 100'000;
// The day's counts (table goods_report_counts): of a user, of an address signed out, of
// everybody signed out.
constexpr const char* kSignedOutBuyers = "signed out";

// The report's own parameters as one JSON object, each of a length fitting what the app sends
// (the orders of a trade in "tb_oid" and "error_oid", ids and sources in the others), 8 KB at
// most together; the token stays out.
sys::Value reportedParams(const ApiRequest& request) {
    sys::Dictionary params;
    for (const auto& [key, value] : request.params().plain()) {
        if (key == "token" || key == "s") continue;
        checkedLength(key, TextLimits::kToken);
        const bool orders = key == "tb_oid" || key == "error_oid";
        params.set(key,
                   checkedLength(value, orders ? TextLimits::kOrderIds : TextLimits::kShortText));
    }
    sys::Value reported(std::move(params));
    if (sys::Json::encode(reported).size() > kMaxReportBytes) {
        throw ApiError(kBadRequest, "内容过长");
    }
    return reported;
}

// Counts a report kept today (UTC+8) for its buyer, refused past the daily number: a signed-in
// user's under the user, a signed-out buyer's under the client address and among everybody
// signed out.
void countReport(const ApiRequest& request) {
    Store& store = request.store();
    const std::int64_t day = serviceDayStart(request.now());
    store.run("DELETE FROM goods_report_counts WHERE day < ?", {day});
    const auto count = [&](const std::string& buyer, std::int64_t limit) {
        const auto counted = store.queryOne(
            "INSERT INTO goods_report_counts (buyer, day, n) VALUES (?, ?, 1)"
            " ON CONFLICT (buyer, day) DO UPDATE SET n = n + 1 RETURNING n",
            {buyer, day});
        if (counted->get("n").asInt() > limit) throw ApiError(kBadRequest, "今天的报告太多了");
    };
    if (const auto uid = request.userId())
        return count("user " + std::to_string(*uid), kDailyReports);
    count("address " + request.clientAddress(), kDailyReports);
    count(kSignedOutBuyers, kDailyReportsSignedOut);
}

// The trade a purchase report names: its paid and failed orders, each list joined with commas
// as the app sends it, and, for a trade that names no order, the identity the app gave that
// buy ("trade_id"). A report is looked up by digests of its trade, kept beside it under an
// index: a few bytes where the orders of a trade take up to 4 KB.
struct ReportedTrade {
    std::string paid;
    std::string failed;
    std::string id;

    bool named() const { return !paid.empty() || !failed.empty() || !id.empty(); }
    // Of the paid orders, when there are any: the purchase they make counts once.
    std::string paidDigest() const { return paid.empty() ? "" : sys::Digest::sha1Hex(paid); }
    // Of the whole trade, when it names anything: a report of it is taken once.
    std::string digest() const {
        if (!named()) return "";
        return sys::Digest::sha1Hex(sys::Json::encode(sys::Value::array({paid, failed, id})));
    }
};

ReportedTrade reportedTrade(const ApiRequest& request) {
    return {request.text("tb_oid"), request.text("error_oid"), request.text("trade_id")};
}

// Whether the buyer's purchase report names a trade already reported: the app sends a trade's
// report again until it hears the service took it, so a reply lost makes a second of the same
// trade. A report naming nothing (an app that gives a trade without orders no identity) cannot
// be told from another buy, and is kept each time.
bool reportedBefore(const ApiRequest& request, const ReportedTrade& trade) {
    if (!trade.named()) return false;
    return request.store()
        .queryOne(
            "SELECT 1 FROM goods_reports WHERE kind = 'purchase' AND uid = ? AND paid_digest = ?"
            " AND trade_digest = ?",
            {request.userId().value_or(0), trade.paidDigest(), trade.digest()})
        .has_value();
}

// A paid order ("tb_oid") of a goods joins the buyer's purchases, credited to the goddess
// named ("uid"), and counts as a sale of her shop's goods; bought signed out (user 0), it
// counts as her sale only. An order reported again (a page reloaded) counts once.
void recordPurchase(const ApiRequest& request, const ReportedTrade& trade) {
    const std::int64_t buyer = request.userId().value_or(0);
    Store& store = request.store();
    const auto goods = store.queryOne("SELECT gid FROM goods WHERE gid = ?",
                                      {sys::TextNumbers::integerValue(request.text("gid"))});
    if (trade.paid.empty() || !goods) return;
    if (store.queryOne("SELECT 1 FROM goods_reports WHERE kind = 'purchase' AND uid = ?"
                       " AND paid_digest = ?",
                       {buyer, trade.paidDigest()})) {
        return;
    }
    const auto goddess = store.queryOne("SELECT uid FROM users WHERE uid = ? AND sex = 0",
                                        {sys::TextNumbers::integerValue(request.text("uid"))});
    const sys::Value goddessUid = goddess ? goddess->get("uid") : sys::Value(std::int64_t{0});
    if (buyer != 0 && isMan(existingUser(store, std::to_string(buyer)))) {
        store.run(
            "INSERT INTO goods_purchases (uid, gid, goddess_uid, type, detailid)"
            " VALUES (?, ?, ?, ?, ?)",
            {buyer, goods->get("gid"), goddessUid, request.text("type"),
             request.text("disdetailed_id")});
        store.run("UPDATE users SET goods_buy_num = goods_buy_num + 1 WHERE uid = ?", {buyer});
    }
    if (goddess) {
        store.run(
            "INSERT INTO shop_sales (uid, gid, sale_num) VALUES (?, ?, 1)"
            " ON CONFLICT (uid, gid) DO UPDATE SET sale_num = sale_num + 1",
            {goddessUid, goods->get("gid")});
    }
}

// The visit, purchase and buyer reports are kept as they came, the newest kKeptReports of
// them, and logged for a person trying the app. A purchase reported again is taken and
// neither kept nor counted again; a report refused counts nothing.
ApiHandler report(std::string kind) {
    return [kind](const ApiRequest& request) {
        const std::int64_t uid = request.userId().value_or(0);
        const sys::Value params = reportedParams(request);
        const ReportedTrade trade = kind == "purchase" ? reportedTrade(request) : ReportedTrade{};
        if (kind == "purchase" && reportedBefore(request, trade)) {
            writeLog(kind + " reported again by user " + std::to_string(uid) + ": " +
                     loggedValue(sys::Json::encode(params), 1000));
            return ApiReply::success();
        }
        countReport(request);
        if (kind == "purchase") recordPurchase(request, trade);
        Store& store = request.store();
        store.run(
            "INSERT INTO goods_reports (kind, uid, params, paid_digest, trade_digest)"
            " VALUES (?, ?, ?, ?, ?)",
            {kind, uid, params, trade.paidDigest(), trade.digest()});
        store.run("DELETE FROM goods_reports WHERE id <= ?", {store.lastInsertId() - kKeptReports});
        writeLog(kind + " reported by user " + std::to_string(uid) + ": " +
                 loggedValue(sys::Json::encode(params), 1000));
        return ApiReply::success();
    };
}

// A store made before kept the trades inside the reports' parameters only, found by reading
// every report, and kept every report. The oldest reports past the bound go, the purchases'
// trades get their digests (a report whose parameters are not JSON names no trade), a batch of
// rows at a time, and the index follows: whole, or not at all and again at the next start.
void indexReportedTrades(Store& store) {
    constexpr std::int64_t kBatch = 1000;
    const auto columns = store.columns("goods_reports");
    const auto has = [&](std::string_view column) {
        return std::find(columns.begin(), columns.end(), column) != columns.end();
    };
    if (has("trade_digest") && store.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'index'"
                                              " AND name = 'goods_reports_trades'")) {
        return;
    }
    Store::Transaction migrating(store);
    for (const char* column : {"paid_digest", "trade_digest"}) {
        if (has(column)) continue;
        store.execute(std::string("ALTER TABLE goods_reports ADD COLUMN ") + column +
                      " TEXT NOT NULL DEFAULT ''");
    }
    store.run("DELETE FROM goods_reports WHERE id <= (SELECT MAX(id) FROM goods_reports) - ?",
              {kKeptReports});
    const auto text = [](const Row& row, const char* key) {
        const sys::Value& value = row.get(key);
        return value.isString() ? value.asString() : std::string();
    };
    for (std::int64_t after = 0;;) {
        const auto rows = store.query(
            "SELECT id, CAST(json_extract(params, '$.tb_oid') AS TEXT) AS paid,"
            " CAST(json_extract(params, '$.error_oid') AS TEXT) AS failed,"
            " CAST(json_extract(params, '$.trade_id') AS TEXT) AS trade_id FROM goods_reports"
            " WHERE id > ? AND kind = 'purchase' AND json_valid(params) ORDER BY id LIMIT ?",
            {after, kBatch});
        for (const Row& row : rows) {
            const ReportedTrade trade{text(row, "paid"), text(row, "failed"),
                                      text(row, "trade_id")};
            store.run("UPDATE goods_reports SET paid_digest = ?, trade_digest = ? WHERE id = ?",
                      {trade.paidDigest(), trade.digest(), row.get("id")});
        }
        if (rows.size() < static_cast<std::size_t>(kBatch)) break;
        after = rows.back().get("id").asInt();
    }
    store.execute(
        "CREATE INDEX IF NOT EXISTS goods_reports_trades ON goods_reports"
        " (uid, paid_digest, trade_digest) WHERE kind = 'purchase'");
    migrating.commit();
}

}  // namespace

void addGoodsListEndpoints(ServiceDefinition& service) {
    service.table(
        "CREATE TABLE IF NOT EXISTS goods_hotwords (word TEXT PRIMARY KEY, rank INTEGER NOT NULL)");
    service.seed("goods_hotwords", "goods_hotwords.json");
    service.table(
        "CREATE TABLE IF NOT EXISTS goods_weight_changes (uid INTEGER NOT NULL, gid TEXT NOT NULL,"
        " type TEXT NOT NULL)");
    service.table(
        "CREATE TABLE IF NOT EXISTS goods_collections (uid INTEGER NOT NULL, gid TEXT NOT NULL,"
        " fid TEXT NOT NULL DEFAULT '', jid TEXT NOT NULL DEFAULT '', goddess_uid TEXT NOT NULL "
        "DEFAULT '',"
        " type TEXT NOT NULL DEFAULT '', detailid TEXT NOT NULL DEFAULT '', UNIQUE (uid, gid, fid, "
        "jid))");
    service.table(
        "CREATE TABLE IF NOT EXISTS goods_pick_likes (man_uid INTEGER NOT NULL, goddess_uid TEXT "
        "NOT NULL,"
        " gid TEXT NOT NULL, UNIQUE (man_uid, goddess_uid, gid))");
    service.table(
        "CREATE TABLE IF NOT EXISTS goods_reports (id INTEGER PRIMARY KEY, kind TEXT NOT NULL,"
        " uid INTEGER NOT NULL, params TEXT NOT NULL, paid_digest TEXT NOT NULL DEFAULT '',"
        " trade_digest TEXT NOT NULL DEFAULT '')");
    service.table(
        "CREATE TABLE IF NOT EXISTS goods_report_counts (buyer TEXT NOT NULL,"
        " day INTEGER NOT NULL, n INTEGER NOT NULL, PRIMARY KEY (buyer, day))");
    // The day's counts go as the next day's first report comes.
    service.table(
        "CREATE INDEX IF NOT EXISTS goods_report_counts_days ON goods_report_counts (day)");
    service.migration(indexReportedTrades);
    // The day's counts of a store made before, where everybody signed out was user 0.
    service.migration([](Store& store) {
        if (store.columns("goods_report_days").empty()) return;
        store.run(
            "INSERT OR IGNORE INTO goods_report_counts (buyer, day, n)"
            " SELECT CASE uid WHEN 0 THEN ? ELSE 'user ' || uid END, day, n"
            " FROM goods_report_days",
            {kSignedOutBuyers});
        store.execute("DROP TABLE goods_report_days");
    });

    auto& routes = service.routes();
    const RouteOptions signedIn{.access = Access::SignedIn};
    routes.post("/api/search/listbysort_new", listBySort,
                {.access = Access::SignedIn, .readsOnly = true});
    routes.get("/api/search/listbywordprecision", listByWord, signedIn);
    routes.get("/api/search/hotwords", hotWords);
    routes.get("/api/search/listbyword", suggestions);
    routes.get("/api/operation/goods", changeWeight, signedIn);
    routes.get("/api/goods/goods_collection", collect, signedIn);
    routes.get("/api/goods/goods_del_collection", uncollect, signedIn);
    routes.get("/api/goods/scene_list", detailEntries);
    routes.get("/api/goods/feed_list", detailList);
    routes.get("/api/goods/goods_like_sortns", picksOfChat, signedIn);
    routes.post("/api/goods/goods_like", likePick, signedIn);
    // The app sends its token with every report.
    routes.get("/api/counts/taobao", report("visit"), signedIn);
    // A purchase is reported whether or not anybody is signed in (the mall took the money);
    // bought signed in, it goes under the buyer's own token, and one the service no longer
    // knows is refused as an expired login: the app keeps the trade for his next sign-in.
    routes.post("/api/goods/tbcount", report("purchase"), {.access = Access::SignedInOrNobody});
    routes.get("/api/pub/user_tb", report("buyer"), signedIn);
}

}  // namespace demoservice
