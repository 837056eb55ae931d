/*
 * Serves what goddesses publish: scenes, which are comments in text or voice on one goods, and
 * nine-cell posts, which show nine goods and may carry red packets of points. Replies are built in
 * layers, the author's user fields first and the scene's or post's own fields over them, with
 * addGoodsFields describing each goods. The writing handlers finish their checks before they touch
 * a table. Points link the post handlers: publishing and editing charge or refund the author, and
 * sharing may credit the sharer. Handlers dereference userId() without a test, so their routes
 * must require a signed-in caller.
 */
#include <algorithm>
#include <string>

#include "platform/foundation/TextNumbers.h"
#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/ErrorCodes.h"
#include "tools/demoservice/Paging.h"
#include "tools/demoservice/ServiceDay.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/UploadedFile.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/FeedJson.h"
#include "tools/demoservice/endpoints/GoodsJson.h"
#include "tools/demoservice/endpoints/Relations.h"
#include "tools/demoservice/endpoints/StoredVoice.h"
#include "tools/demoservice/endpoints/TextLimits.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {
namespace {

constexpr const char* kSceneVoicePrefix = "/scene/voice/";
// A row of the feed is one goddess, so a page carries at most 5 goddesses with 5 scenes each, 25
// scenes in all.
constexpr std::int64_t kSceneRowsPerPage = 5;
constexpr std::int64_t kScenesPerRow = 5;
constexpr std::int64_t kLikersShown = 8;
// Scenes a goddess publishes a day (UTC+8): a busy day's worth; each may carry a voice.
constexpr std::int64_t kDailyScenes = 30;
// Nine-cell posts a goddess publishes a day (UTC+8); one without red packets costs nothing.
constexpr std::int64_t kDailyNinePosts = 30;

}  // namespace

// The statement has to name its count "n", since that is the column read back. A query that yields
// no row counts as "0".
std::string countOf(Store& store, std::string_view sql, const std::vector<sys::Value>& params) {
    const auto row = store.queryOne(sql, params);
    return row ? cellText(*row, "n") : std::string("0");
}

// A user has no row until points are first earned or spent; until then the balance is the starting
// 120. Read balances through this function, because a missing row does not mean zero.
std::int64_t goddessPoints(Store& store, std::int64_t uid) {
    const auto row = store.queryOne("SELECT points FROM user_points WHERE uid = ?", {uid});
    return row ? row->get("points").asInt() : kStartingPoints;
}

// The first earning has to include the starting points, as the new row replaces the default of
// goddessPoints. Earning 5 without a row stores 120 + 5 = 125; earning 5 again takes the conflict
// branch and gives 130.
void earnPoints(Store& store, std::int64_t uid, std::int64_t points) {
    store.run(
        "INSERT INTO user_points (uid, points) VALUES (?1, ?2 + ?3)"
        " ON CONFLICT (uid) DO UPDATE SET points = points + ?3",
        {uid, kStartingPoints, points});
}

void requireGoddess(const ApiRequest& request) {
    if (!isGoddess(existingUser(request.store(), std::to_string(*request.userId())))) {
        throw ApiError(kBadRequest, "只有女神可以发布");
    }
}

std::string sceneVoiceUrl(const Row& scene, const ApiRequest& request) {
    // Without a stored clip the URL is empty. Otherwise it is derived from the scene's id alone,
    // so scene 7 gets "/scene/voice/7.amr", under the prefix that the raw route at the end of
    // addFeedEndpoints serves.
    if (!scene.get("voice").isData()) return {};
    return request.absoluteUrl(kSceneVoicePrefix + cellText(scene, "sid") + ".amr");
}

