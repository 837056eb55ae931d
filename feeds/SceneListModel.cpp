#include "feeds/SceneListModel.h"

#include "feeds/SceneListModelItem.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(SceneListModel, TNListModel);

bool SceneListModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    const TNDataWrapper data = parseListPage<SceneListModelItem>(reply, type);
    time_ = data.getStringForKey("time");
    return true;
}
