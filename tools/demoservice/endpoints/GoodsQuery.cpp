/*
 * Collects SQL conditions and their bound values side by side, then counts the goods that meet
 * them all. The constructor sets the category, narrowByForm adds a condition for each filter field
 * that is filled in, and both go through add. Request values are bound to placeholders and never
 * become part of the SQL text.
 */
#include "tools/demoservice/endpoints/GoodsQuery.h"

#include "platform/foundation/TextNumbers.h"
#include "tools/demoservice/endpoints/GoodsJson.h"

namespace demoservice {
GoodsQuery::GoodsQuery(const std::string& tid) {
    if (tid.empty()) return;
    // The tid is bound twice, once for each placeholder: as the goods' own category and as the
    // parent of it.
    add("(g.tid = ? OR g.tid IN (SELECT tid FROM goods_categories WHERE parent_tid = ?))",
        {tid, tid});
}

void GoodsQuery::narrowByForm(const ApiRequest& request, bool withBrands) {
    // A list goes in as one JSON array: the statement's text stays the same whatever its length.
    if (withBrands) {
        sys::Array ids;
        for (const std::string& bid : commaList(request.text("bid"))) {
            ids.push_back(sys::Value(sys::TextNumbers::integerValue(bid)));
        }
        // With an empty array the IN would match no goods, so an absent brand list must add no
        // condition.
        if (!ids.empty()) {
            add("g.brand_id IN (SELECT value FROM json_each(?))", {sys::Value(std::move(ids))});
        }
    }
    if (const std::string kid = request.text("kid"); !kid.empty()) {
        add("g.kid = ?", {sys::TextNumbers::integerValue(kid)});
    }
    if (const std::string low = request.text("minprice"); !low.empty()) {
        // The cast makes the comparison numeric; compared as text, "99" would sort above "100".
        add("CAST(g.price AS REAL) >= ?", {sys::TextNumbers::doubleValue(low)});
    }
    if (const std::string high = request.text("maxprice"); !high.empty()) {
        add("CAST(g.price AS REAL) <= ?", {sys::TextNumbers::doubleValue(high)});
    }
    // Every attribute asked for is the goods' colour, season or fit.
    sys::Array attributes;
    for (const std::string& value : commaList(request.text("attr")))
        attributes.push_back(sys::Value(value));
    if (!attributes.empty()) {
        // Looks for a requested value that is none of the three columns and keeps the goods if
        // there is none. For "red,slim", a red goods of another fit is dropped, because slim is
        // left over.
        add("NOT EXISTS (SELECT 1 FROM json_each(?) a WHERE a.value NOT IN (g.color, g.season, "
            "g.fit))",
            {sys::Value(std::move(attributes))});
    }
    // The man's size must lie in the goods' range.
    if (const std::string height = request.text("height"); !height.empty()) {
        // BETWEEN includes both ends, so a height equal to min_height or max_height still matches.
        add("? BETWEEN g.min_height AND g.max_height", {sys::TextNumbers::doubleValue(height)});
    }
    if (const std::string weight = request.text("weight"); !weight.empty()) {
        add("? BETWEEN g.min_weight AND g.max_weight", {sys::TextNumbers::doubleValue(weight)});
    }
}

std::string GoodsQuery::count(Store& store) const {
    // The conditions refer to the table as g, so the statement must keep that alias.
    const auto row = store.queryOne("SELECT COUNT(*) AS n FROM goods g WHERE " + where(), values_);
    return row ? row->get("n").numberText() : "0";
}

// Placeholders are positional, so values must come in the order of the question marks in the
// clause. A clause containing OR needs its own parentheses, since AND binds tighter. A tid
// followed by kid 3 binds tid, tid, 3.
void GoodsQuery::add(const std::string& clause, const std::vector<sys::Value>& values) {
    clauses_ += clauses_.empty() ? clause : " AND " + clause;
    values_.insert(values_.end(), values.begin(), values.end());
}

}  // namespace demoservice
