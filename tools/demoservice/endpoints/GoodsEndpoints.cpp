#include <array>
#include <string>
#include <vector>

#include "platform/foundation/TextNumbers.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/GoodsCategories.h"
#include "tools/demoservice/endpoints/GoodsQuery.h"
#include "tools/demoservice/endpoints/Relations.h"

namespace demoservice {
namespace {

// The goods' attributes the filter offers, as (title shown, column).
struct Attribute {
    const char* title;
    const char* column;
};
constexpr std::array<Attribute, 3> kAttributes{{
    {"颜色", "color"},
    {"季节", "season"},
    {"版型", "fit"},
}};

// The rows of `table` (the brands, the styles) that the category's goods refer to through
// `goodsColumn`, as {"id", "name", pictureKey} with the picture's address. The names are the
// service's own constants, never a request's text.
sys::Value referencedList(const ApiRequest& request, const GoodsQuery& category, const char* table,
                          const char* goodsColumn, const char* pictureKey) {
    auto list = sys::Value::array();
    const std::string sql = std::string("SELECT DISTINCT t.id, t.name, t.") + pictureKey +
                            " AS picture FROM " + table + " t JOIN goods g ON g." + goodsColumn +
                            " = t.id WHERE " + category.where() + " ORDER BY t.id";
    for (const Row& row : request.store().query(sql, category.values())) {
        list.asArray()->push_back(sys::Value::dictionary({
            {"id", row.get("id").numberText()},
            {"name", row.get("name")},
            {pictureKey, request.absoluteUrl(row.get("picture").asString())},
        }));
    }
    return list;
}

sys::Value attributeList(const ApiRequest& request, const GoodsQuery& category) {
    auto list = sys::Value::array();
    for (const Attribute& attribute : kAttributes) {
        const std::string column = attribute.column;
        auto values = sys::Value::array();
        for (const Row& row : request.store().query(
                 "SELECT DISTINCT g." + column + " AS v FROM goods g WHERE " + category.where() +
                     " AND g." + column + " <> '' ORDER BY g." + column,
                 category.values())) {
            values.asArray()->push_back(row.get("v"));
        }
        if (values.count() == 0) continue;
        list.asArray()->push_back(
            sys::Value::dictionary({{"title", attribute.title}, {"list", values}}));
    }
    return list;
}

// The options of one category for the filter panel, with the count of the goods that match
// the panel's current choice; "boy_info" when a goddess picks for a man ("uuid").
ApiReply filterLists(const ApiRequest& request) {
    const std::string tid = request.text("tid");
    const GoodsQuery category(tid);
    auto data = sys::Value::dictionary({
        {"brand_list", referencedList(request, category, "goods_brands", "brand_id", "logo")},
        {"kind_list", referencedList(request, category, "kinds", "kid", "photo")},
        {"attr_list", attributeList(request, category)},
    });
    if (const std::string uuid = request.text("uuid"); !uuid.empty()) {
        const std::int64_t manId = sys::TextNumbers::integerValue(uuid);
        const auto man =
            request.store().queryOne("SELECT height, weight FROM users WHERE uid = ?", {manId});
        // His size only for him and his goddesses.
        if (man && mayReadWardrobe(request.store(), *request.userId(), manId, request.now())) {
            data.asDictionary()->set(
                "boy_info", sys::Value::dictionary(
                                {{"height", man->get("height")}, {"weight", man->get("weight")}}));
        }
    }
    GoodsQuery matching(tid);
    matching.narrowByForm(request, false);
    data.asDictionary()->set("goods_num", matching.count(request.store()));
    return ApiReply::success(data);
}

ApiReply filterListsNum(const ApiRequest& request) {
    GoodsQuery matching(request.text("tid"));
    matching.narrowByForm(request, true);
    return ApiReply::success(
        sys::Value::dictionary({{"goods_num", matching.count(request.store())}}));
}

}  // namespace

void addGoodsEndpoints(ServiceDefinition& service) {
    service.table(
        "CREATE TABLE IF NOT EXISTS goods_brands ("
        " id INTEGER PRIMARY KEY,"
        " name TEXT NOT NULL,"
        " logo TEXT NOT NULL DEFAULT '')");
    service.seed("goods_brands", "goods_brands.json");
    // The goods of the mall. A goods fits the men whose height and weight lie in its ranges.
    service.table(
        "CREATE TABLE IF NOT EXISTS goods ("
        " gid INTEGER PRIMARY KEY,"
        " tid TEXT NOT NULL,"
        " title TEXT NOT NULL,"
        " price TEXT NOT NULL,"
        " bc_reserve_price TEXT NOT NULL DEFAULT '',"
        " point TEXT NOT NULL DEFAULT '0',"
        " pic TEXT NOT NULL,"
        " brand_id INTEGER NOT NULL,"
        " kid INTEGER NOT NULL,"
        " color TEXT NOT NULL DEFAULT '',"
        " season TEXT NOT NULL DEFAULT '',"
        " fit TEXT NOT NULL DEFAULT '',"
        " min_height INTEGER NOT NULL DEFAULT 0,"
        " max_height INTEGER NOT NULL DEFAULT 300,"
        " min_weight INTEGER NOT NULL DEFAULT 0,"
        " max_weight INTEGER NOT NULL DEFAULT 300,"
        " status INTEGER NOT NULL DEFAULT 0,"
        " is_square INTEGER NOT NULL DEFAULT 0,"
        " open_iid TEXT NOT NULL DEFAULT '',"
        " ad_link TEXT NOT NULL DEFAULT '')");
    service.seed("goods", "goods.json");

    service.routes().get("/api/search/sort_list", [](const ApiRequest& request) {
        return ApiReply::success(GoodsCategories::tree(request));
    });
    service.routes().post("/api/search/filter_lists", filterLists, {.access = Access::SignedIn});
    service.routes().post("/api/search/filter_lists_num", filterListsNum,
                          {.access = Access::SignedIn});
}

}  // namespace demoservice
