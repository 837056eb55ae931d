/*
 * Turns the service's user object into a UserInfo and a UserInfo into the dictionary kept for the
 * signed-in user. parseData and toDictioanry walk the same kTextKeys table, so a new text property
 * needs just one entry there; numbers, flags and the occupation are handled by hand in both.
 * Copies take another path, through makeCopy and copyInto, and carry only a few fields.
 */
#include "account/UserInfo.h"

#include <stdexcept>
#include <typeinfo>

#include "ui/NSMutableDictionary_Shortcuts.h"

namespace {

// The service sends its flags as "1" and "0"; only "1" (or the number 1) counts.
bool isOne(const TNDataWrapper& data, std::string_view key) {
    return data.getStringForKey(key) == "1";
}

// A text without a value leaves its key out, while an empty text is still written as "".
void setText(sys::Dictionary& dictionary, std::string key, const UserInfo::Text& value) {
    if (value) dictionary.set(std::move(key), *value);
}

}  // namespace

const std::string& UserInfo::text(const Text& value) {
    // The getters return references, so the empty text has to outlive the call.
    static const std::string empty;
    return value ? *value : empty;
}

// Occupation is left out: its key depends on the gender.
const UserInfo::TextKey UserInfo::kTextKeys[] = {
    {"uid", &UserInfo::userID_, true},
    {"nickname", &UserInfo::nickName_, true},
    {"token", &UserInfo::accessToken_, true},
    {"im_password", &UserInfo::imPassword_, true},
    {"avatar", &UserInfo::avatarUrl_, true},
    {"province", &UserInfo::province_, true},
    {"city", &UserInfo::city_, true},
    {"photo", &UserInfo::profileImage_, true},
    {"info", &UserInfo::signature_, true},
    {"intro", &UserInfo::intro_, true},
    {"jid", &UserInfo::jid_, true},
    {"kid", &UserInfo::kid_, true},
    {"kindname", &UserInfo::kidName_, true},
    {"nsjob", &UserInfo::nsjob_, true},
    {"starname", &UserInfo::constellation_, true},
    {"star", &UserInfo::constellationID_, true},
    {"hobbies", &UserInfo::hobbies_, true},
    {"voice", &UserInfo::voiceUrl_, true},
    {"percentage", &UserInfo::percent_, false},
    {"height", &UserInfo::height_, true},
    {"weight", &UserInfo::weight_, true},
    {"age", &UserInfo::age_, true},
    {"share_url", &UserInfo::share_url_, false},
    {"share_title", &UserInfo::share_title_, false},
    {"share_msg", &UserInfo::share_msg_, false},
    {"share_img", &UserInfo::share_img_, false},
    {"type_img", &UserInfo::levelImage_, false},
    {"weather", &UserInfo::weather_, false},
};

void UserInfo::parseData(const TNDataWrapper& data) {
    for (const TextKey& entry : kTextKeys) this->*entry.property = data.getStringForKey(entry.key);
    gender_ = data.getIntegerForKey("sex");
    // A missing "sex" also reads as 0, so the key's presence is checked too: no key gives gender 0
    // but not chosen, and "2" is not chosen either.
    genderChosen_ = !data.getObjectForKey("sex").isNothing() && (gender_ == 0 || gender_ == 1);
    // Needs gender_ from the lines above, so "sex" has to be read first.
    occupation_ = data.getStringForKey(gender_ == 1 ? "jobname" : "nsjob");
    isFirst_ = data.getBoolForKey("isFirst");
    buyer_num_ = data.getIntegerForKey("buyer_num");
    goddess_num_ = data.getIntegerForKey("goddess_num");
    voiceTime_ = data.getIntegerForKey("timespan");
    tags_ = data.getObjectForKey("tags");
    isVIP_ = isOne(data, "vip");
    show_switch_ = isOne(data, "edit_switch");
    const std::int64_t level = data.getIntegerForKey("level_type");
    // Out of range levels become 0: 3 stays 3, 6 gives 0.
    level_ = level >= 1 && level <= 5 ? level : 0;
    permission_ = data.getIntegerForKey("permission") == 1 ? 1 : 0;
}

sys::Dictionary UserInfo::toDictioanry() const {
    sys::Dictionary stored;
    for (const TextKey& entry : kTextKeys) {
        if (entry.stored) setText(stored, entry.key, this->*entry.property);
    }
    // Only a man's occupation needs its own key; for others parseData took it from "nsjob", which
    // the table already stores.
    if (gender_ == 1) setText(stored, "jobname", occupation_);
    stored.set("timespan", std::to_string(voiceTime_));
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
    std::shared_ptr<UserInfo> copy = makeCopy();
    const UserInfo* made = copy.get();
    // typeid of the dereferenced pointer gives the object's real class, so a subclass that
    // inherits makeCopy() is caught here. The null test must come first.
    if (!made || typeid(*made) != typeid(*this)) {
        throw std::logic_error("UserInfo::copy: " + className() + " does not make its own copy");
    }
    return copy;
}

std::shared_ptr<UserInfo> UserInfo::makeCopy() const {
    auto copy = std::make_shared<UserInfo>();
    copyInto(*copy);
    return copy;
}

// The token and the IM password are among the fields left behind, so a copy does not carry the
// user's credentials.
void UserInfo::copyInto(UserInfo& copy) const {
    copy.profileImage_ = profileImage_;
    copy.userID_ = userID_;
    copy.nickName_ = nickName_;
}
