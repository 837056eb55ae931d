// The goods detail side: one goods, one scene, similar goods, a goddess's shop goods, her
// collection, a man's purchases, the users who like a goods, the share page of liked goods and
// the picture-and-text page of a goods.

#include <string>
#include <vector>

#include "platform/foundation/TextNumbers.h"
#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/ErrorCodes.h"
#include "tools/demoservice/FormParams.h"
#include "tools/demoservice/Paging.h"
#include "tools/demoservice/Router.h"
#include "tools/demoservice/endpoints/CountedRows.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/GoodsJson.h"
#include "tools/demoservice/endpoints/Relations.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {
namespace {

// Also caps the lists of goodsListFrom and detailEntries, which take no page number and so return
// at most ten entries.
constexpr std::int64_t kDetailPage = 10;
constexpr const char* kSceneVoicePath = "/scene/voice/";

// The gid arrives as text and is bound as a number. A missing goods comes back as an empty
// optional, for callers that skip it or answer in their own way; existingGoods is the variant that
// throws.
std::optional<Row> goodsRow(Store& store, const std::string& gid) {
    return store.queryOne("SELECT * FROM goods WHERE gid = ?",
                          {sys::TextNumbers::integerValue(gid)});
}

Row existingGoods(Store& store, const std::string& gid) {
    auto row = goodsRow(store, gid);
    if (!row) throw ApiError(kBadRequest, "没有这件商品");
    return *row;
}

// Rows with a non-empty fid or jid don't count as a like here. A request without a user is looked
// up as uid 0.
bool collectedBy(const ApiRequest& request, const std::string& gid) {
    return request.store()
        .queryOne(
            "SELECT 1 FROM goods_collections WHERE uid = ? AND gid = ? AND fid = '' AND "
            "jid = ''",
            {request.userId().value_or(0), gid})
        .has_value();
}

// One entry of a goods detail: the recommending goddess (when known), the goods over her keys,
// the scene's comment, the size advice, the buy button's caption and the viewer's like.
sys::Value detailEntry(const ApiRequest& request, const Row& goods, const std::optional<Row>& scene,
                       const sys::Value& goddessUid = sys::Value()) {
    sys::Value entry = sys::Value::dictionary();
    // A scene's owner takes precedence over goddessUid. If no user row matches, the entry starts
    // as an empty dictionary and has no goddess fields.
    const sys::Value goddessId = scene ? scene->get("uid") : goddessUid;
    if (const auto goddess =
            request.store().queryOne("SELECT * FROM users WHERE uid = ?", {goddessId})) {
        entry = userJson(*goddess, request);
    }
    auto& fields = *entry.asDictionary();
    const sys::Value goodsFields = goodsJson(request, goods);
    // The order of writing matters: goods fields replace goddess fields of the same name, and the
    // fields set below replace both.
    for (const auto& [key, value] : *goodsFields.asDictionary()) fields.set(key, value);
    const std::string gid = cellText(goods, "gid");
    fields.set("title", cellText(goods, "title"));
    fields.set("share_title", cellText(goods, "title"));
    fields.set("share_msg", "女神推荐：" + cellText(goods, "title"));
    fields.set("share_img", request.absoluteUrl(cellText(goods, "pic")));
    fields.set("share_url", request.absoluteUrl("show/ad/detail?gid=" + gid));
    fields.set("sid", scene ? cellText(*scene, "sid") : std::string());
    fields.set("info", scene ? cellText(*scene, "info") : std::string());
    // A voice comment counts only when the column holds binary data. A scene with sid 7 and a
    // recording gets the path /scene/voice/7.amr and its own timespan; a scene in words, or no
    // scene, gets an empty voice and "0".
    const bool voiced = scene && scene->get("voice").isData();
    fields.set("voice",
               voiced ? request.absoluteUrl(kSceneVoicePath + cellText(*scene, "sid") + ".amr")
                      : std::string());
    fields.set("timespan", voiced ? cellText(*scene, "timespan") : std::string("0"));
    fields.set("size", "M");
    fields.set("size_msg", "按你的身高体重推荐");
    fields.set("msg", "去购买");
    fields.set("fav", collectedBy(request, gid) ? "1" : "0");
    // Values are bound by position: the viewer is ?1, the current time ?2 and the gid ?3. The
    // first two are there for the condition likeShows adds, so reordering the list would break it.
    // That condition can make the count lower than the number of rows that hold the goods.
    const auto count = request.store().queryOne(
        "SELECT COUNT(*) AS n FROM goods_collections c WHERE c.gid = ?3 AND c.fid = '' AND"
        " c.jid = '' AND " +
            likeShows("c.uid"),
        {request.userId().value_or(0), request.now(), gid});
    fields.set("count", count ? cellText(*count, "n") : std::string("0"));
    return entry;
}

// The scene that recommends the goods first, if any.
std::optional<Row> sceneOfGoods(Store& store, const std::string& gid) {
    // Several scenes may show the same goods; the one with the lowest sid is taken.
    return store.queryOne("SELECT * FROM scenes WHERE gid = ? ORDER BY sid",
                          {sys::TextNumbers::integerValue(gid)});
}

ApiReply goodsInfo(const ApiRequest& request) {
    const std::string gid = request.text("gid");
    const Row goods = existingGoods(request.store(), gid);
    // The goods may have no scene; the entry then has no goddess fields, and its sid and info are
    // empty.
    return ApiReply::success(detailEntry(request, goods, sceneOfGoods(request.store(), gid)));
}

ApiReply sceneOne(const ApiRequest& request) {
    const auto scene =
        request.store().queryOne("SELECT * FROM scenes WHERE sid = ?",
                                 {sys::TextNumbers::integerValue(request.text("sid"))});
    if (!scene) throw ApiError(kBadRequest, "没有这个场景");
    // A scene whose goods row is gone is an error here, since the caller asked for that one scene;
    // detailEntries skips such a scene instead.
    const Row goods = existingGoods(request.store(), cellText(*scene, "gid"));
    return ApiReply::success(detailEntry(request, goods, scene));
}

// A page of goods rows chosen by `from` (a SQL tail naming the goods as "g").
ApiReply goodsPage(const ApiRequest& request, const std::string& from,
                   std::vector<sys::Value> values) {
    // Limit and offset are appended after the caller's values, so `from` has to use plain ? marks
    // in the order of `values`, and must end with its ORDER BY because LIMIT follows directly. For
    // similarGoods the bound order is tid, gid, limit, offset.
    const Paging paging(request, kDetailPage);
    values.emplace_back(paging.limit());
    values.emplace_back(paging.offset());
    const auto rows =
        request.store().query("SELECT g.* " + from + " LIMIT ? OFFSET ?", std::move(values));
    return ApiReply::success(
        paging.page(rows, [&](const Row& row) { return goodsJson(request, row); }));
}

// The goods of the same category as the one given, the given one left out.
ApiReply similarGoods(const ApiRequest& request) {
    const std::string gid = request.text("gid");
    // The goods is loaded first because the request gives just a gid, while the search goes by its
    // tid; an unknown gid fails here instead of giving an empty page.
    const Row goods = existingGoods(request.store(), gid);
    return goodsPage(request, "FROM goods g WHERE g.tid = ? AND g.gid <> ? ORDER BY g.gid",
                     {goods.get("tid"), goods.get("gid")});
}

ApiReply shopGoods(const ApiRequest& request) {
    // Same tail and order as the shop list of the fitting rooms, but the entries are plain goods
    // records without a scene id or sales.
    return goodsPage(request, std::string(counted::kShop) + " ORDER BY s.sid", {*request.userId()});
}

// A man's purchases: each goods with the goddess who recommended it and where.
ApiReply buyList(const ApiRequest& request) {
    // The purchases are those of the man wardrobeOwner returns, which is why his uid is bound
    // below and not the caller's.
    const Row man = wardrobeOwner(request);
    const Paging paging(request, kDetailPage);
    // goods_purchases has no time column, so descending rowid stands in for latest first.
    const auto rows =
        request.store().query(std::string("SELECT g.*, p.goddess_uid, p.type, p.detailid") +
                                  counted::kPurchases + " ORDER BY p.rowid DESC LIMIT ? OFFSET ?",
                              {man.get("uid"), paging.limit(), paging.offset()});
    return ApiReply::success(paging.page(rows, [&](const Row& row) {
        sys::Value goods = goodsJson(request, row);
        auto& fields = *goods.asDictionary();
        // goddess_uid defaults to 0 in the table; when no user has that uid, the goods is still
        // listed, without the three fields below.
        if (const auto goddess = request.store().queryOne("SELECT * FROM users WHERE uid = ?",
                                                          {row.get("goddess_uid")})) {
            const sys::Value user = userJson(*goddess, request);
            // Three fields are copied instead of the whole user record, so her other fields can't
            // overwrite those of the goods.
            for (const char* key : {"uid", "nickname", "avatar"}) fields.set(key, user[key]);
        }
        fields.set("type", cellText(row, "type"));
        fields.set("detailid", cellText(row, "detailid"));
        return goods;
    }));
}

// Those who collected the goods or liked it among a goddess's picks. A man's likes are his
// private data: he is listed only to whom his data is open, so nobody else can gather his
// liked goods by asking goods after goods.
ApiReply likers(const ApiRequest& request) {
    const std::string gid = request.text("gid");
    const Paging paging(request, kDetailPage);
    // UNION lists a user once even if he both collected the goods and liked it among picks. IS NOT
    // also lets through a user whose sex is NULL, whom <> would drop. Numbered parameters allow
    // the gid, ?3, to be used twice but bound once; ?1 and ?2 are the viewer and the time for
    // kWardrobesOpenTo.
    const auto rows = request.store().query(
        std::string("SELECT u.* FROM users u WHERE u.uid IN (SELECT uid FROM goods_collections"
                    " WHERE gid = ?3 AND fid = '' AND jid = '' UNION SELECT man_uid FROM"
                    " goods_pick_likes WHERE gid = ?3) AND (u.sex IS NOT 1 OR u.uid IN (") +
            kWardrobesOpenTo + ")) ORDER BY u.uid LIMIT ?4 OFFSET ?5",
        {request.userId().value_or(0), request.now(), gid, paging.limit(), paging.offset()});
    return ApiReply::success(
        paging.page(rows, [&](const Row& row) { return userJson(row, request); }));
}

// The page friends see when a man asks them about the goods he liked.
ApiReply shareLiked(const ApiRequest& request) {
    const std::string gids = request.text("gids");
    // Without a comma, find returns npos and substr takes the whole text, so a single gid works
    // too. Just this first goods is looked up; it gives the share its picture and link.
    const std::string first = gids.substr(0, gids.find(','));
    const Row goods = existingGoods(request.store(), first);
    // One more than the number of commas: "12,15,20" has two, so the title speaks of 3 goods. The
    // other gids are counted without being looked up.
    std::size_t count = 1;
    for (const char c : gids) count += c == ',' ? 1 : 0;
    return ApiReply::success(sys::Value::dictionary({
        {"share_title", "我喜欢这" + std::to_string(count) + "件，帮我挑一件吧"},
        {"share_msg", "女神帮我挑的衣服，你觉得哪件最好看？"},
        {"share_img", request.absoluteUrl(cellText(goods, "pic"))},
        {"share_url", request.absoluteUrl("show/ad/detail?gid=" + first)},
    }));
}

// Works in one pass, so the & of an entity it has just written is not escaped again: a<b&c becomes
// a&lt;b&amp;c. Single quotes stay as they are, so an attribute filled with the result must be in
// double quotes, as in pictureAndText.
std::string escapeHtml(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '&':
                escaped += "&amp;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// The picture-and-text page of a goods: its picture, title and price.
RawReply pictureAndText(std::string_view query, Store& store) {
    FormParams params;
    // This is a page for a browser, so a malformed query, an absent gid and an unknown goods end
    // in the same 404 page and not in an ApiError.
    const RawReply missing{404, "text/html; charset=utf-8",
                           "<!doctype html><title>没有这件商品</title><p>没有这件商品</p>"};
    try {
        params.addUrlEncoded(query);
    } catch (const ApiError&) {
        return missing;
    }
    const auto goods = goodsRow(store, params.find("gid").value_or(""));
    if (!goods) return missing;
    const std::string title = escapeHtml(cellText(*goods, "title"));
    // There is no ApiRequest to build an absolute address from, so the picture's path is rooted at
    // "/" instead. Each stored text passes through escapeHtml before it enters the markup.
    return RawReply{200, "text/html; charset=utf-8",
                    "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
                        "</title></head><body><h1>" + title + "</h1><img src=\"/" +
                        escapeHtml(cellText(*goods, "pic")) +
                        "\" width=\"600\" height=\"600\" alt=\"商品\"><p>￥" +
                        escapeHtml(cellText(*goods, "price")) +
                        "</p><p>面料舒适，版型合身，女神搭配师推荐。</p></body></html>"};
}

// The entries from one goods on: the goods, then the rest of its category, credited to the
// goddess named (else to the goddess of the goods' scene).
ApiReply goodsListFrom(const ApiRequest& request) {
    const Row first = existingGoods(request.store(), request.text("gid"));
    const std::string goddess = request.text("goddess_uid");
    sys::Array list;
    // `gid = ?` is 1 for the goods asked for and 0 for the rest, so DESC puts it first: for gids
    // 3, 5 and 8 and a request for 5 the order is 5, 3, 8. The limit includes that goods, leaving
    // room for nine others.
    for (const Row& goods : request.store().query(
             "SELECT * FROM goods WHERE tid = ? OR gid = ? ORDER BY gid = ? DESC, gid LIMIT ?",
             {first.get("tid"), first.get("gid"), first.get("gid"), kDetailPage})) {
        // With a goddess named, no scene is passed, so the entry shows her but has an empty sid,
        // info and voice. Otherwise each goods is credited through its own first scene.
        list.push_back(
            goddess.empty()
                ? detailEntry(request, goods, sceneOfGoods(request.store(), cellText(goods, "gid")))
                : detailEntry(request, goods, std::nullopt,
                              sys::Value(sys::TextNumbers::integerValue(goddess))));
    }
    return ApiReply::success(sys::Value::dictionary({{"list", sys::Value(std::move(list))}}));
}

}  // namespace

// A sid selects the goddess's run of scenes; without one the request is taken as a gid and
// answered by goodsListFrom. Both give the entries under "list".
ApiReply detailEntries(const ApiRequest& request) {
    if (request.text("sid").empty()) return goodsListFrom(request);
    const auto first =
        request.store().queryOne("SELECT * FROM scenes WHERE sid = ?",
                                 {sys::TextNumbers::integerValue(request.text("sid"))});
    if (!first) throw ApiError(kBadRequest, "没有这个场景");
    sys::Array list;
    // Starts at the scene asked for and goes on through the same goddess's later ones: with sids
    // 2, 4 and 9, a request for 4 gives 4 and 9.
    for (const Row& scene : request.store().query(
             "SELECT * FROM scenes WHERE uid = ? AND sid >= ? ORDER BY sid LIMIT ?",
             {first->get("uid"), first->get("sid"), kDetailPage})) {
        // A scene whose goods is gone is passed over after the limit has been applied, so the list
        // can be shorter than ten though more scenes follow.
        if (const auto goods = goodsRow(request.store(), cellText(scene, "gid"))) {
            list.push_back(detailEntry(request, *goods, scene));
        }
    }
    return ApiReply::success(sys::Value::dictionary({{"list", sys::Value(std::move(list))}}));
}

// Kept outside the unnamed namespace because roomGoods calls it when no room is given. Descending
// rowid puts the latest collected goods first.
ApiReply collectionGoods(const ApiRequest& request) {
    return goodsPage(request, std::string(counted::kCollection) + " ORDER BY c.rowid DESC",
                     {*request.userId()});
}

// Both ids are compared as text, matching the TEXT columns of goods_like_refusals, so they are
// bound without conversion.
bool isLikeRefused(Store& store, const std::string& gid, const std::string& goddessUid) {
    return store
        .queryOne("SELECT 1 FROM goods_like_refusals WHERE gid = ? AND goddess_uid = ?",
                  {gid, goddessUid})
        .has_value();
}

void addGoodsDetailEndpoints(ServiceDefinition& service) {
    // There is no key on this table, so buying the same goods twice keeps two rows and buyList
    // shows both.
    service.table(
        "CREATE TABLE IF NOT EXISTS goods_purchases (uid INTEGER NOT NULL, gid INTEGER NOT NULL,"
        " goddess_uid INTEGER NOT NULL DEFAULT 0, type TEXT NOT NULL DEFAULT '',"
        " detailid TEXT NOT NULL DEFAULT '')");
    service.table(
        "CREATE TABLE IF NOT EXISTS goods_like_refusals (gid TEXT NOT NULL, goddess_uid TEXT NOT "
        "NULL, PRIMARY KEY (gid, goddess_uid))");
    service.seed("goods_purchases", "goods_purchases.json");
    service.seed("goods_like_refusals", "goods_like_refusals.json");

    auto& routes = service.routes();
    // Shared by handlers that only query the store; one that writes needs options without
    // readsOnly. SignedIn matters too, since shopGoods and collectionGoods dereference userId()
    // unchecked.
    const RouteOptions reading{.access = Access::SignedIn, .readsOnly = true};
    routes.get("/api/goods/goods_info", goodsInfo, reading);
    routes.get("/api/home/get_scene_one", sceneOne, reading);
    routes.get("/api/goods/goods_almost", similarGoods, reading);
    routes.get("/api/goods/scene_goods_list", shopGoods, reading);
    routes.get("/api/goods/ns_collection_list", collectionGoods, reading);
    routes.get("/api/user/boy_buylist", buyList, reading);
    routes.get("/api/home/goodsLovePerson", likers, reading);
    routes.get("/api/config/share_convert", shareLiked, reading);
    // Registered raw, without RouteOptions, because this is the address given out as share_url and
    // friends open it in a browser. The handler gets the query string and the store, and no
    // ApiRequest.
    routes.raw("/show/ad/detail", [](std::string_view, std::string_view query, Store& store) {
        return pictureAndText(query, store);
    });
}

}  // namespace demoservice
