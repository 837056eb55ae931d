/*
 * Builds the client's goods record from a row, reading each column through one text conversion so
 * that ids and counts stored as integers go out as text like the rest, and splits comma-separated
 * request lists.
 */
#include "tools/demoservice/endpoints/GoodsJson.h"

#include <algorithm>

namespace demoservice {

std::vector<std::string> commaList(const std::string& text) {
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= text.size();) {
        // After the last comma find gives npos, cut here to the text's size, so the next start
        // passes the size and ends the loop. In "3,,5" pieces start at 0, 2 and 3; the one at 2 is
        // empty and skipped.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

std::string cellText(const Row& row, std::string_view key) {
    const sys::Value& value = row.get(key);
    return value.isString() ? value.asString() : value.numberText();
}

sys::Value goodsJson(const ApiRequest& request, const Row& row) {
    // Resolved once, since the record carries the same address under both "img" and "photo".
    const std::string picture = request.absoluteUrl(cellText(row, "pic"));
    return sys::Value::dictionary({
        {"gid", cellText(row, "gid")},
        {"title", cellText(row, "title")},
        {"price", cellText(row, "price")},
        {"bc_reserve_price", cellText(row, "bc_reserve_price")},
        {"point", cellText(row, "point")},
        {"img", picture},
        {"photo", picture},
        {"status", cellText(row, "status")},
        {"is_square", cellText(row, "is_square")},
        {"open_iid", cellText(row, "open_iid")},
        {"ad_link", cellText(row, "ad_link")},
    });
}

}  // namespace demoservice
