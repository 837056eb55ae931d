#pragma once

#include "platform/foundation/Value.h"
#include "tools/demoservice/ApiRequest.h"

namespace demoservice {

// The two-level goods category tree, seeded from resources/demo/goods_categories.json: a row
// with an empty "parent_tid" is a first-level category (a kind of clothing), the others hang
// under their parent; "hot" marks the popular second-level categories.
class GoodsCategories {
public:
    static constexpr const char* kSchema =
        "CREATE TABLE IF NOT EXISTS goods_categories ("
        " tid TEXT PRIMARY KEY,"
        " parent_tid TEXT NOT NULL DEFAULT '',"
        " name TEXT NOT NULL,"
        " photo TEXT NOT NULL DEFAULT '',"
        " photo_sec TEXT NOT NULL DEFAULT '',"
        " tag INTEGER NOT NULL DEFAULT 0,"
        " hot INTEGER NOT NULL DEFAULT 0,"
        " sort INTEGER NOT NULL DEFAULT 0)";
    static constexpr const char* kSeedFile = "goods_categories.json";

    // The first-level categories in order, each with its children under "sub_list".
    static sys::Value tree(const ApiRequest& request);
    // The hot second-level categories in order.
    static sys::Value hotList(const ApiRequest& request);
};

}  // namespace demoservice
