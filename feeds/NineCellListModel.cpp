/*
 * Reads each reply as a list page of NineCellModel records and reports it as parsed.
 */
#include "feeds/NineCellListModel.h"

#include "feeds/NineCellModel.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(NineCellListModel, TNListModel);

bool NineCellListModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    parseListPage<NineCellModel>(reply, type);
    return true;
}
