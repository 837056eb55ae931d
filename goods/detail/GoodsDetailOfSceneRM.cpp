#include "goods/detail/GoodsDetailOfSceneRM.h"

#include "feeds/SceneLinkCustomModelItem.h"
#include "shell/TNDataWrapper.h"

std::string GoodsDetailOfSceneRM::requestUrl() const {
    return showAllScene_ ? kAllScenesPath : kOneScenePath;
}

std::optional<sys::Dictionary> GoodsDetailOfSceneRM::requestParams() const {
    if (sid_.empty()) return std::nullopt;
    return sys::Dictionary{{"sid", sid_}};
}

RequestManager::Entries GoodsDetailOfSceneRM::jsonAnalysis(const sys::Value& reply) const {
    if (showAllScene_) return GoodsDetailRequestManager::jsonAnalysis(reply);
    auto entry = std::make_shared<SceneLinkCustomModelItem>();
    entry->parseData(TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data"));
    return {entry};
}
