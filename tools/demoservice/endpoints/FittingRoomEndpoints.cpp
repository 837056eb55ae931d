/*
 * Answers a user's requests about fitting rooms and a goddess's requests about her fans and shop,
 * with addFittingRoomEndpoints tying each handler to its route. Handlers that touch one stored
 * room fetch it through ownRoom, which settles both existence and ownership before anything is
 * read or changed. Rooms go out through fittingRoomJson, while the fan and shop lists shape their
 * own rows and are paged in SQL. Pictures live in Uploads and the room row keeps just their path,
 * so the row and the upload have to be changed in step.
 */
#include <string>

#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/Paging.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/endpoints/CountedRows.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/FeedJson.h"
#include "tools/demoservice/endpoints/GoodsJson.h"
#include "tools/demoservice/endpoints/TextLimits.h"
#include "tools/demoservice/endpoints/Uploads.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {
namespace {

constexpr std::int64_t kPageSize = 10;
// Rooms one user keeps: far more than a tab of rooms shows, far less than a disk holds.
constexpr std::int64_t kMaxRooms = 50;

// The caller's own room "fid" (or "id"), with its goods count.
Row ownRoom(const ApiRequest& request, std::string_view key) {
    // Matching uid along with fid makes another user's room look exactly like one that doesn't
    // exist. The JOIN leaves links whose goods row is gone out of n, just as roomGoods lists only
    // goods that still have a row.
    const auto row = request.store().queryOne(
        "SELECT r.*, (SELECT COUNT(*) FROM fitting_room_goods g JOIN goods USING (gid)"
        " WHERE g.fid = r.fid) AS n FROM fitting_rooms r WHERE r.fid = ? AND r.uid = ?",
        {request.integer(key, 0), *request.userId()});
    if (!row) throw ApiError(kNotFound, "试衣间不存在");
    return *row;
}

// The goddess's fans, each entry standing for his fitting room (his liked goods).
ApiReply fansRooms(const ApiRequest& request) {
    const Paging paging(request, kPageSize);
    // The count takes collection rows with an empty fid, so goods filed under a room don't add to
    // it. Ordering by uid gives LIMIT and OFFSET a fixed sequence to cut pages from.
    const auto rows = request.store().query(
        "SELECT u.uid, u.nickname, u.avatar,"
        " (SELECT COUNT(*) FROM goods_collections c WHERE c.uid = u.uid AND c.fid = '') AS n"
        " FROM relations r JOIN users u ON u.uid = r.man_uid WHERE r.goddess_uid = ?"
        " ORDER BY u.uid LIMIT ? OFFSET ?",
        {*request.userId(), paging.limit(), paging.offset()});
    return ApiReply::success(paging.page(rows, [&](const Row& row) {
        return sys::Value::dictionary({
            {"id", cellText(row, "uid")},
            {"title", cellText(row, "nickname") + "的试衣间"},
            {"photo", request.absoluteUrl(cellText(row, "avatar"))},
            {"count", cellText(row, "n")},
            {"status", "0"},
        });
    }));
}

// The title is checked before the store is touched, so a bad one costs no query and leaves no row.
ApiReply createRoom(const ApiRequest& request) {
    const std::string title = checkedLength(request.required("title"), TextLimits::kName);
    Store& store = request.store();
    const auto rooms = store.queryOne("SELECT COUNT(*) AS n FROM fitting_rooms WHERE uid = ?",
                                      {*request.userId()});
    // A COUNT without GROUP BY yields one row even for a user with no rooms, which is why the
    // result is read without a check. With 49 rooms the insert goes ahead and makes the fiftieth;
    // with 50 the request is refused.
    if (rooms->get("n").asInt() >= kMaxRooms) {
        throw ApiError(kBadRequest,
                       "最多建" + std::to_string(kMaxRooms) + "个试衣间，先删掉几个吧");
    }
    store.run("INSERT INTO fitting_rooms (uid, title) VALUES (?, ?)", {*request.userId(), title});
    // Read straight after the INSERT: another insert on the same store in between would change the
    // id.
    const std::int64_t fid = store.lastInsertId();
    writeLog("fitting room " + std::to_string(fid) + " created");
    // The row is read back so that the reply shows the columns the INSERT left to their defaults,
    // such as photo and status. A new room has no goods, so a literal 0 supplies the n that
    // fittingRoomJson reads.
    return ApiReply::success(fittingRoomJson(
        *store.queryOne("SELECT *, 0 AS n FROM fitting_rooms WHERE fid = ?", {fid}), request));
}

ApiReply deleteRoom(const ApiRequest& request) {
    // The deletes below match on fid alone, so this lookup is what keeps a caller to his own
    // rooms; it throws before anything is removed. The copy also keeps the photo path, which is
    // still needed once the row is gone.
    const Row room = ownRoom(request, "fid");
    Store& store = request.store();
    // The links go before the room, so none is left pointing at a room that has already been
    // deleted.
    store.run("DELETE FROM fitting_room_goods WHERE fid = ?", {room.get("fid")});
    store.run("DELETE FROM fitting_rooms WHERE fid = ?", {room.get("fid")});
    Uploads::remove(store, cellText(room, "photo"), *request.userId());
    return ApiReply::success(sys::Value::dictionary());
}

ApiReply saveRoomPicture(const ApiRequest& request) {
    const UploadedFile* photo = request.file("photo");
    if (!photo) throw ApiError(kBadRequest, "没有照片");
    // This route names the room by "id", where deleteRoom and roomGoods use "fid".
    const Row room = ownRoom(request, "id");
    Store& store = request.store();
    // The upload is stored while the arguments are built, so the row is pointed at the new path
    // after the file is in place.
    store.run("UPDATE fitting_rooms SET photo = ? WHERE fid = ?",
              {Uploads::store(store, *photo, *request.userId()), room.get("fid")});
    // `room` was read before the UPDATE and so still holds the old path. Removing the old picture
    // last means the row doesn't refer to a removed one if storing the new one fails.
    Uploads::remove(store, cellText(room, "photo"), *request.userId());
    writeLog("fitting room " + cellText(room, "fid") + " has a new picture");
    // A second lookup, since `room` would give the client the old photo.
    return ApiReply::success(fittingRoomJson(ownRoom(request, "id"), request));
}

// The goods of one of the caller's rooms.
ApiReply roomGoods(const ApiRequest& request) {
    // No room: the goddess's collection.
    if (request.text("fid").empty()) return collectionGoods(request);
    // Throws for a missing or foreign room, so the goods query can go by fid alone.
    const Row room = ownRoom(request, "fid");
    const std::string fid = cellText(room, "fid");
    const Paging paging(request, kPageSize);
    // Choosing goods with IN instead of a join lists each goods once, even if the room held two
    // links to it.
    const auto rows = request.store().query(
        "SELECT g.gid, g.title, g.price, g.pic, g.status FROM goods g WHERE g.gid IN"
        " (SELECT gid FROM fitting_room_goods WHERE fid = ?) ORDER BY g.gid LIMIT ? OFFSET ?",
        {room.get("fid"), paging.limit(), paging.offset()});
    sys::Value data = paging.page(rows, [&](const Row& row) {
        const std::string picture = request.absoluteUrl(cellText(row, "pic"));
        return sys::Value::dictionary({{"gid", cellText(row, "gid")},
                                       {"title", cellText(row, "title")},
                                       {"price", cellText(row, "price")},
                                       {"img", picture},
                                       {"photo", picture},
                                       {"status", cellText(row, "status")}});
    });
    // The share fields are added to the dictionary that paging built, so they sit beside the
    // page's own fields and a key of the same name would be overwritten.
    auto& fields = *data.asDictionary();
    fields.set("share_title", "我的试衣间「" + cellText(room, "title") + "」");
    fields.set("share_msg", "来看看我为你挑的衣服");
    fields.set("share_img", request.absoluteUrl("pic/goods/pool_collection.png"));
    // The fid comes from the stored row and not from the request's text, so the link carries the
    // id as the store has it.
    fields.set("share_url", request.absoluteUrl("show/room?fid=" + fid));
    return ApiReply::success(data);
}

// The goddess's shop: the goods she published as scenes, each row by its scene's id (what a tap
// opens), with the sales credited to her for its goods.
ApiReply shop(const ApiRequest& request) {
    const Paging paging(request, kPageSize);
    // counted::kShop supplies the FROM and WHERE parts, names the tables s and g, and takes the
    // uid as its one parameter ahead of limit and offset. A goods with no row in shop_sales would
    // give NULL, which COALESCE turns into 0.
    const auto rows = request.store().query(
        std::string("SELECT s.sid, s.info, s.voice, g.price, g.pic,"
                    " COALESCE((SELECT sale_num FROM shop_sales WHERE uid = s.uid AND gid = s.gid),"
                    " 0) AS sale_num") +
            counted::kShop + " ORDER BY s.sid LIMIT ? OFFSET ?",
        {*request.userId(), paging.limit(), paging.offset()});
    return ApiReply::success(paging.page(rows, [&](const Row& row) {
        const std::string picture = request.absoluteUrl(cellText(row, "pic"));
        return sys::Value::dictionary({{"sid", cellText(row, "sid")},
                                       {"info", cellText(row, "info")},
                                       {"voice", sceneVoiceUrl(row, request)},
                                       {"sale_num", cellText(row, "sale_num")},
                                       {"price", cellText(row, "price")},
                                       {"photo", picture},
                                       {"img", picture}});
    }));
}

}  // namespace

