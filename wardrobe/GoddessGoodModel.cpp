/*
 * Turns each reply page into GoddessGoodsItem rows with the shared list parser; GoddessGoodsVC
 * names it by its registered class.
 */
#include "wardrobe/GoddessGoodModel.h"

#include "platform/uikit/ClassRegistry.h"
#include "wardrobe/GoddessGoodsItem.h"

SYS_REGISTER_CLASS(GoddessGoodModel, TNListModel);

bool GoddessGoodModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    parseListPage<GoddessGoodsItem>(reply, type);
    return true;
}
