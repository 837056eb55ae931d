#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "tools/demoservice/ApiRequest.h"
#include "tools/demoservice/Store.h"

namespace demoservice {

// The "n" column of the query's first row as text; "0" when it yields no row.
std::string countOf(Store& store, std::string_view sql, const std::vector<sys::Value>& params);

// The goods' fields (a row of "goods") as the client's goods record reads them, with its like
// count and likers.
void addGoodsFields(sys::Dictionary& json, const Row& goods, const ApiRequest& request);

// The address of a scene's voice comment (a row of "scenes"); empty for a scene in words.
std::string sceneVoiceUrl(const Row& scene, const ApiRequest& request);

// A nine-cell post (a row of "nine_posts") as one flat object: the goddess's fields, the
// post's, its goods in grid order and the goddesses who shared it.
sys::Value ninePostJson(const Row& post, const ApiRequest& request);

}  // namespace demoservice
