#include "tools/demoservice/endpoints/Endpoints.h"

namespace demoservice {

void addHomeEndpoints(ServiceDefinition& service) {
    // The styles ("范儿") a man likes (sex 1) and the kinds of men a goddess likes (sex 0).
    service.table(
        "CREATE TABLE IF NOT EXISTS kinds ("
        " id INTEGER PRIMARY KEY,"
        " sex INTEGER NOT NULL,"
        " name TEXT NOT NULL,"
        " photo TEXT NOT NULL)");
    service.seed("kinds", "kinds.json");

    // The style list of the caller's role; a man's when the caller is unknown or has none yet.
    service.routes().get("/api/home/kind_list", [](const ApiRequest& request) {
        Store& store = request.store();
        std::int64_t sex = 1;
        if (const auto uid = request.userId()) {
            const auto user = store.queryOne("SELECT sex FROM users WHERE uid = ?", {*uid});
            if (user && user->get("sex").isNumber()) sex = user->get("sex").asInt();
        }
        const auto rows = store.query("SELECT id, name, photo FROM kinds WHERE sex = ? ORDER BY id",
                                      {sex == 0 ? 0 : 1});
        auto list = sys::Value::array();
        for (const Row& row : rows) {
            list.asArray()->push_back(sys::Value::dictionary({
                {"id", row.get("id").numberText()},
                {"name", row.get("name")},
                {"photo", request.absoluteUrl(row.get("photo").asString())},
            }));
        }
        return ApiReply::success(list);
    });
}

}  // namespace demoservice
