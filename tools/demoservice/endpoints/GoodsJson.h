#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "tools/demoservice/ApiRequest.h"

namespace demoservice {

// A column of a row as text (numbers as their decimal text).
std::string cellText(const Row& row, std::string_view key);
// The non-empty pieces of a comma-separated list ("3,,5" -> {"3", "5"}).
std::vector<std::string> commaList(const std::string& text);
// A row of "goods" as the client reads a goods record (pictures as full URLs).
sys::Value goodsJson(const ApiRequest& request, const Row& row);

}  // namespace demoservice
