/*
 * Answers the requests about a man's wardrobe (size and price range, wanted clothing, style, photo
 * album) and the paged view of a user's fitting rooms. Reads of a wardrobe find its owner through
 * wardrobeOwnerId, so a request may name another man; writes take the caller's id from
 * request.userId() instead. The handlers keep nothing between requests: what they save goes to the
 * store's tables, and picture files go through Uploads. addWardrobeEndpoints declares those tables
 * with their seed files and ties the handlers to their routes.
 */
#include <string>

#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/Paging.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/endpoints/CountedRows.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/FeedJson.h"
#include "tools/demoservice/endpoints/GoodsJson.h"
#include "tools/demoservice/endpoints/Relations.h"
#include "tools/demoservice/endpoints/TextLimits.h"
#include "tools/demoservice/endpoints/Uploads.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {
namespace {

// The man whose wardrobe is read: "uid", or the caller; only for him and his goddesses.
std::int64_t wardrobeOwnerId(const ApiRequest& request) {
    // The id comes from the row wardrobeOwner settled on, not from the request's text, so the
    // queries that use it read the man who was checked.
    return wardrobeOwner(request).get("uid").asInt();
}

// Only four-digit years of birth are shown; older records kept an age instead.
std::string birthYear(const std::string& stored) {
    // Length alone decides: "1990" is returned as it is, while "28" becomes an empty text. The
    // digits are checked where sizeAdd saves the year.
    return stored.size() == 4 ? stored : std::string();
}

// Heights (cm), weights (kg) and years of birth travel as texts of whole numbers.
std::string wholeNumber(const ApiRequest& request, std::string_view key, std::size_t maxDigits) {
    std::string text = request.required(key);
    // A sign, a blank or a decimal point is refused along with letters: with maxDigits 3, "175"
    // passes, while "1750", "-75" and "17.5" throw.
    if (text.size() > maxDigits || text.find_first_not_of("0123456789") != std::string::npos) {
        throw ApiError(kBadRequest, "参数错误: " + std::string(key));
    }
    // The text goes back unconverted because the columns it is saved in are TEXT, so a leading
    // zero stays.
    return text;
}

// Gives the size form what it needs in one reply: the saved size, the price ranges to choose from
// and the one chosen.
ApiReply sizeEdit(const ApiRequest& request) {
    Store& store = request.store();
    const std::int64_t uid = wardrobeOwnerId(request);
    // Dereferenced without a test: this relies on wardrobeOwnerId giving the uid of a row that
    // exists in "users".
    const Row user = *store.queryOne("SELECT height, weight, age FROM users WHERE uid = ?", {uid});
    // There is no row until a price range has been saved for the man; "price_id" is then an empty
    // text in the reply.
    const auto chosen = store.queryOne("SELECT price_id FROM wardrobe_sizes WHERE uid = ?", {uid});
    auto prices = sys::Value::array();
    for (const Row& row : store.query("SELECT id, name FROM price_ranges ORDER BY id")) {
        prices.asArray()->push_back(
            sys::Value::dictionary({{"id", cellText(row, "id")}, {"name", cellText(row, "name")}}));
    }
    return ApiReply::success(sys::Value::dictionary({
        {"height", cellText(user, "height")},
        {"weight", cellText(user, "weight")},
        {"age", birthYear(cellText(user, "age"))},
        {"price_type", prices},
        {"price_id", chosen ? cellText(*chosen, "price_id") : std::string()},
    }));
}

// A man writes only his own size, whatever "uid" says.
ApiReply sizeAdd(const ApiRequest& request) {
    Store& store = request.store();
    const std::int64_t uid = *request.userId();
    // All three numbers are checked before the UPDATE, so a malformed one leaves the saved size as
    // it was.
    const std::string height = wholeNumber(request, "height", 3);
    const std::string weight = wholeNumber(request, "weight", 3);
    const std::string year = wholeNumber(request, "age", 4);
    // wholeNumber sets just an upper bound, so "90" gets past it. Exactly four digits are needed
    // here, or birthYear would later show the year as empty.
    if (year.size() != 4) throw ApiError(kBadRequest, "参数错误: age");
    store.run("UPDATE users SET height = ?, weight = ?, age = ? WHERE uid = ?",
              {height, weight, year, uid});
    // The price range is optional: without one, the size is saved and an earlier choice stays.
    if (const std::string price = request.text("price_type"); !price.empty()) {
        // The id arrives as text; the INTEGER column makes SQLite compare it as a number, so "3"
        // finds the range with id 3.
        if (!store.queryOne("SELECT 1 FROM price_ranges WHERE id = ?", {price}))
            throw ApiError(kBadRequest, "没有这个价位");
        // uid is the table's primary key, so a second choice replaces the first instead of adding
        // a row.
        store.run("INSERT OR REPLACE INTO wardrobe_sizes (uid, price_id) VALUES (?, ?)",
                  {uid, price});
    }
    writeLog("size of user " + std::to_string(uid) + " saved: " + height + "cm " + weight + "kg " +
             year);
    return ApiReply::success(sys::Value::dictionary());
}

// Saves the one category of clothing the caller wants; a new choice replaces the one before, since
// wardrobe_wants is keyed by uid.
ApiReply lacksAddNew(const ApiRequest& request) {
    const std::string tid = request.required("tid");
    Store& store = request.store();
    // A category without a parent is refused, so a man can want a subcategory but not a whole
    // top-level group.
    if (!store.queryOne("SELECT 1 FROM goods_categories WHERE tid = ? AND parent_tid != ''", {tid}))
        throw ApiError(kBadRequest, "没有这个品类");
    store.run("INSERT OR REPLACE INTO wardrobe_wants (uid, tid) VALUES (?, ?)",
              {*request.userId(), tid});
    return ApiReply::success(sys::Value::dictionary());
}

// Lists the styles for men, the same for every wardrobe, with the owner's own choice beside them
// as "kid", empty while he has none.
ApiReply styleList(const ApiRequest& request) {
    Store& store = request.store();
    const std::int64_t uid = wardrobeOwnerId(request);
    auto list = sys::Value::array();
    for (const Row& row :
         store.query("SELECT id, name, photo FROM kinds WHERE sex = 1 ORDER BY id")) {
        list.asArray()->push_back(sys::Value::dictionary({
            {"id", cellText(row, "id")},
            {"name", cellText(row, "name")},
            {"photo", request.absoluteUrl(cellText(row, "photo"))},
        }));
    }
    const auto liked = store.queryOne("SELECT kid FROM wardrobe_styles WHERE uid = ?", {uid});
    return ApiReply::success(sys::Value::dictionary(
        {{"kid", liked ? cellText(*liked, "kid") : std::string()}, {"list", list}}));
}

// Saves the caller's style, replacing an earlier one. The check uses the same sex = 1 filter as
// styleList, so a kid accepted here is one that list can show as chosen.
ApiReply styleAdd(const ApiRequest& request) {
    const std::string kid = request.required("kid");
    Store& store = request.store();
    if (!store.queryOne("SELECT 1 FROM kinds WHERE id = ? AND sex = 1", {kid}))
        throw ApiError(kBadRequest, "没有这个风格");
    store.run("INSERT OR REPLACE INTO wardrobe_styles (uid, kid) VALUES (?, ?)",
              {*request.userId(), kid});
    return ApiReply::success(sys::Value::dictionary());
}

// Shared by photoList and photoAdd, so a photo just added has the same shape as those in the list.
// The row holds a stored path, which urlFor turns into the address for this request.
sys::Value photoJson(const Row& row, const ApiRequest& request) {
    return sys::Value::dictionary({
        {"pid", cellText(row, "pid")},
        {"photo", Uploads::urlFor(request, cellText(row, "photo"))},
        {"time", cellText(row, "time")},
        {"format_time", cellText(row, "format_time")},
    });
}

ApiReply photoList(const ApiRequest& request) {
    const std::int64_t uid = wardrobeOwnerId(request);
    auto list = sys::Value::array();
    // pid grows with each insert, so descending order puts the newest photo first. The list is not
    // paged; kMaxPhotos limits how far uploads can lengthen it.
    for (const Row& row : request.store().query(
             "SELECT * FROM wardrobe_photos WHERE uid = ? ORDER BY pid DESC", {uid})) {
        list.asArray()->push_back(photoJson(row, request));
    }
    return ApiReply::success(sys::Value::dictionary({{"list", list}}));
}

// What a man's album holds at most: many more than a person shows, few enough for a disk.
constexpr std::int64_t kMaxPhotos = 50;

// Adds a picture to the caller's album and replies with its new row. A missing file or a full
// album is refused before anything is stored.
ApiReply photoAdd(const ApiRequest& request) {
    const UploadedFile* photo = request.file("photo");
    if (!photo) throw ApiError(kBadRequest, "没有照片");
    Store& store = request.store();
    const std::int64_t uid = *request.userId();
    // COUNT gives one row even for an empty album, so the result is used without a test. With 49
    // photos the next one is taken; with 50 it is refused.
    if (store.queryOne("SELECT COUNT(*) AS n FROM wardrobe_photos WHERE uid = ?", {uid})
            ->get("n")
            .asInt() >= kMaxPhotos) {
        throw ApiError(kBadRequest,
                       "最多保存" + std::to_string(kMaxPhotos) + "张照片，先删掉几张吧");
    }
    // The file is stored first because the row needs its path.
    const std::string path = Uploads::store(store, *photo, uid, Uploads::Visibility::Private);
    store.run(
        "INSERT INTO wardrobe_photos (uid, photo, time, format_time) VALUES (?, ?, ?, '刚刚')",
        {uid, path, limitedText(request, "time", TextLimits::kToken)});
    // Read before any other insert on this store, which would change the id it returns.
    const std::int64_t pid = store.lastInsertId();
    writeLog("photo " + std::to_string(pid) + " added by user " + std::to_string(uid));
    return ApiReply::success(
        photoJson(*store.queryOne("SELECT * FROM wardrobe_photos WHERE pid = ?", {pid}), request));
}

// Only the man's own photos can go.
ApiReply photoDel(const ApiRequest& request) {
    const std::int64_t pid = request.integer("pid", 0);
    Store& store = request.store();
    // Matching uid as well as pid gives another man's photo the same "not found" as a missing one.
    // The path is fetched now because the DELETE removes the row that holds it.
    const auto photo = store.queryOne("SELECT photo FROM wardrobe_photos WHERE pid = ? AND uid = ?",
                                      {pid, *request.userId()});
    if (!photo) throw ApiError(kNotFound, "照片不存在");
    // The row goes before the file: if the work stops in between, a file is left over rather than
    // an album entry without its picture.
    store.run("DELETE FROM wardrobe_photos WHERE pid = ?", {pid});
    Uploads::remove(store, photo->get("photo").asString(), *request.userId());
    return ApiReply::success(sys::Value::dictionary());
}

constexpr std::int64_t kRoomsPageSize = 10;

sys::Value pool(const char* title, const std::string& count, const char* photo,
                const ApiRequest& request) {
    return sys::Value::dictionary(
        {{"title", title}, {"count", count}, {"photo", request.absoluteUrl(photo)}});
}

// The goddess's picking hub: her fitting rooms page by page, the newest first (where the tab
// puts a room she just created); on a first page also her shop and her collection and, for the
// extended set ("type" "1", from a chat), the nine-cell and omnibus pools; "goods_num" counts
// the whole catalogue. Each pool's count is the size of the list its tile opens.
ApiReply fittingRoomIndex(const ApiRequest& request) {
    Store& store = request.store();
    const std::int64_t me = *request.userId();
    const Paging paging(request, kRoomsPageSize);
    // The join with goods leaves out entries whose gid is not in the catalogue: a room with three
    // entries, one of them unknown there, gets n = 2.
    const auto rows = store.query(
        "SELECT r.fid, r.title, r.photo, r.status, (SELECT COUNT(*) FROM fitting_room_goods g"
        " JOIN goods USING (gid) WHERE g.fid = r.fid) AS n"
        " FROM fitting_rooms r WHERE r.uid = ? ORDER BY r.fid DESC LIMIT ? OFFSET ?",
        {me, paging.limit(), paging.offset()});
    sys::Value data =
        paging.page(rows, [&](const Row& row) { return fittingRoomJson(row, request); });
    // A reference into the page's own dictionary, so the fields set below join the rooms in the
    // same reply.
    auto& fields = *data.asDictionary();
    fields.set("goods_num", countOf(store, "SELECT COUNT(*) AS n FROM goods", {}));
    // Later pages carry just the rooms and "goods_num", which spares them the pools' counting
    // queries.
    if (paging.offset() == 0) {
        if (request.text("type") == "1") {
            fields.set("feed_data",
                       pool("九宫格", countOf(store, "SELECT COUNT(*) AS n FROM nine_posts", {}),
                            "pic/goods/pool_nine.png", request));
            fields.set("chosen_data",
                       pool("精选集", countOf(store, "SELECT COUNT(*) AS n FROM omnibuses", {}),
                            "pic/goods/pool_omnibus.png", request));
        }
        fields.set("shelves", pool("我的小店", counted::countOf(store, counted::kShop, me),
                                   "pic/avatar/shop_shop.png", request));
        fields.set("collection", pool("我的收藏", counted::countOf(store, counted::kCollection, me),
                                      "pic/goods/pool_collection.png", request));
    }
    return ApiReply::success(data);
}

}  // namespace

