#include "platform/foundation/Json.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/endpoints/Endpoints.h"

namespace demoservice {

void addStatisticsEndpoints(ServiceDefinition& service) {
    service.table(
        "CREATE TABLE IF NOT EXISTS statistics_hits ("
        " id INTEGER PRIMARY KEY,"
        " tag TEXT NOT NULL,"
        " uid INTEGER,"
        " params TEXT NOT NULL,"
        " at INTEGER NOT NULL)");

    // The statistics page: every hit is kept and logged; the client never reads the reply.
    service.routes().get("/c.html", [](const ApiRequest& request) {
        const std::string tag = request.required("tag");
        auto params = std::make_shared<sys::Dictionary>();
        for (const auto& [key, value] : request.params().plain()) {
            if (key != "token" && key != "s") params->set(key, value);
        }
        request.store().run(
            "INSERT INTO statistics_hits (tag, uid, params, at) VALUES (?, ?, ?, ?)",
            {tag, request.userId() ? sys::Value(*request.userId()) : sys::Value::null(),
             sys::Json::encode(sys::Value(params)), request.now()});
        writeLog("statistics hit " + tag);
        return ApiReply::success();
    });
}

}  // namespace demoservice
