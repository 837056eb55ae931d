/*
 * Copies one record's values into the fields; "num" is turned into an integer, while the like
 * count stays text as it came.
 */
#include "homes/ProductItem.h"

#include "platform/foundation/TextNumbers.h"

void ProductItem::parseData(const TNDataWrapper& data) {
    productID = data.getStringForKey("sid");
    imgUrl = data.getStringForKey("photo");
    num = sys::TextNumbers::integerValue(data.getStringForKey("num"));
    formatTime = data.getStringForKey("format_time");
    comment = data.getStringForKey("info");
    voiceUrl = data.getStringForKey("voice");
    img = data.getStringForKey("img");
    userID = data.getStringForKey("uid");
    gid = data.getStringForKey("gid");
    favCount = data.getStringForKey("count");
    // Any text other than "1" counts as not liked.
    isFav = data.getStringForKey("fav") == "1";
}
