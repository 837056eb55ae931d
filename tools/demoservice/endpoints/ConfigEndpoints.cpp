#include "tools/demoservice/endpoints/AppSettings.h"
#include "tools/demoservice/endpoints/Endpoints.h"

namespace demoservice {

void addConfigEndpoints(ServiceDefinition& service) {
    service.table(AppSettings::kSchema);
    service.seed("app_settings", "app_settings.json");

    // The texts of the invitation to allow notifications, one per role.
    service.routes().get("/api/config/config_msg", [](const ApiRequest& request) {
        return ApiReply::success(sys::Value::dictionary({
            {"mem_push_msg", AppSettings::text(request.store(), "mem_push_msg")},
            {"goddess_push_msg", AppSettings::text(request.store(), "goddess_push_msg")},
        }));
    });
}

}  // namespace demoservice
