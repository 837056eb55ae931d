/*
 * Reads the goods counts as strings from the same wrapper the base class has just parsed its user
 * fields from.
 */
#include "account/PeopleModelItem.h"

void PeopleModelItem::parseData(const TNDataWrapper& data) {
    UserInfo::parseData(data);
    favNumber_ = data.getStringForKey("goods_like_num");
    buyNumber_ = data.getStringForKey("goods_buy_num");
}

std::shared_ptr<UserInfo> PeopleModelItem::makeCopy() const {
    auto copy = std::make_shared<PeopleModelItem>();
    copyInto(*copy);
    return copy;
}
