/*
 * Leaves paging and items to parseListPage, then reads the header text from the data object it
 * returns.
 */
#include "goods/catalogue/GoodsListModel.h"

#include "goods/catalogue/GoodsItem.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(GoodsListModel, TNListModel);

bool GoodsListModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    const TNDataWrapper data = parseListPage<GoodsItem>(reply, type);
    msg_ = data.getStringForKey("msg");
    return true;
}