// Writes into the caller's dictionary and replaces fields of the same name, so the order of calls
// decides which value survives. It runs two more queries per goods, one for the like count and one
// for the likers, which adds up in lists.
void addGoodsFields(sys::Dictionary& json, const Row& goods, const ApiRequest& request) {
    Store& store = request.store();
    const std::int64_t gid = goods.get("gid").asInt();
    json.set("gid", cellText(goods, "gid"));
    json.set("title", cellText(goods, "title"));
    json.set("price", cellText(goods, "price"));
    json.set("bc_reserve_price", cellText(goods, "bc_reserve_price"));
    json.set("point", cellText(goods, "point"));
    json.set("img", request.absoluteUrl(cellText(goods, "pic")));
    json.set("open_iid", cellText(goods, "open_iid"));
    json.set("status", cellText(goods, "status"));
    // The caller's uid, 0 when nobody is signed in, and the current time take the first two
    // parameter slots for the condition that likeShows supplies; the goods id is therefore ?3.
    // Keep that order when adding parameters.
    json.set("count",
             countOf(store,
                     "SELECT COUNT(*) AS n FROM goods_collections c WHERE c.gid = ?3 AND " +
                         likeShows("c.uid"),
                     {request.userId().value_or(0), request.now(), gid}));
    // Its newest likers; a man only to whom his private data is open.
    auto likers = sys::Value::array();
    // Newest means the highest rowid of the collection row. IS NOT also holds for a NULL sex, so a
    // user without one is listed; a user whose sex is 1 must be in the kWardrobesOpenTo set. The
    // limit applies after this filter, so hidden men do not use up the 8 places.
    for (const Row& user :
         store.query(std::string("SELECT u.* FROM goods_collections c JOIN users u ON u.uid = c.uid"
                                 " WHERE c.gid = ?3 AND (u.sex IS NOT 1 OR u.uid IN (") +
                         kWardrobesOpenTo + ")) ORDER BY c.rowid DESC LIMIT ?4",
                     {request.userId().value_or(0), request.now(), gid, kLikersShown})) {
        likers.asArray()->push_back(userJson(user, request));
    }
    json.set("love_person", likers);
    json.set("share_title", cellText(goods, "title"));
    json.set("share_msg", "女神推荐：" + cellText(goods, "title"));
    json.set("share_img", request.absoluteUrl(cellText(goods, "pic")));
    json.set("share_url", request.absoluteUrl("show/goods/" + cellText(goods, "gid")));
}

