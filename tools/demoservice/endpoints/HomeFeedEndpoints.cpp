/*
 * Answers the signed-in reading routes for the mixed home feed, the styling-class offer,
 * omnibuses, nine-cell posts and the goddess rank list. Handlers read rows from the request's
 * store, turn them into JSON and page them by an offset cursor. newHome counts its own slots
 * because it merges two tables and an offer; the other paged lists leave the cursor to Paging.
 * Nothing is kept between requests: the offer follows from the clock, and the feed's cut-off time
 * travels with the client.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "platform/foundation/TextNumbers.h"
#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/ErrorCodes.h"
#include "tools/demoservice/Paging.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/FeedJson.h"
#include "tools/demoservice/endpoints/GoodsJson.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {
namespace {

constexpr std::int64_t kFeedPageSize = 10;
constexpr std::int64_t kOmnibusGoodsPerPage = 10;
constexpr std::int64_t kRankPageSize = 10;
// Offers of the styling class end on the service's ten-minute grid.
constexpr std::int64_t kOfferPeriod = 600;
// Lowest percentage that counts as complete: 60 passes, 59 does not.
constexpr std::int64_t kCompleteProfile = 60;

// Without a signed-in user the && stops before the query and the answer is false.
bool omnibusLikedByCaller(const ApiRequest& request, const Row& omnibus) {
    const auto uid = request.userId();
    return uid &&
           request.store().queryOne("SELECT 1 FROM goods_collections WHERE uid = ? AND jid = ?",
                                    {*uid, cellText(omnibus, "jid")});
}

// One omnibus as one flat object: its goddess's fields, then the omnibus's own.
sys::Value omnibusJson(const Row& omnibus, const ApiRequest& request) {
    // The omnibus's fields are set after the goddess's are copied in, so a key both use ends with
    // the omnibus's value. If her users row is gone, the object holds the omnibus's fields alone.
    auto json = std::make_shared<sys::Dictionary>();
    if (const auto user =
            request.store().queryOne("SELECT * FROM users WHERE uid = ?", {omnibus.get("uid")})) {
        *json = *userJson(*user, request).asDictionary();
    }
    const std::string jid = cellText(omnibus, "jid");
    const std::string photo = request.absoluteUrl(cellText(omnibus, "photo"));
    json->set("jid", jid);
    json->set("title", cellText(omnibus, "title"));
    json->set("msg", cellText(omnibus, "msg"));
    json->set("photo", photo);
    auto tags = sys::Value::array();
    for (const std::string& tag : commaList(cellText(omnibus, "tags")))
        tags.asArray()->push_back(sys::Value(tag));
    json->set("tag", tags);
    json->set("fav", omnibusLikedByCaller(request, omnibus) ? "1" : "0");
    json->set("share_title", cellText(omnibus, "title"));
    json->set("share_msg", "女神的精选集：" + cellText(omnibus, "title"));
    json->set("share_img", photo);
    json->set("share_url", request.absoluteUrl("show/omnibus/" + jid));
    return json;
}

// A styling-class offer of the goddess, ending at the next mark of the ten-minute grid.
sys::Value offerJson(const Row& goddess, const ApiRequest& request) {
    sys::Value json = userJson(goddess, request);
    // Seconds left, from 600 down to 1: at now = 1250, 1250 % 600 is 50, so 550 remain; exactly on
    // a mark it is the full 600.
    json.asDictionary()->set("timeout",
                             std::to_string(kOfferPeriod - request.now() % kOfferPeriod));
    json.asDictionary()->set(
        "title", cellText(goddess, "nickname") + "的私人搭配课堂开课啦，限时为你搭配一身新装");
    return json;
}

// The goddess offering a class now: the offers take turns, one per ten minutes.
Row offeringGoddess(const ApiRequest& request) {
    // The fixed order by uid makes requests within one ten-minute slot pick the same goddess while
    // the users stay the same.
    const auto goddesses =
        request.store().query("SELECT * FROM users WHERE sex = 0 ORDER BY uid", {});
    // Has to come before the modulo below, which would divide by zero on an empty list. The error
    // also ends newHome, which asks for the offer before it builds its list.
    if (goddesses.empty()) throw ApiError(kNotFound, "暂时没有搭配课堂");
    // Same grid as the timeout in offerJson, so the turn passes on when the countdown runs out. At
    // now = 1250 the turn is 2, index 2 of three goddesses; from 1800 on, turn 3 wraps to index 0.
    const auto turn = static_cast<std::size_t>(request.now() / kOfferPeriod);
    return goddesses[turn % goddesses.size()];
}

// The type tells the client the shape of the content: 1 an omnibus, 2 the class offer, 3 a
// nine-cell post.
sys::Value entry(std::int64_t type, sys::Value content) {
    return sys::Value::dictionary({{"type", type}, {"content", std::move(content)}});
}

// The newest feed: the omnibuses and nine-cell posts published up to "time" (the moment of the
// first page), newest first, with the current styling-class offer second.
ApiReply newHome(const ApiRequest& request) {
    Store& store = request.store();
    // A missing time means a first page and becomes now. The reply returns it; a client that sends
    // it back with later pages keeps newly published entries from shifting the slots.
    std::string time = request.text("time");
    if (time.empty()) time = std::to_string(request.now());
    const std::int64_t until = sys::TextNumbers::integerValue(time);
    const Row goddess = offeringGoddess(request);
    struct Dated {
        std::int64_t at;
        std::int64_t type;
        Row row;
    };
    std::vector<Dated> entries;
    // created_at is read before the row is moved, as braced initializers are evaluated left to
    // right; with the row first, the date would come from a moved-from row.
    for (Row& omnibus : store.query("SELECT * FROM omnibuses WHERE created_at <= ?", {until}))
        entries.push_back({omnibus.get("created_at").asInt(), 1, std::move(omnibus)});
    for (Row& post : store.query("SELECT * FROM nine_posts WHERE created_at <= ?", {until}))
        entries.push_back({post.get("created_at").asInt(), 3, std::move(post)});
    // The queries above set no order, so this sort does. Being stable, it leaves omnibuses ahead
    // of posts with the same created_at.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Dated& a, const Dated& b) { return a.at > b.at; });

    // The offer takes the second slot (the first when the feed is empty); only the requested
    // page is turned into JSON.
    const auto offerSlot = std::min<std::int64_t>(1, static_cast<std::int64_t>(entries.size()));
    // Slots after the offer lie one above their index in entries: slot 0 is entries[0], slot 1 the
    // offer, slot 2 entries[1]. With no entries, slot 0 is the offer and the only slot.
    const auto entryAt = [&](std::int64_t slot) {
        if (slot == offerSlot) return entry(2, offerJson(goddess, request));
        const Dated& dated = entries[static_cast<std::size_t>(slot < offerSlot ? slot : slot - 1)];
        return entry(dated.type, dated.type == 1 ? omnibusJson(dated.row, request)
                                                 : ninePostJson(dated.row, request));
    };
    const auto size = static_cast<std::int64_t>(entries.size()) + 1;
    // A cursor past the end (any number a client sends) is an empty last page.
    const std::int64_t offset = std::clamp<std::int64_t>(request.integer("nextpage", 0), 0, size);
    auto list = sys::Value::array();
    for (std::int64_t i = offset; i < std::min(size, offset + kFeedPageSize); ++i)
        list.asArray()->push_back(entryAt(i));
    // Twelve entries and the offer make 13 slots: offset 0 sends slots 0 to 9 with next "10";
    // offset 10 sends slots 10 to 12 and, as 20 is not below 13, next is "0", which ends the feed.
    const std::string next =
        offset + kFeedPageSize < size ? std::to_string(offset + kFeedPageSize) : "0";
    return ApiReply::success(
        sys::Value::dictionary({{"list", list}, {"nextpage", next}, {"time", time}}));
}

ApiReply nextOffer(const ApiRequest& request) {
    return ApiReply::success(offerJson(offeringGoddess(request), request));
}

// Stores nothing itself: uid is required and looked up, the row found is dropped, and the reply is
// an empty dictionary.
ApiReply startedChat(const ApiRequest& request) {
    existingUser(request.store(), request.required("uid"));
    return ApiReply::success(sys::Value::dictionary());
}

ApiReply omnibusKinds(const ApiRequest& request) {
    auto list = sys::Value::array();
    for (const Row& kind : request.store().query("SELECT * FROM omnibus_kinds ORDER BY id", {})) {
        list.asArray()->push_back(
            sys::Value::dictionary({{"id", cellText(kind, "id")},
                                    {"name", cellText(kind, "name")},
                                    {"photo", request.absoluteUrl(cellText(kind, "photo"))}}));
    }
    return ApiReply::success(sys::Value::dictionary({{"list", list}}));
}

// The omnibuses carrying every chosen tag ("tags", joined by ","), newest first.
ApiReply omnibusList(const ApiRequest& request) {
    // Tags are compared whole, so a wanted tag does not match a longer one containing it. If
    // wanted is empty, all_of is true and every omnibus matches.
    const std::vector<std::string> wanted = commaList(request.text("tags"));
    std::vector<Row> matching;
    for (const Row& omnibus :
         request.store().query("SELECT * FROM omnibuses ORDER BY created_at DESC", {})) {
        const std::vector<std::string> tags = commaList(cellText(omnibus, "tags"));
        if (std::all_of(wanted.begin(), wanted.end(), [&](const std::string& tag) {
                return std::find(tags.begin(), tags.end(), tag) != tags.end();
            }))
            matching.push_back(omnibus);
    }
    // Paging follows the tag filter because the offset counts matches, not table rows. Both ends
    // are capped at the number of matches: with 12 matches and offset 20, from and to are both 12
    // and the page is empty.
    const Paging paging(request, kFeedPageSize);
    const auto from =
        std::min<std::size_t>(static_cast<std::size_t>(paging.offset()), matching.size());
    const auto to =
        std::min<std::size_t>(from + static_cast<std::size_t>(paging.limit()), matching.size());
    const std::vector<Row> rows(matching.begin() + static_cast<std::ptrdiff_t>(from),
                                matching.begin() + static_cast<std::ptrdiff_t>(to));
    return ApiReply::success(
        paging.page(rows, [&](const Row& omnibus) { return omnibusJson(omnibus, request); }));
}

// One omnibus and a page of its goods, in the order the goddess chose them.
ApiReply oneOmnibus(const ApiRequest& request) {
    Store& store = request.store();
    const auto omnibus =
        store.queryOne("SELECT * FROM omnibuses WHERE jid = ?", {request.integer("jid", 0)});
    if (!omnibus) throw ApiError(kNotFound, "精选集不存在");
    const std::vector<std::string> gids = commaList(cellText(*omnibus, "gids"));
    const Paging paging(request, kOmnibusGoodsPerPage);
    std::vector<Row> goods;
    // One lookup per gid keeps the order of gids, which a single IN query would not promise. A gid
    // without a goods row adds nothing, and an offset past the end gives an empty list.
    for (auto i = static_cast<std::size_t>(paging.offset());
         i < gids.size() && static_cast<std::int64_t>(goods.size()) < paging.limit(); ++i) {
        if (const auto row = store.queryOne("SELECT * FROM goods WHERE gid = ?", {gids[i]}))
            goods.push_back(*row);
    }
    sys::Value page = paging.page(goods, [&](const Row& row) {
        auto json = std::make_shared<sys::Dictionary>();
        addGoodsFields(*json, row, request);
        json->set("photo", json->get("img"));
        return sys::Value(json);
    });
    sys::Value data = omnibusJson(*omnibus, request);
    data.asDictionary()->set("list", page["list"]);
    data.asDictionary()->set("nextpage", page["nextpage"]);
    return ApiReply::success(data);
}

// The nine-cell posts a goddess picks from, newest first.
ApiReply ninePostFeed(const ApiRequest& request) {
    const Paging paging(request, kFeedPageSize);
    // fid settles posts with the same created_at, so the pages of an unchanged table neither
    // repeat nor skip one.
    const auto rows = request.store().query(
        "SELECT * FROM nine_posts ORDER BY created_at DESC, fid DESC LIMIT ? OFFSET ?",
        {paging.limit(), paging.offset()});
    return ApiReply::success(
        paging.page(rows, [&](const Row& post) { return ninePostJson(post, request); }));
}

// The goddess rank list: the goddesses with the most fans first.
ApiReply rankList(const ApiRequest& request) {
    const Paging paging(request, kRankPageSize);
    // Counting in a subquery keeps goddesses without fans in the list, with a count of 0, where an
    // inner join would drop them. uid settles equal counts.
    const auto rows = request.store().query(
        "SELECT u.* FROM users u WHERE u.sex = 0 ORDER BY"
        " (SELECT COUNT(*) FROM relations r WHERE r.goddess_uid = u.uid) DESC, u.uid"
        " LIMIT ? OFFSET ?",
        {paging.limit(), paging.offset()});
    return ApiReply::success(
        paging.page(rows, [&](const Row& user) { return userJson(user, request); }));
}

// Whether the signed-in goddess's profile is complete enough to apply ("status" "1").
ApiReply checkPercentage(const ApiRequest& request) {
    const Row user = existingUser(request.store(), std::to_string(*request.userId()));
    const bool complete =
        sys::TextNumbers::integerValue(cellText(user, "percentage")) >= kCompleteProfile;
    return ApiReply::success(
        sys::Value::dictionary({{"status", complete ? "1" : "0"}, {"msg", ""}}));
}

}  // namespace

// Creates the omnibus tables alone; users, goods, goods_collections, relations and nine_posts are
// read by the handlers too and have to exist by the time requests arrive.
void addHomeFeedEndpoints(ServiceDefinition& service) {
    // tags and gids hold comma-joined lists that commaList splits again, so a tag cannot itself
    // contain a comma.
    service.table(
        "CREATE TABLE IF NOT EXISTS omnibuses (jid INTEGER PRIMARY KEY, uid INTEGER NOT NULL,"
        " title TEXT NOT NULL, msg TEXT NOT NULL DEFAULT '', photo TEXT NOT NULL DEFAULT '',"
        " tags TEXT NOT NULL DEFAULT '', gids TEXT NOT NULL DEFAULT '',"
        " created_at INTEGER NOT NULL)");
    service.table(
        "CREATE TABLE IF NOT EXISTS omnibus_kinds (id INTEGER PRIMARY KEY, name TEXT NOT NULL,"
        " photo TEXT NOT NULL DEFAULT '')");
    service.seed("omnibuses", "omnibuses.json");
    service.seed("omnibus_kinds", "omnibus_kinds.json");

    Router& routes = service.routes();
    // SignedIn is what lets checkPercentage dereference userId() without a test. The handlers
    // bound below issue queries and no writes of their own; one that writes needs other options
    // than readsOnly.
    const RouteOptions reading{.access = Access::SignedIn, .readsOnly = true};
    routes.get("/api/user/new_home", newHome, reading);
    routes.get("/api/user/ns_teacher", nextOffer, reading);
    routes.get("/api/pub/teacher_statist", startedChat, reading);
    routes.get("/api/home/nv_chosen_kind", omnibusKinds, reading);
    routes.get("/api/home/chosen_list", omnibusList, reading);
    routes.get("/api/home/get_one_chosen", oneOmnibus, reading);
    routes.get("/api/goods/get_feed", ninePostFeed, reading);
    routes.get("/api/home/nvshen_tuijian", rankList, reading);
    routes.get("/api/relation/check_percentage", checkPercentage, reading);
}

}  // namespace demoservice
