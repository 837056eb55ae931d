/*
 * Reads a liked scene from its record; "info" becomes the comment.
 */
#include "homes/FavoriteItem.h"

#include "shell/TNDataWrapper.h"

void FavoriteItem::parseData(const TNDataWrapper& data) {
    sid_ = data.getStringForKey("sid");
    comment_ = data.getStringForKey("info");
    imgUrl_ = data.getStringForKey("photo");
}
