/*
 * Lists the users who collected a given goods item, one page at a time, by joining users to their
 * collection rows and passing each user through userJson.
 */
#include "tools/demoservice/Paging.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {
namespace {

constexpr std::int64_t kLikersPerPage = 20;

}  // namespace

void addLikerEndpoints(ServiceDefinition& service) {
    // Everyone who keeps the goods in a collection, the latest first.
    service.routes().get(
        "/api/home/goodsLovePerson",
        [](const ApiRequest& request) {
            const Paging paging(request, kLikersPerPage);
            // GROUP BY leaves one row per user even if several collections hold the goods; the
            // highest rowid sets the place, so a user with rows 3 and 8 is ranked by 8.
            const auto rows = request.store().query(
                "SELECT u.* FROM users u JOIN (SELECT uid, MAX(rowid) AS latest"
                " FROM goods_collections WHERE gid = ? GROUP BY uid) c ON c.uid = u.uid"
                " ORDER BY c.latest DESC LIMIT ? OFFSET ?",
                {request.required("gid"), paging.limit(), paging.offset()});
            return ApiReply::success(
                paging.page(rows, [&](const Row& user) { return userJson(user, request); }));
        },
        {.readsOnly = true});
}

}  // namespace demoservice
