#include "chat/GroupListModel.h"

#include "chat/GroupModel.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(GroupListModel, TNListModel);

bool GroupListModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    parseListPage<GroupModel>(reply, type);
    return true;
}
