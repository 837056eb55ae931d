#include "platform/foundation/Json.h"
#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/TextLimits.h"

namespace demoservice {
namespace {

// Nothing reads the hits back: the store keeps the newest ones, each of a modest size, so
// hits (the app sends them signed out too) cannot fill the disk.
constexpr std::size_t kMaxParamsBytes = 2048;
constexpr std::int64_t kKeptHits = 10'000;

ApiReply statisticsHit(const ApiRequest& request) {
    const std::string tag = checkedLength(request.required("tag"), TextLimits::kName);
    auto params = std::make_shared<sys::Dictionary>();
    for (const auto& [key, value] : request.params().plain()) {
        if (key != "token" && key != "s") params->set(key, value);
    }
    const std::string encoded = sys::Json::encode(sys::Value(params));
    if (encoded.size() > kMaxParamsBytes) throw ApiError(kBadRequest, "内容过长");
    Store& store = request.store();
    store.run("INSERT INTO statistics_hits (tag, uid, params, at) VALUES (?, ?, ?, ?)",
              {tag, request.userId() ? sys::Value(*request.userId()) : sys::Value::null(), encoded,
               request.now()});
    store.run("DELETE FROM statistics_hits WHERE id <= ?", {store.lastInsertId() - kKeptHits});
    writeLog("statistics hit " + tag);
    return ApiReply::success();
}

}  // namespace

void addStatisticsEndpoints(ServiceDefinition& service) {
    service.table(
        "CREATE TABLE IF NOT EXISTS statistics_hits ("
        " id INTEGER PRIMARY KEY,"
        " tag TEXT NOT NULL,"
        " uid INTEGER,"
        " params TEXT NOT NULL,"
        " at INTEGER NOT NULL)");

    // The statistics page: every hit is kept and logged; the client never reads the reply.
    service.routes().get("/c.html", statisticsHit);
}

}  // namespace demoservice