namespace {

// A caller who is not signed in likes nothing. Any collection row of the caller for this goods
// counts, whatever its "fid" or "jid" holds.
bool likedByCaller(const ApiRequest& request, std::int64_t gid) {
    const auto uid = request.userId();
    return uid && request.store().queryOne(
                      "SELECT 1 FROM goods_collections WHERE uid = ? AND gid = ?", {*uid, gid});
}

// One scene as one flat object: the goddess's fields, the goods' fields, then the scene's own,
// which win where the names meet ("info", "voice", "timespan").
sys::Value sceneJson(const Row& scene, const ApiRequest& request) {
    Store& store = request.store();
    auto json = std::make_shared<sys::Dictionary>();
    // If the user or the goods no longer exists, its fields are simply left out and the scene is
    // still returned.
    if (const auto user = store.queryOne("SELECT * FROM users WHERE uid = ?", {scene.get("uid")})) {
        *json = *userJson(*user, request).asDictionary();
    }
    if (const auto goods =
            store.queryOne("SELECT * FROM goods WHERE gid = ?", {scene.get("gid")})) {
        addGoodsFields(*json, *goods, request);
    }
    const bool voiced = scene.get("voice").isData();
    json->set("sid", cellText(scene, "sid"));
    json->set("info", cellText(scene, "info"));
    json->set("voice", sceneVoiceUrl(scene, request));
    // The length is reported only together with a clip; a scene without one gives "0" whatever its
    // timespan column holds.
    json->set("timespan", voiced ? cellText(scene, "timespan") : std::string("0"));
    json->set("fav", likedByCaller(request, scene.get("gid").asInt()) ? "1" : "0");
    json->set("msg", "去看看");
    return json;
}

// The scene feed: goddesses with scenes, the latest poster first, each with her newest scenes.
// "time" pins the feed to the moment of its first page, so new scenes don't shift later pages.
ApiReply sceneLists(const ApiRequest& request) {
    Store& store = request.store();
    const Paging paging(request, kSceneRowsPerPage);
    std::string time = request.text("time");
    // A first page sends no time and is pinned to now. The value goes back in the reply, and the
    // client has to send it with later pages: with time 1000, a scene created at 1005 stays out of
    // page two and moves nobody up.
    if (time.empty()) time = std::to_string(request.now());
    const std::int64_t until = sys::TextNumbers::integerValue(time);
    const auto goddesses = store.query(
        "SELECT u.*, MAX(s.created_at) AS latest FROM scenes s JOIN users u ON u.uid = s.uid"
        " WHERE s.created_at <= ? GROUP BY u.uid ORDER BY latest DESC LIMIT ? OFFSET ?",
        {until, paging.limit(), paging.offset()});
    sys::Value data = paging.page(goddesses, [&](const Row& goddess) {
        // The row is copied so that the helper column "latest", needed just for sorting, can be
        // taken out before the user's JSON is made.
        Row user = goddess;
        user.remove("latest");
        auto row = userJson(user, request);
        auto scenes = sys::Value::array();
        // The same time limit applies here as in the outer query, so each listed goddess has at
        // least one scene to show. The sid settles the order of scenes created at the same moment.
        for (const Row& scene : store.query("SELECT * FROM scenes WHERE uid = ? AND created_at <= ?"
                                            " ORDER BY created_at DESC, sid DESC LIMIT ?",
                                            {goddess.get("uid"), until, kScenesPerRow})) {
            scenes.asArray()->push_back(sceneJson(scene, request));
        }
        row.asDictionary()->set("goods_list", scenes);
        return row;
    });
    data.asDictionary()->set("time", time);
    return ApiReply::success(data);
}

// The entries of the scene detail: by "sid" that scene, then the other scenes of its goddess;
// by "gid" (with "fid" or "jid") the scenes of that goods, or the goods alone when it has none.
ApiReply getGoods(const ApiRequest& request) {
    Store& store = request.store();
    auto list = sys::Value::array();
    // A "sid" takes precedence and "gid" is then ignored; without a "sid" the "gid" is required.
    if (const std::string sid = request.text("sid"); !sid.empty()) {
        const auto scene = store.queryOne("SELECT * FROM scenes WHERE sid = ?", {sid});
        if (!scene) throw ApiError(kNotFound, "该商品已被删除");
        list.asArray()->push_back(sceneJson(*scene, request));
        for (const Row& other :
             store.query("SELECT * FROM scenes WHERE uid = ? AND sid != ? ORDER BY created_at DESC",
                         {scene->get("uid"), scene->get("sid")})) {
            list.asArray()->push_back(sceneJson(other, request));
        }
    } else {
        const std::string gid = request.required("gid");
        const auto scenes =
            store.query("SELECT * FROM scenes WHERE gid = ? ORDER BY created_at DESC", {gid});
        for (const Row& scene : scenes) list.asArray()->push_back(sceneJson(scene, request));
        // Goods without scenes still give one entry. It has no scene fields such as "sid" or
        // "voice", and "fav" is set here because addGoodsFields does not provide it.
        if (scenes.empty()) {
            const auto goods = store.queryOne("SELECT * FROM goods WHERE gid = ?", {gid});
            if (!goods) throw ApiError(kNotFound, "没有这件商品");
            auto entry = std::make_shared<sys::Dictionary>();
            addGoodsFields(*entry, *goods, request);
            entry->set("fav", likedByCaller(request, goods->get("gid").asInt()) ? "1" : "0");
            list.asArray()->push_back(entry);
        }
    }
    return ApiReply::success(sys::Value::dictionary({{"list", list}}));
}

// A goddess deletes one of her own scenes; anyone else's is refused.
ApiReply productDel(const ApiRequest& request) {
    Store& store = request.store();
    const std::string sid = request.required("sid");
    // Existence is checked before ownership, so a scene that is already gone answers not found,
    // and deleting the same one twice fails the second time.
    const auto scene = store.queryOne("SELECT uid FROM scenes WHERE sid = ?", {sid});
    if (!scene) throw ApiError(kNotFound, "该商品已被删除");
    if (scene->get("uid").asInt() != *request.userId())
        throw ApiError(kBadRequest, "只能删除自己的商品");
    store.run("DELETE FROM scenes WHERE sid = ?", {sid});
    writeLog("scene " + sid + " deleted by user " + std::to_string(*request.userId()));
    return ApiReply::success(sys::Value::dictionary());
}

// The goods a goddess writes a scene about, with her scene of it when she has one.
ApiReply goodsForScene(const ApiRequest& request) {
    Store& store = request.store();
    const std::string gid = request.required("gid");
    // When she wrote several scenes about the goods, the one with the highest sid is used. A reply
    // with a "sid" means there is a scene to edit; one without it holds just the goods.
    if (const auto scene = store.queryOne(
            "SELECT * FROM scenes WHERE uid = ? AND gid = ? ORDER BY sid DESC LIMIT 1",
            {*request.userId(), gid})) {
        return ApiReply::success(sceneJson(*scene, request));
    }
    const auto goods = store.queryOne("SELECT * FROM goods WHERE gid = ?", {gid});
    if (!goods) throw ApiError(kNotFound, "没有这件商品");
    auto json = std::make_shared<sys::Dictionary>();
    addGoodsFields(*json, *goods, request);
    return ApiReply::success(json);
}

// A voice part must be an AMR-NB clip; a scene needs a comment of either kind.
sys::Value voiceOf(const ApiRequest& request) {
    // No part at all yields an empty value, which is stored as NULL and means "no voice". A part
    // that is there but lacks the AMR header, even one without bytes, is an error instead. Nothing
    // after the header is examined.
    const UploadedFile* voice = request.file("voice");
    if (!voice) return {};
    if (!voice->bytes.starts_with("#!AMR\n")) throw ApiError(kBadRequest, "语音格式不对");
    return sys::Value(sys::Data(voice->bytes.begin(), voice->bytes.end()));
}

ApiReply addScene(const ApiRequest& request) {
    requireGoddess(request);
    Store& store = request.store();
    const std::string gid = request.required("gid");
    if (!store.queryOne("SELECT 1 FROM goods WHERE gid = ?", {gid}))
        throw ApiError(kNotFound, "没有这件商品");
    const std::string info = limitedText(request, "info", TextLimits::kComment);
    const sys::Value voice = voiceOf(request);
    // Either a text or a clip is enough; the scene is refused only when both are absent.
    if (info.empty() && voice.isNothing()) throw ApiError(kBadRequest, "请录入语音或添加描述");
    // Counts her scenes since the start of the service day: with 29 the thirtieth is accepted,
    // with 30 the next is refused. COUNT(*) gives a row even for no scenes, so the result is used
    // without a test.
    if (store
            .queryOne("SELECT COUNT(*) AS n FROM scenes WHERE uid = ? AND created_at >= ?",
                      {*request.userId(), serviceDayStart(request.now())})
            ->get("n")
            .asInt() >= kDailyScenes) {
        throw ApiError(kBadRequest, "今天发布得太多了，明天再来吧");
    }
    store.run(
        "INSERT INTO scenes (uid, gid, info, voice, timespan, created_at)"
        " VALUES (?, ?, ?, ?, ?, ?)",
        {*request.userId(), gid, info, voice, request.integer("timespan", 0), request.now()});
    // sid is an INTEGER PRIMARY KEY and thus SQLite's rowid, so this gives the new scene's id. It
    // must follow the insert directly, since another insert on the same connection would change
    // the answer.
    const auto row = store.queryOne("SELECT last_insert_rowid() AS sid");
    writeLog("scene " + cellText(*row, "sid") + " published by user " +
             std::to_string(*request.userId()));
    return ApiReply::success(sys::Value::dictionary({{"sid", cellText(*row, "sid")}}));
}

ApiReply editScene(const ApiRequest& request) {
    Store& store = request.store();
    const std::string sid = request.required("sid");
    const auto scene = store.queryOne("SELECT * FROM scenes WHERE sid = ?", {sid});
    if (!scene) throw ApiError(kNotFound, "该商品已被删除");
    if (scene->get("uid").asInt() != *request.userId())
        throw ApiError(kBadRequest, "只能修改自己的商品");
    sys::Value voice = voiceOf(request);
    // A new clip replaces the old one, even if "voice_del" is sent too. Without a new clip,
    // "voice_del" of "1" clears the voice and anything else keeps it; the stored value has to be
    // put back because the update writes the column in each case.
    if (voice.isNothing() && request.text("voice_del") != "1") voice = scene->get("voice");
    // Text and timespan are overwritten from the request, so a client that keeps the old clip has
    // to send its timespan again.
    store.run("UPDATE scenes SET info = ?, voice = ?, timespan = ? WHERE sid = ?",
              {limitedText(request, "info", TextLimits::kComment), voice,
               request.integer("timespan", 0), sid});
    return ApiReply::success(sys::Value::dictionary({{"sid", sid}}));
}

// Both the editor's read and its save fetch the post through here, so they apply the same
// existence and ownership checks. The row returned is the state before any change, which feedSave
// needs to work out the price difference.
Row ownPost(const ApiRequest& request) {
    const auto post = request.store().queryOne("SELECT * FROM nine_posts WHERE fid = ?",
                                               {request.required("fid")});
    if (!post) throw ApiError(kNotFound, "九宫格不存在");
    if (post->get("uid").asInt() != *request.userId())
        throw ApiError(kBadRequest, "只能修改自己的九宫格");
    return *post;
}

// Changes nothing despite its name: it returns the post as the editor's starting point, with the
// author's current balance as "total_point".
ApiReply feedUpdate(const ApiRequest& request) {
    sys::Value post = ninePostJson(ownPost(request), request);
    post.asDictionary()->set("total_point",
                             std::to_string(goddessPoints(request.store(), *request.userId())));
    return ApiReply::success(post);
}

// Nine distinct goods, a text, and red packets the goddess pays for from her points.
struct NinePost {
    // A comma-separated list of goods ids; checkedPost replaces what the client sent with the ids
    // as the catalogue has them.
    std::string gids;
    std::string title;
    std::int64_t bags = 0;
    std::int64_t point = 0;

