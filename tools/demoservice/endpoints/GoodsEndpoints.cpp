#include <array>
#include <string>
#include <vector>

#include "platform/foundation/TextNumbers.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/GoodsCategories.h"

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

std::vector<std::string> commaList(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

// A WHERE clause and its bound values, built from the filter form one condition at a time.
class GoodsQuery {
public:
    // The goods of a category: a second-level tid, a first-level tid (its children's goods)
    // or "" for every goods.
    explicit GoodsQuery(const std::string& tid) {
        if (tid.empty()) return;
        add("(g.tid = ? OR g.tid IN (SELECT tid FROM goods_categories WHERE parent_tid = ?))",
            {tid, tid});
    }

    // "bid", "kid", "minprice", "maxprice", "attr", "height", "weight" of the request; an
    // empty or unreadable value does not narrow.
    void narrowByForm(const ApiRequest& request, bool withBrands) {
        if (withBrands) {
            std::string marks;
            std::vector<sys::Value> ids;
            for (const std::string& bid : commaList(request.text("bid"))) {
                marks += marks.empty() ? "?" : ", ?";
                ids.emplace_back(sys::TextNumbers::integerValue(bid));
            }
            if (!ids.empty()) add("g.brand_id IN (" + marks + ")", ids);
        }
        if (const std::string kid = request.text("kid"); !kid.empty()) {
            add("g.kid = ?", {sys::TextNumbers::integerValue(kid)});
        }
        if (const std::string low = request.text("minprice"); !low.empty()) {
            add("CAST(g.price AS REAL) >= ?", {sys::TextNumbers::doubleValue(low)});
        }
        if (const std::string high = request.text("maxprice"); !high.empty()) {
            add("CAST(g.price AS REAL) <= ?", {sys::TextNumbers::doubleValue(high)});
        }
        for (const std::string& value : commaList(request.text("attr"))) {
            add("? IN (g.color, g.season, g.fit)", {value});
        }
        // The man's size must lie in the goods' range.
        if (const std::string height = request.text("height"); !height.empty()) {
            add("? BETWEEN g.min_height AND g.max_height", {sys::TextNumbers::doubleValue(height)});
        }
        if (const std::string weight = request.text("weight"); !weight.empty()) {
            add("? BETWEEN g.min_weight AND g.max_weight", {sys::TextNumbers::doubleValue(weight)});
        }
    }

    std::string where() const { return clauses_.empty() ? "1" : clauses_; }
    const std::vector<sys::Value>& values() const { return values_; }

    std::string count(Store& store) const {
        const auto row =
            store.queryOne("SELECT COUNT(*) AS n FROM goods g WHERE " + where(), values_);
        return row ? row->get("n").numberText() : "0";
    }

private:
    void add(const std::string& clause, const std::vector<sys::Value>& values) {
        clauses_ += clauses_.empty() ? clause : " AND " + clause;
        values_.insert(values_.end(), values.begin(), values.end());
    }

    std::string clauses_;
    std::vector<sys::Value> values_;
};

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
        const auto man = request.store().queryOne("SELECT height, weight FROM users WHERE uid = ?",
                                                  {sys::TextNumbers::integerValue(uuid)});
        if (man) {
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
