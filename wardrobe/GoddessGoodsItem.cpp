/*
 * Fills one shop row from its JSON object, under keys that differ from the field names.
 */
#include "wardrobe/GoddessGoodsItem.h"

#include "shell/TNDataWrapper.h"

void GoddessGoodsItem::parseData(const TNDataWrapper& data) {
    productID_ = data.getStringForKey("sid");
    imageUrl_ = data.getStringForKey("photo");
    // The count may come as text and be negative; the cell shows no badge below 1.
    soldNum_ = data.getIntegerForKey("sale_num");
    comment_ = data.getStringForKey("info");
    voiceUrl_ = data.getStringForKey("voice");
    price_ = data.getStringForKey("price");
    img_ = data.getStringForKey("img");
}
