#include "tools/demoservice/endpoints/AppSettings.h"
#include "tools/demoservice/endpoints/Endpoints.h"

namespace demoservice {

void addPubEndpoints(ServiceDefinition& service) {
    // The newest version: "status" "1" forces an update, "2" offers one, anything else none.
    service.routes().get("/api/pub/version", [](const ApiRequest& request) {
        Store& store = request.store();
        return ApiReply::success(sys::Value::dictionary({
            {"title", AppSettings::text(store, "version_title")},
            {"msg", AppSettings::text(store, "version_msg")},
            {"status", AppSettings::text(store, "version_status")},
            {"url", AppSettings::text(store, "version_url")},
        }));
    });
}

}  // namespace demoservice
