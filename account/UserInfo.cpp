#include "account/UserInfo.h"

#include "ui/NSMutableDictionary_Shortcuts.h"

namespace {

// The service sends its flags as "1" and "0"; only "1" (or the number 1) counts.
bool isOne(const TNDataWrapper& data, std::string_view key) {
    return data.getStringForKey(key) == "1";
}

void setText(sys::Dictionary& dictionary, std::string key, const UserInfo::Text& value) {
    if (value) dictionary.set(std::move(key), *value);
}

}  // namespace

const std::string& UserInfo::text(const Text& value) {
    static const std::string empty;
    return value ? *value : empty;
}

void UserInfo::parseData(const TNDataWrapper& data) {
    userID_ = data.getStringForKey("uid");
    accessToken_ = data.getStringForKey("token");
    nickName_ = data.getStringForKey("nickname");
    avatarUrl_ = data.getStringForKey("avatar");
    profileImage_ = data.getStringForKey("photo");
    province_ = data.getStringForKey("province");
    city_ = data.getStringForKey("city");
    gender_ = data.getIntegerForKey("sex");
    intro_ = data.getStringForKey("intro");
    signature_ = data.getStringForKey("info");
    jid_ = data.getStringForKey("jid");
    kid_ = data.getStringForKey("kid");
    kidName_ = data.getStringForKey("kindname");
    isFirst_ = data.getBoolForKey("isFirst");
    occupation_ = data.getStringForKey(gender_ == 1 ? "jobname" : "nsjob");
    constellation_ = data.getStringForKey("starname");
    constellationID_ = data.getStringForKey("star");
    hobbies_ = data.getStringForKey("hobbies");
    buyer_num_ = data.getIntegerForKey("buyer_num");
    goddess_num_ = data.getIntegerForKey("goddess_num");
    voiceUrl_ = data.getStringForKey("voice");
    voiceTime_ = data.getIntegerForKey("timespan");
    nsjob_ = data.getStringForKey("nsjob");
    tags_ = data.getObjectForKey("tags");
    height_ = data.getStringForKey("height");
    weight_ = data.getStringForKey("weight");
    age_ = data.getStringForKey("age");
    percent_ = data.getStringForKey("percentage");
    share_url_ = data.getStringForKey("share_url");
    share_img_ = data.getStringForKey("share_img");
    share_title_ = data.getStringForKey("share_title");
    share_msg_ = data.getStringForKey("share_msg");
    weather_ = data.getStringForKey("weather");
    isVIP_ = isOne(data, "vip");
    show_switch_ = isOne(data, "edit_switch");
    const std::int64_t level = data.getIntegerForKey("level_type");
    level_ = level >= 1 && level <= 5 ? level : 0;
    levelImage_ = data.getStringForKey("type_img");
    permission_ = data.getIntegerForKey("permission") == 1 ? 1 : 0;
}

sys::Dictionary UserInfo::toDictioanry() const {
    sys::Dictionary stored;
    setText(stored, "uid", userID_);
    setText(stored, "nickname", nickName_);
    setText(stored, "token", accessToken_);
    setText(stored, "avatar", avatarUrl_);
    setText(stored, "province", province_);
    setText(stored, "city", city_);
    setText(stored, "photo", profileImage_);
    setText(stored, "info", signature_);
    setText(stored, "intro", intro_);
    setText(stored, "jid", jid_);
    if (gender_ == 1) setText(stored, "jobname", occupation_);
    setText(stored, "kid", kid_);
    setText(stored, "kindname", kidName_);
    setText(stored, "nsjob", nsjob_);
    setText(stored, "starname", constellation_);
    setText(stored, "star", constellationID_);
    setText(stored, "hobbies", hobbies_);
    setText(stored, "voice", voiceUrl_);
    stored.set("timespan", std::to_string(voiceTime_));
    setText(stored, "height", height_);
    setText(stored, "weight", weight_);
    setText(stored, "age", age_);
    setInteger(stored, "buyer_num", buyer_num_);
    setInteger(stored, "goddess_num", goddess_num_);
    setBool(stored, "isFirst", isFirst_);
    setInteger(stored, "sex", gender_);
    stored.set("permission", std::to_string(permission_));
    return stored;
}

sys::Dictionary UserInfo::extForMsg() const {
    sys::Dictionary ext;
    setText(ext, "avatar", avatarUrl_);
    setText(ext, "nickname", nickName_);
    setText(ext, "uid", userID_);
    return ext;
}

std::shared_ptr<UserInfo> UserInfo::copy() const {
    auto copy = std::make_shared<UserInfo>();
    copyInto(*copy);
    return copy;
}

void UserInfo::copyInto(UserInfo& copy) const {
    copy.profileImage_ = profileImage_;
    copy.userID_ = userID_;
    copy.nickName_ = nickName_;
}
