#include "tools/demoservice/endpoints/GoodsJson.h"

namespace demoservice {

std::string cellText(const Row& row, std::string_view key) {
    const sys::Value& value = row.get(key);
    return value.isString() ? value.asString() : value.numberText();
}

sys::Value goodsJson(const ApiRequest& request, const Row& row) {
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
