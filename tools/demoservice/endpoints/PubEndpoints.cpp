#include "tools/demoservice/endpoints/AppSettings.h"
#include "tools/demoservice/endpoints/Endpoints.h"

namespace demoservice {

namespace {

// {"list": [{"id", "name"}]} of a table of ids and names, in id order.
ApiReply idNameList(const ApiRequest& request, const char* table) {
    const auto rows = request.store().query(std::string("SELECT id, name FROM ") +
                                            quoteIdentifier(table) + " ORDER BY id");
    auto list = sys::Value::array();
    for (const Row& row : rows) {
        list.asArray()->push_back(sys::Value::dictionary(
            {{"id", row.get("id").numberText()}, {"name", row.get("name")}}));
    }
    return ApiReply::success(sys::Value::dictionary({{"list", list}}));
}

}  // namespace

void addPubEndpoints(ServiceDefinition& service) {
    service.table("CREATE TABLE IF NOT EXISTS jobs (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
    service.table("CREATE TABLE IF NOT EXISTS stars (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
    service.seed("jobs", "jobs.json");
    service.seed("stars", "stars.json");
    // They only read: each runs on a reader beside the others, never queued for the writer.
    const RouteOptions kReads{.readsOnly = true};
    service.routes().get(
        "/api/pub/job_list", [](const ApiRequest& request) { return idNameList(request, "jobs"); },
        kReads);
    service.routes().get(
        "/api/pub/star_list",
        [](const ApiRequest& request) { return idNameList(request, "stars"); }, kReads);

    // The newest version: "status" "1" forces an update, "2" offers one, anything else none.
    service.routes().get(
        "/api/pub/version",
        [](const ApiRequest& request) {
            Store& store = request.store();
            return ApiReply::success(sys::Value::dictionary({
                {"title", AppSettings::text(store, "version_title")},
                {"msg", AppSettings::text(store, "version_msg")},
                {"status", AppSettings::text(store, "version_status")},
                {"url", AppSettings::text(store, "version_url")},
            }));
        },
        kReads);
}

}  // namespace demoservice
