/*
 * Fills a scene, its user and its goods from one flat record; each parse makes new user and goods
 * objects, so pointers taken earlier keep the old ones.
 */
#include "feeds/SceneLinkCustomModelItem.h"

#include "account/UserInfo.h"
#include "goods/catalogue/GoodsItem.h"
#include "shell/TNDataWrapper.h"

SceneLinkCustomModelItem::SceneLinkCustomModelItem()
    : user_(std::make_shared<UserInfo>()), goods_(std::make_shared<GoodsItem>()) {}

void SceneLinkCustomModelItem::parseData(const TNDataWrapper& data) {
    setSid(data.getStringForKey("sid"));
    describeContent_ = data.getStringForKey("info");
    voiceUrl_ = data.getStringForKey("voice");
    voiceTime_ = data.getIntegerForKey("timespan");
    user_ = std::make_shared<UserInfo>();
    user_->parseData(data);
    // Set after the user's own parse, so the record's uid is the id that stands.
    user_->setUserID(data.getStringForKey("uid"));
    goods_ = std::make_shared<GoodsItem>();
    goods_->parseData(data);
    adjustSize_ = data.getStringForKey("size");
    sizeMsg_ = data.getStringForKey("size_msg");
    ad_content_ = data.getStringForKey("msg");
    isFav_ = data.getStringForKey("fav") == "1";
}
