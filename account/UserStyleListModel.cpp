/*
 * Turns a reply into numbered style entries and marks those the signed-in user already has. The
 * user's ids come from UserCenter at the time of parsing, so a later change of "kid" does not
 * reach entries already made.
 */
#include "account/UserStyleListModel.h"

#include <algorithm>
#include <string_view>

#include "account/UserCenter.h"
#include "goods/catalogue/StyleModelItem.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(UserStyleListModel, TNListModel);

namespace {

// Whether `id` is one of the comma-separated ids of `kid`.
bool listed(std::string_view kid, std::string_view id) {
    // Whole pieces are compared, so "3" does not match "13". For "3,4" and id "4", the first pass
    // compares "3" and cuts "3,", and the second compares "4".
    while (true) {
        const auto comma = kid.find(',');
        if (kid.substr(0, comma) == id) return true;
        if (comma == std::string_view::npos) return false;
        kid.remove_prefix(comma + 1);
    }
}

}  // namespace

bool UserStyleListModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    if (type == 0) modelItemArray().clear();
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    const std::string kid = UserCenter::hasLogin() && user ? user->kid() : std::string();
    const TNDataWrapper list = reply.getDataWrapperForKey("data");
    // Only an array of objects counts; anything else gives no entries.
    if (!list.data().isArray()) return true;
    for (std::size_t i = 0; i < list.count(); ++i) {
        const sys::Value element = list.getObjectForIndex(static_cast<std::int64_t>(i));
        auto item = std::make_shared<StyleModelItem>();
        if (const auto object = element.asDictionary()) item->initWithDictionary(*object);
        item->setSerialNum(static_cast<std::int64_t>(i) + 1);
        // An empty kid must be skipped here: listed("", "") is true, which would mark an item
        // without an id.
        if (!kid.empty() && listed(kid, item->id())) item->setIsSelected(true);
        modelItemArray().push_back(item);
    }
    return true;
}
