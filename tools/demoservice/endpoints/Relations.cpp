#include "tools/demoservice/endpoints/Relations.h"

#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/ErrorCodes.h"
#include "tools/demoservice/endpoints/UserJson.h"

namespace demoservice {

bool mayReadWardrobe(Store& store, std::int64_t viewer, std::int64_t man, std::int64_t now) {
    if (viewer == man) return true;
    return store
        .queryOne(
            "SELECT 1 FROM users WHERE uid = ?2 AND sex = 0 AND ("
            " EXISTS (SELECT 1 FROM relations WHERE man_uid = ?1 AND goddess_uid = ?2)"
            " OR EXISTS (SELECT 1 FROM follows WHERE uid = ?1 AND target = ?2)"
            " OR EXISTS (SELECT 1 FROM chat_replies WHERE uid = ?1 AND other = ?2)"
            " OR EXISTS (SELECT 1 FROM summon_answers a JOIN summon_calls c ON c.cid = a.cid"
            "  WHERE c.uid = ?1 AND a.goddess_uid = ?2 AND a.answer_at <= ?3))",
            {man, viewer, now})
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
