#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/demoservice/ApiRequest.h"
#include "tools/demoservice/Store.h"

namespace demoservice {

// A man's private wardrobe (his size, wanted clothing, photos, styles, purchases and likes) is
// his and the goddesses' he has a relation with that he took part in: one of his goddesses (he
// is her fan), one he followed or whose chat his own app reported, or one whose answer to a
// summons of his he chose. Besides, a summons of his that one of the service's own goddesses
// (`summon_goddesses`) won by auto-grab opens his data to her: that is how the service brings
// him a stylist, and her tools are there to help him. What any other goddess does on her own
// (following him, reporting a chat with him, winning or grabbing his summons, answering a
// summons he closed before he saw her) opens nothing: anyone can make herself a goddess and do
// that.
bool mayReadWardrobe(Store& store, std::int64_t viewer, std::int64_t man, std::int64_t now);

// The same rule as SQL: the users (column "uid") whose private data the viewer ?1 may read at
// the time ?2, for lists that show a man only to whom his data is open ("u.uid IN (...)").
inline constexpr const char* kWardrobesOpenTo =
    "SELECT ?1 AS uid UNION SELECT uid FROM ("
    " SELECT man_uid AS uid FROM relations WHERE goddess_uid = ?1"
    " UNION SELECT uid FROM follows WHERE target = ?1"
    " UNION SELECT uid FROM chat_replies WHERE other = ?1"
    " UNION SELECT c.uid FROM summon_answers a JOIN summon_calls c ON c.cid = a.cid"
    "  WHERE a.goddess_uid = ?1 AND a.chosen = 1 AND a.answer_at <= ?2"
    " UNION SELECT s.uid FROM grab_entries e JOIN grab_summons s ON s.gid = e.gid"
    "  JOIN summon_goddesses g ON g.uid = e.goddess_uid"
    "  WHERE e.goddess_uid = ?1 AND e.state = 1 AND e.joined_at <= ?2)"  // 1: she won it
    " WHERE EXISTS (SELECT 1 FROM users WHERE uid = ?1 AND sex = 0)";

// A clause over a user id column (the user of a like): true when the like may show to the
// viewer ?1 at ?2, that is, unless it is a man's whose data is not open to the viewer. A count of
// likes holds only those, so that its changes tell nobody what a man liked.
inline std::string likeShows(std::string_view uidColumn) {
    const std::string uid(uidColumn);
    return "(NOT EXISTS (SELECT 1 FROM users liker WHERE liker.uid = " + uid +
           " AND liker.sex = 1) OR " + uid + " IN (" + kWardrobesOpenTo + "))";
}

// The man whose wardrobe the request reads: "uid", or the caller when it has none. Anyone else
// than him and his goddesses hears that there is no such user.
Row wardrobeOwner(const ApiRequest& request);

}  // namespace demoservice
