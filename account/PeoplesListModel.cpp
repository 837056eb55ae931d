#include "account/PeoplesListModel.h"

bool PeoplesListModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    parseListPage<PeopleModelItem>(reply, type);
    return true;
}
