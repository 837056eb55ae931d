/*
 * Fills an omnibus from a server object, user fields included, and lets "fav" be set later by key.
 * Parsing replaces the user object as well, so a pointer taken from user() earlier keeps the old
 * data.
 */
#include "feeds/OmnibusModel.h"

#include "account/UserInfo.h"

namespace {

OmnibusModel::Tags stringsOf(const sys::Value& value) {
    if (!value.isArray()) return std::nullopt;
    std::vector<std::string> tags;
    for (std::size_t i = 0; i < value.count(); ++i) {
        const sys::Value& tag = value.at(static_cast<std::int64_t>(i));
        if (tag.isString()) tags.push_back(tag.asString());
    }
    return tags;
}

}  // namespace

void OmnibusModel::parseData(const TNDataWrapper& data) {
    user_ = std::make_shared<UserInfo>();
    user_->parseData(data);
    jid_ = data.getStringForKey("jid");
    // An empty "jid" counts as missing: {"jid": "", "id": "9"} gives "9".
    if (jid_.empty()) jid_ = data.getStringForKey("id");
    photo_ = data.getStringForKey("photo");
    msg_ = data.getStringForKey("msg");
    title_ = data.getStringForKey("title");
    shareUrl_ = data.getStringForKey("share_url");
    shareImg_ = data.getStringForKey("share_img");
    shareTitle_ = data.getStringForKey("share_title");
    shareMsg_ = data.getStringForKey("share_msg");
    tagsArray_ = stringsOf(data.getObjectForKey("tag"));
    isFav_ = data.getIntegerForKey("fav") == 1;
}

void OmnibusModel::setValueForUndefinedKey(const sys::Value& value, std::string_view key) {
    // Values that are neither number nor text leave the flag as it was.
    if (key != "fav") return;
    if (value.isNumber()) {
        isFav_ = value.asInt() == 1;
    } else if (value.isString()) {
        isFav_ = value.asString() == "1";
    }
}
