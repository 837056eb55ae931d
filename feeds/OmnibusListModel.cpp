/*
 * Parses each reply as a page of omnibus entries and returns true whatever it held.
 */
#include "feeds/OmnibusListModel.h"

#include "feeds/OmnibusModel.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(OmnibusListModel, TNListModel);

bool OmnibusListModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    parseListPage<OmnibusModel>(reply, type);
    return true;
}
