/*
 * Asks for a scene list or one scene by the same "sid" and reads either reply shape into one list
 * of entries. showAllScene_ picks both the path and the reading, so changing it between request
 * and reply would read the reply in the wrong shape.
 */
#include "goods/detail/GoodsDetailOfSceneRM.h"

#include "feeds/SceneLinkCustomModelItem.h"
#include "goods/catalogue/GoodsItem.h"
#include "shell/TNDataWrapper.h"

std::string GoodsDetailOfSceneRM::requestUrl() const {
    return showAllScene_ ? kAllScenesPath : kOneScenePath;
}

std::optional<sys::Dictionary> GoodsDetailOfSceneRM::requestParams() const {
    if (sid_.empty()) return std::nullopt;
    return sys::Dictionary{{"sid", sid_}};
}

RequestManager::Entries GoodsDetailOfSceneRM::jsonAnalysis(const sys::Value& reply) const {
    Entries entries;
    if (showAllScene_) {
        entries = GoodsDetailRequestManager::jsonAnalysis(reply);
    } else {
        auto entry = std::make_shared<SceneLinkCustomModelItem>();
        // A "data" without a goods id still makes an entry here; the filter below drops it.
        entry->parseData(TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data"));
        entries.push_back(std::move(entry));
    }
    // An entry without a goods id names no goods: it could be neither liked nor bought.
    std::erase_if(entries, [](const auto& entry) {
        return !entry->goods() || entry->goods()->gid().empty();
    });
    return entries;
}
