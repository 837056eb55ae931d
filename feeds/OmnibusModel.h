#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/TNModelItem.h"

class UserInfo;

// An omnibus collection: goods chosen by a goddess, published with a picture, a title, a text,
// tag words and share texts. Her user fields travel flat in the same object.
class OmnibusModel : public TNModelItem {
public:
    using Tags = std::optional<std::vector<std::string>>;

    void parseData(const TNDataWrapper& data) override;
    // Key-value filling: "fav" sets isFav (a number equal to 1 or the text "1"); other keys
    // without a property are ignored.
    void setValueForUndefinedKey(const sys::Value& value, std::string_view key) override;

    const std::shared_ptr<UserInfo>& user() const { return user_; }
    void setUser(std::shared_ptr<UserInfo> user) { user_ = std::move(user); }
    const std::string& jid() const { return jid_; }
    void setJid(std::string jid) { jid_ = std::move(jid); }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& msg() const { return msg_; }
    void setMsg(std::string msg) { msg_ = std::move(msg); }
    const std::string& photo() const { return photo_; }
    void setPhoto(std::string photo) { photo_ = std::move(photo); }
    bool isFav() const { return isFav_; }
    void setIsFav(bool fav) { isFav_ = fav; }
    // None when the object had no "tag" array; only its string elements are kept.
    const Tags& tagsArray() const { return tagsArray_; }
    void setTagsArray(Tags tags) { tagsArray_ = std::move(tags); }
    const std::string& share_url() const { return shareUrl_; }
    void setShare_url(std::string url) { shareUrl_ = std::move(url); }
    const std::string& share_title() const { return shareTitle_; }
    void setShare_title(std::string title) { shareTitle_ = std::move(title); }
    const std::string& share_msg() const { return shareMsg_; }
    void setShare_msg(std::string msg) { shareMsg_ = std::move(msg); }
    const std::string& share_img() const { return shareImg_; }
    void setShare_img(std::string img) { shareImg_ = std::move(img); }

private:
    std::shared_ptr<UserInfo> user_;
    std::string jid_;
    std::string title_;
    std::string msg_;
    std::string photo_;
    bool isFav_ = false;
    Tags tagsArray_;
    std::string shareUrl_;
    std::string shareTitle_;
    std::string shareMsg_;
    std::string shareImg_;
};
