/*
 * Turns goods_categories rows into the category lists the client reads: tree nests second-level
 * entries under their parents, and hotList gives the popular ones as one flat list. Both build
 * entries with categoryJson, so a category has the same basic fields in either.
 */
#include "tools/demoservice/endpoints/GoodsCategories.h"

namespace demoservice {
namespace {

sys::Value categoryJson(const Row& row, const ApiRequest& request) {
    return sys::Value::dictionary({
        {"tid", row.get("tid").asString()},
        {"name", row.get("name").asString()},
        {"tag", row.get("tag").numberText()},
        {"photo", request.absoluteUrl(row.get("photo").asString())},
    });
}

}  // namespace

sys::Value GoodsCategories::tree(const ApiRequest& request) {
    Store& store = request.store();
    sys::Value list = sys::Value::array();
    // One more query runs for each first-level row. Only two levels are walked, so a row whose
    // parent is itself second-level would not appear.
    for (const Row& first :
         store.query("SELECT * FROM goods_categories WHERE parent_tid = '' ORDER BY sort, tid")) {
        sys::Value subList = sys::Value::array();
        for (const Row& second :
             store.query("SELECT * FROM goods_categories WHERE parent_tid = ? ORDER BY sort, tid",
                         {first.get("tid")})) {
            subList.asArray()->push_back(categoryJson(second, request));
        }
        sys::Value entry = categoryJson(first, request);
        // categoryJson serves both levels, so the first level's extra picture is added here.
        entry.asDictionary()->set("photo_sec",
                                  request.absoluteUrl(first.get("photo_sec").asString()));
        // Set even when there are no children, so a first-level entry has a "sub_list" that may be
        // empty.
        entry.asDictionary()->set("sub_list", subList);
        list.asArray()->push_back(entry);
    }
    return list;
}

sys::Value GoodsCategories::hotList(const ApiRequest& request) {
    sys::Value list = sys::Value::array();
    // A first-level row marked hot is left out. Sorting by parent keeps siblings together, and tid
    // settles equal sort values.
    for (const Row& row :
         request.store().query("SELECT * FROM goods_categories WHERE parent_tid <> '' AND hot = 1"
                               " ORDER BY parent_tid, sort, tid")) {
        list.asArray()->push_back(categoryJson(row, request));
    }
    return list;
}

}  // namespace demoservice
