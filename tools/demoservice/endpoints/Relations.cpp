/*
 * Decides who may read a man's wardrobe, with the shared SQL rule doing the work for both the
 * yes-or-no check and the request's lookup.
 */
#include "tools/demoservice/endpoints/Relations.h"

#include <string>

#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/ErrorCodes.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {

bool mayReadWardrobe(Store& store, std::int64_t viewer, std::int64_t man, std::int64_t now) {
    // ?1 and ?2 belong to the embedded rule, so the man must be bound third.
    return store
        .queryOne(std::string("SELECT 1 WHERE ?3 IN (") + kWardrobesOpenTo + ")",
                  {viewer, now, man})
        .has_value();
}

Row wardrobeOwner(const ApiRequest& request) {
    Row man = askedUser(request, *request.userId());
    if (!mayReadWardrobe(request.store(), *request.userId(), man.get("uid").asInt(),
                         request.now())) {
        throw ApiError(kNotFound, "这个用户不存在");
    }
    return man;
}

}  // namespace demoservice
