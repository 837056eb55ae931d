#include "feeds/SceneLinkCustomModelItem.h"

void SceneLinkCustomModelItem::parseData(const TNDataWrapper& data) {
    SceneModelItem::parseData(data);
    adjustSize_ = data.getStringForKey("size");
    sizeMsg_ = data.getStringForKey("size_msg");
    adContent_ = data.getStringForKey("msg");
    isFav_ = data.getStringForKey("fav") == "1";
}
