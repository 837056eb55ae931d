/*
 * Answers the chat tools with which a goddess looks at one man: what he has filled in, his album,
 * and the tag words given to him. Each handler first resolves the man through askedMan and then
 * works on his uid. The two tab handlers read the wardrobe tables and the tag tables, while
 * addWord inserts into tool_words, which the album tab lists afterwards. The registration function
 * creates and seeds both tag tables.
 */
#include <string>

#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/Relations.h"
#include "tools/demoservice/endpoints/TextLimits.h"
#include "tools/demoservice/endpoints/Uploads.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {
namespace {

// The tag words one goddess gives one man: more than his album shows at a glance.
constexpr std::int64_t kMaxWordsPerGiver = 50;

// The man a goddess asks about: "uid", a man of hers.
std::int64_t askedMan(const ApiRequest& request) {
    // The uid comes from the row that wardrobeOwner returns, not straight from the request, so the
    // handlers below share its lookup.
    return wardrobeOwner(request).get("uid").asInt();
}

bool has(const ApiRequest& request, const char* sql, std::int64_t uid) {
    return request.store().queryOne(sql, {uid}).has_value();
}

sys::Value toolRow(int type, const char* info, bool finished) {
    return sys::Value::dictionary({
        {"type", std::to_string(type)},
        {"info", info},
        {"finish", finished ? "1" : "0"},
    });
}

// The tools rows of the goddess's tools tab: what she may ask him, and what he has filled in.
ApiReply boyTools(const ApiRequest& request) {
    const std::int64_t uid = askedMan(request);
    // Sizes count as filled in by a wardrobe_sizes row, or by a profile with both height and
    // weight; a height alone is not enough.
    const bool sized =
        has(request, "SELECT 1 FROM wardrobe_sizes WHERE uid = ?", uid) ||
        has(request, "SELECT 1 FROM users WHERE uid = ? AND height != '' AND weight != ''", uid);
    // The rows go out in this order, 2, 1, 3, 4, which is not the order of their type numbers.
    return ApiReply::success(sys::Value::array({
        toolRow(2, "身高体重和价位", sized),
        toolRow(1, "想买什么衣服", has(request, "SELECT 1 FROM wardrobe_wants WHERE uid = ?", uid)),
        toolRow(3, "上传个人照片",
                has(request, "SELECT 1 FROM wardrobe_photos WHERE uid = ?", uid)),
        toolRow(4, "喜欢的穿衣风格",
                has(request, "SELECT 1 FROM wardrobe_styles WHERE uid = ?", uid)),
    }));
}

sys::Value column(const std::vector<Row>& rows, std::string_view name) {
    auto list = sys::Value::array();
    for (const Row& row : rows) list.asArray()->push_back(row.get(name).asString());
    return list;
}

// The album tab: his private photos, the tag words goddesses gave him, the suggested words.
ApiReply barrage(const ApiRequest& request) {
    const std::int64_t uid = askedMan(request);
    Store& store = request.store();
    auto photos = sys::Value::array();
    for (const Row& row :
         store.query("SELECT photo FROM wardrobe_photos WHERE uid = ? ORDER BY pid", {uid})) {
        photos.asArray()->push_back(Uploads::urlFor(request, row.get("photo").asString()));
    }
    return ApiReply::success(sys::Value::dictionary({
        {"photos", photos},
        {"words",
         column(store.query("SELECT word FROM tool_words WHERE uid = ? ORDER BY rowid", {uid}),
                "word")},
        {"tags", column(store.query("SELECT word FROM tool_tags ORDER BY rank"), "word")},
    }));
}

// A goddess gives a man of hers a tag word; the giver is the caller, whatever "se_uid" says.
ApiReply addWord(const ApiRequest& request) {
    // The route lets in any signed-in user, so the role has to be checked here before anything is
    // stored.
    if (!isGoddess(existingUser(request.store(), std::to_string(*request.userId())))) {
        throw ApiError(kBadRequest, "只有女神可以添加标签");
    }
    const std::int64_t uid = askedMan(request);
    const std::string word = checkedLength(request.required("word"), TextLimits::kTag);
    Store& store = request.store();
    // The giver is left out of this check because the table's key is (uid, word): a word another
    // goddess already gave him is refused too, with a message instead of a failed insert.
    if (store.queryOne("SELECT 1 FROM tool_words WHERE uid = ? AND word = ?", {uid, word}))
        throw ApiError(kBadRequest, "已添加此标签");
    const auto given =
        store.queryOne("SELECT COUNT(*) AS n FROM tool_words WHERE uid = ? AND se_uid = ?",
                       {uid, *request.userId()});
    // The count is taken before the insert, so with 49 words the fiftieth is accepted and with 50
    // the next is refused. COUNT(*) yields a row even when nothing matches, hence no test of the
    // result.
    if (given->get("n").asInt() >= kMaxWordsPerGiver) {
        throw ApiError(kBadRequest, "最多添加" + std::to_string(kMaxWordsPerGiver) + "个标签");
    }
    store.run("INSERT INTO tool_words (uid, word, se_uid) VALUES (?, ?, ?)",
              {uid, word, *request.userId()});
    writeLog("user " + std::to_string(*request.userId()) + " tagged user " + std::to_string(uid) +
             ": " + word);
    return ApiReply::success(sys::Value::dictionary());
}

}  // namespace

void addChatToolsEndpoints(ServiceDefinition& service) {
    service.table(
        "CREATE TABLE IF NOT EXISTS tool_tags (word TEXT PRIMARY KEY, rank INTEGER NOT NULL)");
    service.table(
        "CREATE TABLE IF NOT EXISTS tool_words (uid INTEGER NOT NULL, word TEXT NOT NULL,"
        " se_uid INTEGER NOT NULL, PRIMARY KEY (uid, word))");
    service.seed("tool_tags", "tool_tags.json");
    service.seed("tool_words", "tool_words.json");

    Router& routes = service.routes();
    routes.get("/api/tools/get_boyinfo", boyTools, {.access = Access::SignedIn, .readsOnly = true});
    routes.get("/api/tools/barrage", barrage, {.access = Access::SignedIn, .readsOnly = true});
    // Although it is a GET, this route writes a row, so it is not marked readsOnly like the two
    // above.
    routes.get("/api/tools/words_add", addWord, {.access = Access::SignedIn});
}

}  // namespace demoservice
