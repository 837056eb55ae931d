#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "ui/TNModelItem.h"

// A user anywhere in the client: the signed-in user, a profile, a chat partner, a list row.
// A text property holds no value only in a record that was never parsed; its getter then reads
// "", while toDictioanry and extForMsg leave its key out.
class UserInfo : public TNModelItem {
public:
    using Text = std::optional<std::string>;

    UserInfo() = default;

    // Reads the service's user object. Every property with a JSON key is assigned (a missing
    // key gives "", 0, false or none); `family` is left as it is.
    void parseData(const TNDataWrapper& data) override;
    // The stored subset, as kept in the signed-in user's file: texts, integer and boolean
    // numbers only, so it is always a valid property list.
    sys::Dictionary toDictioanry() const;
    // {"avatar", "nickname", "uid"}: the sender or target part of a message extension.
    sys::Dictionary extForMsg() const;
    // A new record of the receiver's own class holding only the photo, the id and the
    // nickname (everything else as a new record: gender -1). Subclasses make their own class
    // in makeCopy(); one that forgets would hand out a plain UserInfo, so copy() refuses that
    // with std::logic_error instead of slicing.
    std::shared_ptr<UserInfo> copy() const;

    const std::string& userID() const { return text(userID_); }
    void setUserID(Text value) { userID_ = std::move(value); }
    const std::string& nickName() const { return text(nickName_); }
    void setNickName(Text value) { nickName_ = std::move(value); }
    // The login token of the signed-in user, sent as the request parameter "token".
    const std::string& accessToken() const { return text(accessToken_); }
    void setAccessToken(Text value) { accessToken_ = std::move(value); }
    // The password of the user's IM account as the service issued it at sign-in
    // ("im_password"); kept and never shown or logged, like the token. Empty when the service
    // issued none.
    const std::string& imPassword() const { return text(imPassword_); }
    void setImPassword(Text value) { imPassword_ = std::move(value); }
    const std::string& avatarUrl() const { return text(avatarUrl_); }
    void setAvatarUrl(Text value) { avatarUrl_ = std::move(value); }
    const std::string& province() const { return text(province_); }
    void setProvince(Text value) { province_ = std::move(value); }
    const std::string& city() const { return text(city_); }
    void setCity(Text value) { city_ = std::move(value); }
    // The profile photo's URL.
    const std::string& profileImage() const { return text(profileImage_); }
    void setProfileImage(Text value) { profileImage_ = std::move(value); }
    // The signature line (JSON "info").
    const std::string& signature() const { return text(signature_); }
    void setSignature(Text value) { signature_ = std::move(value); }
    const std::string& intro() const { return text(intro_); }
    void setIntro(Text value) { intro_ = std::move(value); }
    const std::string& jid() const { return text(jid_); }
    void setJid(Text value) { jid_ = std::move(value); }
    // The job shown on profiles: a man's "jobname", anyone else's "nsjob".
    const std::string& occupation() const { return text(occupation_); }
    void setOccupation(Text value) { occupation_ = std::move(value); }
    // Ids and names of the chosen styles.
    const std::string& kid() const { return text(kid_); }
    void setKid(Text value) { kid_ = std::move(value); }
    const std::string& kidName() const { return text(kidName_); }
    void setKidName(Text value) { kidName_ = std::move(value); }
    // A goddess's job text.
    const std::string& nsjob() const { return text(nsjob_); }
    void setNsjob(Text value) { nsjob_ = std::move(value); }
    // Star-sign name and id.
    const std::string& constellation() const { return text(constellation_); }
    void setConstellation(Text value) { constellation_ = std::move(value); }
    const std::string& constellationID() const { return text(constellationID_); }
    void setConstellationID(Text value) { constellationID_ = std::move(value); }
    const std::string& hobbies() const { return text(hobbies_); }
    void setHobbies(Text value) { hobbies_ = std::move(value); }
    // A goddess's voice introduction and its length in seconds.
    const std::string& voiceUrl() const { return text(voiceUrl_); }
    void setVoiceUrl(Text value) { voiceUrl_ = std::move(value); }
    std::int64_t voiceTime() const { return voiceTime_; }
    void setVoiceTime(std::int64_t value) { voiceTime_ = value; }
    // Profile completeness, as the service words it.
    const std::string& percent() const { return text(percent_); }
    void setPercent(Text value) { percent_ = std::move(value); }
    const std::string& height() const { return text(height_); }
    void setHeight(Text value) { height_ = std::move(value); }
    const std::string& weight() const { return text(weight_); }
    void setWeight(Text value) { weight_ = std::move(value); }
    const std::string& age() const { return text(age_); }
    void setAge(Text value) { age_ = std::move(value); }
    // The share payload of the user's profile page.
    const std::string& share_url() const { return text(share_url_); }
    void setShare_url(Text value) { share_url_ = std::move(value); }
    const std::string& share_title() const { return text(share_title_); }
    void setShare_title(Text value) { share_title_ = std::move(value); }
    const std::string& share_msg() const { return text(share_msg_); }
    void setShare_msg(Text value) { share_msg_ = std::move(value); }
    const std::string& share_img() const { return text(share_img_); }
    void setShare_img(Text value) { share_img_ = std::move(value); }
    // The level badge's image URL.
    const std::string& levelImage() const { return text(levelImage_); }
    void setLevelImage(Text value) { levelImage_ = std::move(value); }
    const std::string& weather() const { return text(weather_); }
    void setWeather(Text value) { weather_ = std::move(value); }
    // The people around this user (a goddess's fans, a man's goddesses); never parsed here.
    const std::vector<std::shared_ptr<UserInfo>>& family() const { return family_; }
    void setFamily(std::vector<std::shared_ptr<UserInfo>> value) { family_ = std::move(value); }
    // The JSON value under "tags" as sent (tag texts when the service behaves).
    const sys::Value& tags() const { return tags_; }
    void setTags(sys::Value value) { tags_ = std::move(value); }
    std::int64_t buyer_num() const { return buyer_num_; }
    void setBuyer_num(std::int64_t value) { buyer_num_ = value; }
    std::int64_t goddess_num() const { return goddess_num_; }
    void setGoddess_num(std::int64_t value) { goddess_num_ = value; }
    // Onboarding is not finished.
    bool isFirst() const { return isFirst_; }
    void setIsFirst(bool value) { isFirst_ = value; }
    bool isVIP() const { return isVIP_; }
    void setIsVIP(bool value) { isVIP_ = value; }
    // A goddess's onboarding includes the profile completion.
    bool show_switch() const { return show_switch_; }
    void setShow_switch(bool value) { show_switch_ = value; }
    // 1 man, 0 goddess; -1 in a record that was never parsed.
    std::int64_t gender() const { return gender_; }
    void setGender(std::int64_t value) { gender_ = value; }
    // Whether the parsed record carried a gender of its own (0 or 1): a new user's has none
    // until the first onboarding step sends one, and reads as gender 0 meanwhile.
    bool hasChosenGender() const { return genderChosen_; }
    // 1 to 5, or 0.
    std::int64_t level() const { return level_; }
    void setLevel(std::int64_t value) { level_ = value; }
    // 1 grants the editor's menu of goods lists, else 0.
    std::int64_t permission() const { return permission_; }
    void setPermission(std::int64_t value) { permission_ = value; }

protected:
    // The copy: a new record of the receiver's class, filled with copyInto().
    virtual std::shared_ptr<UserInfo> makeCopy() const;
    // Copies what copy() keeps into `copy`, a new record of the receiver's class.
    void copyInto(UserInfo& copy) const;

private:
    // A text property read from the service's key; `stored` ones go into toDictioanry under
    // the same key.
    struct TextKey {
        const char* key;
        Text UserInfo::*property;
        bool stored;
    };
    static const TextKey kTextKeys[];

    static const std::string& text(const Text& value);

    Text userID_;
    Text nickName_;
    Text accessToken_;
    Text imPassword_;
    Text avatarUrl_;
    Text province_;
    Text city_;
    Text profileImage_;
    Text signature_;
    Text intro_;
    Text jid_;
    Text occupation_;
    Text kid_;
    Text kidName_;
    Text nsjob_;
    Text constellation_;
    Text constellationID_;
    Text hobbies_;
    Text voiceUrl_;
    std::int64_t voiceTime_ = 0;
    Text percent_;
    Text height_;
    Text weight_;
    Text age_;
    Text share_url_;
    Text share_title_;
    Text share_msg_;
    Text share_img_;
    Text levelImage_;
    Text weather_;
    std::vector<std::shared_ptr<UserInfo>> family_;
    sys::Value tags_;
    std::int64_t buyer_num_ = 0;
    std::int64_t goddess_num_ = 0;
    bool isFirst_ = false;
    bool isVIP_ = false;
    bool show_switch_ = false;
    std::int64_t gender_ = -1;
    bool genderChosen_ = false;
    std::int64_t level_ = 0;
    std::int64_t permission_ = 0;
};
