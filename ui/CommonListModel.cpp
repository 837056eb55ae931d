#include "ui/CommonListModel.h"

bool CommonListModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    parseListPage<CommonModelItem>(reply, type);
    return true;
}
