#include "summon/GoddessSelectedModel.h"

void GoddessSelectedModel::parseData(const TNDataWrapper& data) {
    UserInfo::parseData(data);
    tcbid_ = data.getStringForKey("tcbid");
    isSelected_ = false;
}
