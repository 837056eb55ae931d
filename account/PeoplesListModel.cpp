/*
 * Leaves paging to the inherited parseListPage and only chooses PeopleModelItem as the row type.
 */
#include "account/PeoplesListModel.h"

#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(PeoplesListModel, TNListModel);

bool PeoplesListModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    parseListPage<PeopleModelItem>(reply, type);
    return true;
}
