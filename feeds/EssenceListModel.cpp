/*
 * Parses feed pages through the shared timed-page parser, with EssenceModelItem as the entry type.
 */
#include "feeds/EssenceListModel.h"

#include "feeds/EssenceModelItem.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(EssenceListModel, TNListModel);

bool EssenceListModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    return parseTimedPage<EssenceModelItem>(reply, type);
}
