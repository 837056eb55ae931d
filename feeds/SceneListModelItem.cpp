/*
 * Builds a feed row from one JSON object: the goddess is read from the object itself and her
 * scenes from its goods_list.
 */
#include "feeds/SceneListModelItem.h"

#include "account/UserInfo.h"

SceneListModelItem::SceneListModelItem() : user_(std::make_shared<UserInfo>()) {}

void SceneListModelItem::parseData(const TNDataWrapper& data) {
    user_ = std::make_shared<UserInfo>();
    user_->parseData(data);
    Scenes scenes;
    const sys::Value list = data.getObjectForKey("goods_list");
    // Without an array here the row keeps its goddess and has no scenes.
    if (list.isArray()) {
        const TNDataWrapper wrapper = data.getDataWrapperForKey("goods_list");
        for (std::size_t i = 0; i < wrapper.count(); ++i) {
            auto scene = std::make_shared<SceneLinkCustomModelItem>();
            scene->parseData(wrapper.getDataWrapperForIndex(static_cast<std::int64_t>(i)));
            scenes.push_back(std::move(scene));
        }
    }
    goodsArray_ = std::move(scenes);
}