    std::int64_t cost() const { return bags * point; }
    // What its red packets still hold after `shares` shares: the first `bags` sharers win one
    // each, and a won packet's points are the winner's.
    std::int64_t held(std::int64_t shares) const {
        // Three packets of 10 points hold 30 before any share, 20 after one and 0 after three. The
        // clamp at zero matters once there are more shares than packets, when the product would
        // otherwise turn negative.
        return std::max<std::int64_t>(bags - shares, 0) * point;
    }
};

// Red packets and their points are counted in what a person can give away; far below where
// their product could overflow.
constexpr std::int64_t kMaxBags = 10'000;
constexpr std::int64_t kMaxBagPoints = 100'000;

// `heldBefore`: what the red packets of the post being edited still hold after its `shares`.
NinePost checkedPost(const ApiRequest& request, std::int64_t heldBefore = 0,
                     std::int64_t shares = 0) {
    // The default of -1 makes a missing "num" or "point" fail the sign check below, while an
    // explicit 0 is a valid post without red packets.
    NinePost post{request.required("gid"),
                  checkedLength(request.required("title"), TextLimits::kShortText),
                  request.integer("num", -1), request.integer("point", -1)};
    // Each goods is kept as the catalogue writes its id, so a spelling cannot repeat it.
    std::vector<std::string> gids;
    // Splits at commas. For "12,7" the first piece ends at 2 and the next starts at 3; no further
    // comma is found, so the end is clamped to the length 4, and start becomes 5, which stops the
    // loop. Because of <=, a trailing comma gives one more, empty piece, which is looked up like
    // the others.
    for (std::size_t start = 0; start <= post.gids.size();) {
        const std::size_t end = std::min(post.gids.find(',', start), post.gids.size());
        const auto goods = request.store().queryOne("SELECT gid FROM goods WHERE gid = ?",
                                                    {post.gids.substr(start, end - start)});
        if (!goods) throw ApiError(kNotFound, "没有这件商品");
        const std::string gid = goods->get("gid").numberText();
        if (std::find(gids.begin(), gids.end(), gid) != gids.end())
            throw ApiError(kBadRequest, "商品不能重复");
        gids.push_back(gid);
        start = end + 1;
    }
    // Counted after the loop, so an unknown or repeated goods is reported before a wrong number of
    // them.
    if (gids.size() != 9) throw ApiError(kBadRequest, "商品不够九个哦");
    post.gids = gids.front();
    for (std::size_t i = 1; i < gids.size(); ++i) post.gids += "," + gids[i];
    if (post.bags < 0 || post.point < 0) throw ApiError(kBadRequest, "红包个数和积分须为整数");
    // These limits must be checked before held() multiplies the two numbers. They allow at most
    // 10,000 × 100,000 = 1,000,000,000 points, well within 64 bits.
    if (post.bags > kMaxBags || post.point > kMaxBagPoints) throw ApiError(kBadRequest, "积分不足");
    // For a new post both extra arguments are 0, so this compares the full cost with her balance.
    // In an edit, the points still held by the old packets count as available. With 5 packets of
    // 10, two shares and a balance of 20, she has 20 + 30 = 50, just enough for 7 packets, which
    // would hold (7 - 2) × 10 = 50.
    if (post.held(shares) > goddessPoints(request.store(), *request.userId()) + heldBefore)
        throw ApiError(kBadRequest, "积分不足");
    return post;
}

// Her points after paying `cost` (a refund when negative).
void spendPoints(Store& store, std::int64_t uid, std::int64_t cost) {
    // Starts from goddessPoints, so a first payment of 30 without a row stores 120 - 30 = 90. The
    // balance is not checked here; callers must have passed checkedPost first.
    const std::int64_t left = goddessPoints(store, uid) - cost;
    store.run(
        "INSERT INTO user_points (uid, points) VALUES (?, ?)"
        " ON CONFLICT (uid) DO UPDATE SET points = excluded.points",
        {uid, left});
}

// Only a goddess posts, and she pays the red packets from her points.
ApiReply feedAdd(const ApiRequest& request) {
    requireGoddess(request);
    const NinePost post = checkedPost(request);
    if (request.store()
            .queryOne("SELECT COUNT(*) AS n FROM nine_posts WHERE uid = ? AND created_at >= ?",
                      {*request.userId(), serviceDayStart(request.now())})
            ->get("n")
            .asInt() >= kDailyNinePosts) {
        throw ApiError(kBadRequest, "今天发布得太多了，明天再来吧");
    }
    // The whole cost leaves her balance now, after the last check that can refuse the post. Later
    // wins credit the sharers and take nothing more from her.
    spendPoints(request.store(), *request.userId(), post.cost());
    request.store().run(
        "INSERT INTO nine_posts (uid, title, gids, point, bag_num, created_at)"
        " VALUES (?, ?, ?, ?, ?, ?)",
        {*request.userId(), post.title, post.gids, post.point, post.bags, request.now()});
    writeLog("nine-cell post published by user " + std::to_string(*request.userId()) + ": goods " +
             post.gids + ", " + std::to_string(post.bags) + " red packets of " +
             std::to_string(post.point) + " points");
    return ApiReply::success(sys::Value::dictionary());
}

// An edit pays the difference in what the red packets hold: more cost more, fewer give back the
// points of those not won yet (the first bag_num sharers win; the shares so far stay counted).
ApiReply feedSave(const ApiRequest& request) {
    const Row existing = ownPost(request);
    const std::int64_t shares =
        request.store()
            .queryOne("SELECT COUNT(*) AS n FROM nine_shares WHERE fid = ?", {existing.get("fid")})
            ->get("n")
            .asInt();
    // The stored post is wrapped in a NinePost with empty texts just to reuse held(), so the old
    // and the new state are valued by the same formula.
    const std::int64_t held =
        NinePost{{}, {}, existing.get("bag_num").asInt(), existing.get("point").asInt()}.held(
            shares);
    const NinePost post = checkedPost(request, held, shares);
    // With two shares, going from 5 packets of 10 to 7 costs 50 - 30 = 20, and going down to 3
    // costs 10 - 30 = -20, a refund. The share count must be the one used for the old value, or
    // points already won would be charged or refunded again.
    spendPoints(request.store(), *request.userId(), post.held(shares) - held);
    request.store().run(
        "UPDATE nine_posts SET title = ?, gids = ?, point = ?, bag_num = ? WHERE fid = ?",
        {post.title, post.gids, post.point, post.bags, existing.get("fid")});
    return ApiReply::success(sys::Value::dictionary());
}

ApiReply feedGetShare(const ApiRequest& request) {
    const auto post = request.store().queryOne("SELECT * FROM nine_posts WHERE fid = ?",
                                               {request.required("fid")});
    if (!post) throw ApiError(kNotFound, "九宫格不存在");
    const auto shares = request.store().queryOne(
        "SELECT COUNT(*) AS n FROM nine_shares WHERE fid = ?", {post->get("fid")});
    // The packets go to the first sharers, so some are left while there are fewer shares than
    // packets: with three packets, the offer becomes "0" after the third share.
    const bool bagsLeft = shares->get("n").asInt() < post->get("bag_num").asInt();
    return ApiReply::success(sys::Value::dictionary({
        {"title", "分享九宫格赚积分"},
        {"msg", "分享到朋友圈，得" + cellText(*post, "point") + "积分"},
        {"point", bagsLeft ? cellText(*post, "point") : std::string("0")},
        {"share_title", cellText(*post, "title")},
        {"share_url", request.absoluteUrl("show/nine/" + cellText(*post, "fid"))},
        {"share_msg", "来看看女神的九宫格"},
    }));
}

// A share counts once per person; the first bag_num sharers win the red packet's points.
ApiReply feedShare(const ApiRequest& request) {
    Store& store = request.store();
    const auto post =
        store.queryOne("SELECT * FROM nine_posts WHERE fid = ?", {request.required("fid")});
    if (!post) throw ApiError(kNotFound, "九宫格不存在");
    const std::int64_t me = *request.userId();
    // A repeated share succeeds with "0" points and adds no row, so it neither wins again nor uses
    // up a packet.
    if (store.queryOne("SELECT 1 FROM nine_shares WHERE fid = ? AND uid = ?",
                       {post->get("fid"), me})) {
        return ApiReply::success(sys::Value::dictionary({{"point", "0"}}));
    }
    // Counted before the caller's own row is inserted, so the number is that of earlier sharers.
    // With two packets, the first sharer sees 0 and the second 1, and both win; the third sees 2
    // and gets nothing. Counting after the insert would cost one packet.
    const auto shares =
        store.queryOne("SELECT COUNT(*) AS n FROM nine_shares WHERE fid = ?", {post->get("fid")});
    store.run("INSERT INTO nine_shares (fid, uid) VALUES (?, ?)", {post->get("fid"), me});
    const bool wins = shares->get("n").asInt() < post->get("bag_num").asInt();
    if (wins) earnPoints(store, me, post->get("point").asInt());
    return ApiReply::success(
        sys::Value::dictionary({{"point", wins ? cellText(*post, "point") : std::string("0")}}));
}

}  // namespace

