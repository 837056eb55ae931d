#pragma once

#include <cstdint>
#include <string>

#include "goods/catalogue/GoodsItem.h"

// A goods recommended to a man: the goods record plus who recommended it, the size advice,
// where it was recommended and his review of it.
class TJGoodsItem : public GoodsItem {
public:
    // The man's review ("islike"): not yet reviewed, liked, disliked.
    static constexpr std::int64_t kNotReviewed = 0;
    static constexpr std::int64_t kLiked = 1;
    static constexpr std::int64_t kDisliked = 2;

    // The goods object first, then "uid", "nickname", "avatar", "size", "size_msg", "type",
    // "detailid", "islike" and "fav".
    void parseData(const TNDataWrapper& data) override;

    // The user the goods belongs to: the recommending goddess, or the user a purchase is
    // credited to ("uid").
    const std::string& userID() const { return text(userID_); }
    void setUserID(Text id) { userID_ = std::move(id); }
    const std::string& nickname() const { return text(nickname_); }
    void setNickname(Text name) { nickname_ = std::move(name); }
    const std::string& avatar() const { return text(avatar_); }
    void setAvatar(Text avatar) { avatar_ = std::move(avatar); }
    const std::string& size() const { return text(size_); }
    void setSize(Text size) { size_ = std::move(size); }
    const std::string& size_msg() const { return text(size_msg_); }
    void setSize_msg(Text msg) { size_msg_ = std::move(msg); }
    // Where the goods was recommended ("type": "1" scene, "2" chat pick, ...).
    const std::string& source() const { return text(source_); }
    void setSource(Text source) { source_ = std::move(source); }
    // The id of that place ("detailid").
    const std::string& detailID() const { return text(detailID_); }
    void setDetailID(Text id) { detailID_ = std::move(id); }
    // kNotReviewed, kLiked or kDisliked.
    std::int64_t type() const { return type_; }
    void setType(std::int64_t type) { type_ = type; }
    bool isFav() const { return isFav_; }
    void setIsFav(bool fav) { isFav_ = fav; }
    // The 1-based place in the reply that carried it, as text.
    const std::string& tag() const { return text(tag_); }
    void setTag(Text tag) { tag_ = std::move(tag); }

protected:
    std::shared_ptr<GoodsItem> makeEmpty() const override;
    // The goods' copy plus the user id.
    void fillCopy(GoodsItem& copy) const override;

private:
    Text userID_;
    Text nickname_;
    Text avatar_;
    Text size_;
    Text size_msg_;
    Text source_;
    Text detailID_;
    std::int64_t type_ = kNotReviewed;
    bool isFav_ = false;
    Text tag_;
};
