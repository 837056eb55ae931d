#include "goods/catalogue/GoodsItem.h"

std::string GoodsItem::gidListOfGoodsArray(const std::vector<std::shared_ptr<GoodsItem>>& goods) {
    std::string list;
    for (const auto& item : goods) {
        if (!item) continue;
        if (!list.empty()) list += ",";
        list += item->gid();
    }
    return list;
}
