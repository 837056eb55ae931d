/*
 * Reads a goddess's answer from one reply element and makes copies that start unticked, without an
 * answer id.
 */
#include "summon/GoddessSelectedModel.h"

void GoddessSelectedModel::parseData(const TNDataWrapper& data) {
    UserInfo::parseData(data);
    tcbid_ = data.getStringForKey("tcbid");
    isSelected_ = false;
}

std::shared_ptr<UserInfo> GoddessSelectedModel::makeCopy() const {
    auto copy = std::make_shared<GoddessSelectedModel>();
    copyInto(*copy);
    return copy;
}