// The summon panel's category list ("/api/tools/lack_sortlist") also carries the man's wanted
// clothing ("tid", table wardrobe_wants) for the wanted-clothing panel.
void addWardrobeEndpoints(ServiceDefinition& service) {
    // IF NOT EXISTS leaves a table from an earlier run alone, so a column added to one of these
    // texts does not reach a database that already has that table.
    service.table(
        "CREATE TABLE IF NOT EXISTS price_ranges (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
    service.table(
        "CREATE TABLE IF NOT EXISTS wardrobe_sizes (uid INTEGER PRIMARY KEY, price_id TEXT NOT "
        "NULL)");
    service.table(
        "CREATE TABLE IF NOT EXISTS wardrobe_wants (uid INTEGER PRIMARY KEY, tid TEXT NOT NULL)");
    service.table(
        "CREATE TABLE IF NOT EXISTS wardrobe_styles (uid INTEGER PRIMARY KEY, kid TEXT NOT NULL)");
    // SQLite assigns pid when an insert leaves it out, as photoAdd does.
    service.table(
        "CREATE TABLE IF NOT EXISTS wardrobe_photos ("
        " pid INTEGER PRIMARY KEY,"
        " uid INTEGER NOT NULL,"
        " photo TEXT NOT NULL,"
        " time TEXT NOT NULL DEFAULT '',"
        " format_time TEXT NOT NULL DEFAULT '')");
    service.table(
        "CREATE TABLE IF NOT EXISTS fitting_rooms (fid INTEGER PRIMARY KEY, uid INTEGER NOT NULL,"
        " title TEXT NOT NULL, photo TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT '0')");
    // The key over both columns keeps a good from being in one room twice, so the room's count
    // needs no DISTINCT.
    service.table(
        "CREATE TABLE IF NOT EXISTS fitting_room_goods (fid INTEGER NOT NULL, gid INTEGER NOT NULL,"
        " PRIMARY KEY (fid, gid))");
    service.seed("fitting_rooms", "fitting_rooms.json");
    service.seed("fitting_room_goods", "fitting_room_goods.json");
    service.seed("price_ranges", "price_ranges.json");
    service.seed("wardrobe_sizes", "wardrobe_sizes.json");
    service.seed("wardrobe_wants", "wardrobe_wants.json");
    service.seed("wardrobe_styles", "wardrobe_styles.json");
    service.seed("wardrobe_photos", "wardrobe_photos.json");

    Router& routes = service.routes();
    // The handlers dereference request.userId() without testing it, so a route added here needs
    // this access too; photo_add sets it in its own options.
    const RouteOptions signedIn{.access = Access::SignedIn};
    routes.get("/api/tools/size_edit", sizeEdit, signedIn);
    routes.get("/api/tools/size_add", sizeAdd, signedIn);
    routes.post("/api/tools/lacks_addnew", lacksAddNew, signedIn);
    routes.get("/api/tools/size_kid_list", styleList, signedIn);
    routes.get("/api/tools/size_kid_add", styleAdd, signedIn);
    routes.get("/api/tools/photo_list", photoList, signedIn);
    routes.get("/api/tools/photo_del", photoDel, signedIn);
    routes.get("/api/fitting_room/index", fittingRoomIndex, signedIn);
    // The album's upload goes out unsigned, with the man's token.
    routes.post("/api/tools/photo_add", photoAdd,
                {.access = Access::SignedIn,
                 .signature = SignatureRule::ifPresent(),
                 .maxBodyBytes = kPictureBodyBytes});
}

}  // namespace demoservice
