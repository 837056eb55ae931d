/*
 * Fills the four share texts from one reply object, replacing whatever the setters had stored.
 */
#include "rewards/ShareModel.h"

void ShareModel::parseData(const TNDataWrapper& data) {
    title_ = data.getStringForKey("share_title");
    content_ = data.getStringForKey("share_msg");
    imageUrl_ = data.getStringForKey("share_img");
    linkUrl_ = data.getStringForKey("share_url");
}
