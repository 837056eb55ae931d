/*
 * Fills a scene from one flat reply by passing the same data on to its user and goods, which exist
 * from construction on.
 */
#include "feeds/SceneModelItem.h"

#include "account/UserInfo.h"
#include "goods/catalogue/GoodsItem.h"

SceneModelItem::SceneModelItem()
    : goods_(std::make_shared<GoodsItem>()), user_(std::make_shared<UserInfo>()) {}

void SceneModelItem::parseData(const TNDataWrapper& data) {
    sid_ = data.getStringForKey("sid");
    describeContent_ = data.getStringForKey("info");
    voiceUrl_ = data.getStringForKey("voice");
    voiceTime_ = data.getIntegerForKey("timespan");
    // New objects replace the old, so anyone holding the earlier user or goods keeps its values.
    user_ = std::make_shared<UserInfo>();
    user_->parseData(data);
    goods_ = std::make_shared<GoodsItem>();
    goods_->parseData(data);
}
