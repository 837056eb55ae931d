/*
 * Fills the scene feed's model by passing each reply to the shared timed-page parser, with
 * SceneListModelItem as the row type.
 */
#include "feeds/SceneListModel.h"

#include "feeds/SceneListModelItem.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(SceneListModel, TNListModel);

bool SceneListModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    return parseTimedPage<SceneListModelItem>(reply, type);
}