// The row needs an "n" besides the table's own columns: a plain SELECT * on fitting_rooms is not
// enough, so ownRoom and createRoom each add it to their query.
sys::Value fittingRoomJson(const Row& row, const ApiRequest& request) {
    return sys::Value::dictionary({
        {"id", cellText(row, "fid")},
        {"title", cellText(row, "title")},
        {"photo", request.absoluteUrl(cellText(row, "photo"))},
        {"count", cellText(row, "n")},
        {"status", cellText(row, "status")},
    });
}

// The (uid, gid) key allows one sales row per goddess and goods, so the sale_num subquery in shop
// finds at most one value.
void addFittingRoomEndpoints(ServiceDefinition& service) {
    // Her shop's goods are her scenes ("scenes"); what she sold of each goods is kept here.
    service.table(
        "CREATE TABLE IF NOT EXISTS shop_sales (uid INTEGER NOT NULL, gid INTEGER NOT NULL,"
        " sale_num INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (uid, gid))");
    service.seed("shop_sales", "shop_sales.json");
    Router& routes = service.routes();
    // The handlers dereference userId() without a check, so their routes have to demand a
    // signed-in user. readsOnly is left unset because this set is shared with routes that write,
    // among them the GET that deletes a room.
    const RouteOptions signedIn{.access = Access::SignedIn};
    routes.get("/api/fitting_room/init", fansRooms, signedIn);
    routes.post("/api/fitting_room/install", createRoom, signedIn);
    routes.get("/api/fitting_room/del", deleteRoom, signedIn);
    routes.get("/api/fitting_room/get_one_fitting_room", roomGoods, signedIn);
    routes.get("/api/goods/show", shop, signedIn);
    // The picture goes out through the bare HTTP client: unsigned, with the goddess's token.
    routes.post("/api/fitting_room/save", saveRoomPicture,
                {.access = Access::SignedIn,
                 .signature = SignatureRule::ifPresent(),
                 .maxBodyBytes = kPictureBodyBytes});
}

}  // namespace demoservice
