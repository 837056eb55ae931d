#pragma once

#include <cstdint>

#include "tools/demoservice/ApiRequest.h"
#include "tools/demoservice/Store.h"

namespace demoservice {

// A man's private wardrobe (his size, wanted clothing, photos, styles, purchases and likes) is
// his and the goddesses' he has a relation with: one of his goddesses (he is her fan), a chat
// between them (either opened it or had a message pass through it), or a summons of his she
// answered or grabbed.
bool mayReadWardrobe(Store& store, std::int64_t viewer, std::int64_t man, std::int64_t now);

// The man whose wardrobe the request reads: "uid", or the caller when it has none. Anyone else
// than him and his goddesses hears that there is no such user.
Row wardrobeOwner(const ApiRequest& request);

}  // namespace demoservice
