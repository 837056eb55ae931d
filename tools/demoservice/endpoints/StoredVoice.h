#pragma once

#include <string>

#include "tools/demoservice/Router.h"

namespace demoservice {

// Serves "<id>.amr" below a route's prefix: the AMR-NB bytes kept in the "voice" column of the
// row of `table` whose integer `keyColumn` is <id>. Both names are the endpoint's own constants,
// never a request's text. Anything else is 404.
RawHandler storedVoice(const std::string& table, const std::string& keyColumn);

}  // namespace demoservice