sys::Value ninePostJson(const Row& post, const ApiRequest& request) {
    Store& store = request.store();
    auto json = std::make_shared<sys::Dictionary>();
    // The author's fields go in first, so the post's own fields set below replace those of the
    // same name.
    if (const auto user = store.queryOne("SELECT * FROM users WHERE uid = ?", {post.get("uid")})) {
        *json = *userJson(*user, request).asDictionary();
    }
    json->set("fid", cellText(post, "fid"));
    json->set("title", cellText(post, "title"));
    json->set("point", cellText(post, "point"));
    json->set("bag_num", cellText(post, "bag_num"));
    auto goods = sys::Value::array();
    for (const std::string& gid : commaList(cellText(post, "gids"))) {
        // Goods that have left the catalogue are skipped, so a post may show fewer than nine; the
        // others keep the order of the stored list.
        if (const auto row = store.queryOne("SELECT * FROM goods WHERE gid = ?", {gid})) {
            auto item = std::make_shared<sys::Dictionary>();
            addGoodsFields(*item, *row, request);
            goods.asArray()->push_back(item);
        }
    }
    json->set("goods", goods);
    auto sharers = sys::Value::array();
    for (const Row& user : store.query("SELECT u.* FROM nine_shares s JOIN users u ON u.uid = s.uid"
                                       " WHERE s.fid = ? ORDER BY s.rowid",
                                       {post.get("fid")})) {
        sharers.asArray()->push_back(userJson(user, request));
    }
    // The number comes from the list of sharers just built, so it matches the avatars shown; it is
    // not read from the post's row.
    json->set("num", std::to_string(sharers.count()));
    json->set("user_avatars", sharers);
    json->set("share_title", cellText(post, "title"));
    json->set("share_msg", "来看看女神的九宫格");
    json->set("share_url", request.absoluteUrl("show/nine/" + cellText(post, "fid")));
    return json;
}

