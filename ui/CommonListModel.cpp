/*
 * Parses each reply as one page of CommonModelItem and always reports success.
 */
#include "ui/CommonListModel.h"

#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(CommonListModel, TNListModel);

bool CommonListModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    parseListPage<CommonModelItem>(reply, type);
    return true;
}