void addFeedEndpoints(ServiceDefinition& service) {
    // The voice column may be NULL, which is how a scene without a clip is stored and what the
    // isData() tests rely on.
    service.table(
        "CREATE TABLE IF NOT EXISTS scenes ("
        " sid INTEGER PRIMARY KEY,"
        " uid INTEGER NOT NULL,"
        " gid INTEGER NOT NULL,"
        " info TEXT NOT NULL DEFAULT '',"
        " voice BLOB,"
        " timespan INTEGER NOT NULL DEFAULT 0,"
        " created_at INTEGER NOT NULL)");
    service.table(
        "CREATE TABLE IF NOT EXISTS nine_posts ("
        " fid INTEGER PRIMARY KEY,"
        " uid INTEGER NOT NULL,"
        " title TEXT NOT NULL,"
        " gids TEXT NOT NULL,"
        " point INTEGER NOT NULL DEFAULT 0,"
        " bag_num INTEGER NOT NULL DEFAULT 0,"
        " num INTEGER NOT NULL DEFAULT 0,"
        " created_at INTEGER NOT NULL)");
    // The key over both columns enforces one share per person and post, the rule feedShare checks
    // before it inserts.
    service.table(
        "CREATE TABLE IF NOT EXISTS nine_shares (fid INTEGER NOT NULL, uid INTEGER NOT NULL,"
        " PRIMARY KEY (fid, uid))");
    service.table(
        "CREATE TABLE IF NOT EXISTS user_points (uid INTEGER PRIMARY KEY, points INTEGER NOT "
        "NULL)");
    service.seed("scenes", "scenes.json");
    service.seed("nine_posts", "nine_posts.json");
    service.seed("goods_collections", "goods_collections.json");

    Router& routes = service.routes();
    // Two sets of options separate the routes that write from those that just read. Deleting a
    // scene and reporting a share are GET requests but change tables, so they belong to the first
    // set.
    const RouteOptions signedIn{.access = Access::SignedIn};
    const RouteOptions reading{.access = Access::SignedIn, .readsOnly = true};
    routes.get("/api/home/scene_lists", sceneLists, reading);
    routes.get("/api/goods/get_goods", getGoods, reading);
    routes.get("/api/product/del", productDel, signedIn);
    routes.get("/api/goods/nv_goodsinfo", goodsForScene, reading);
    routes.get("/api/goods/feed_update", feedUpdate, reading);
    routes.post("/api/goods/feed_add", feedAdd, signedIn);
    routes.post("/api/goods/feed_save", feedSave, signedIn);
    routes.get("/api/config/feed_get_share", feedGetShare, reading);
    routes.get("/api/config/feed_share", feedShare, signedIn);
    // The editor's upload goes out unsigned, with the goddess's token.
    const RouteOptions upload{.access = Access::SignedIn,
                              .signature = SignatureRule::ifPresent(),
                              .maxBodyBytes = kVoiceBodyBytes};
    routes.post("/api/product/add_goods", addScene, upload);
    routes.post("/api/product/edit_goods", editScene, upload);
    // Uses the same prefix constant as sceneVoiceUrl, so the links in the replies and the route
    // that serves the clips change together.
    routes.raw(kSceneVoicePrefix, storedVoice("scenes", "sid"));
}

}  // namespace demoservice
