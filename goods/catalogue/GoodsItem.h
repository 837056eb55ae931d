#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "ui/TNModelItem.h"

class UserInfo;

// The one goods record of the client: every list, grid, cart and detail screen holds goods as
// GoodsItem objects read from one goods object of the service. Its gid is its identity.
// Texts read from the service are always set (a missing key reads as ""); a record made by
// hand, or a cart copy, leaves the texts it does not carry unset, which some views tell apart
// from an empty text.
class GoodsItem : public TNModelItem {
public:
    using Text = std::optional<std::string>;

    // The goods' state "status": 1 off the shelf, 0 on sale.
    static constexpr std::int64_t kOnSale = 0;
    static constexpr std::int64_t kOffShelf = 1;

    // Fills the record from one goods object (callers parse into a new record).
    void parseData(const TNDataWrapper& data) override;

    // A new record of the same class carrying only gid, photo, price, link, title, open_iid
    // and img (subclasses add what their copies keep); everything else at its default.
    std::shared_ptr<GoodsItem> copy() const;

    // The same goods: `other` is a goods record with the same gid. A record without a gid
    // (unset or empty) names no goods and equals nothing, not even itself.
    bool isEqual(const sys::Object& other) const;

    // "gid", "photo", "price", "title", "link", "open_iid", "img" of the fields that are set.
    sys::Dictionary converToDictionary() const;

    // The gids of the goods joined with "," ("" for none); duplicates stay.
    static std::string gidListOfGoodsArray(const std::vector<std::shared_ptr<GoodsItem>>& goods);

    const std::string& gid() const { return text(gid_); }
    void setGid(Text gid) { gid_ = std::move(gid); }
    const std::string& photo() const { return text(photo_); }
    void setPhoto(Text photo) { photo_ = std::move(photo); }
    const std::string& title() const { return text(title_); }
    void setTitle(Text title) { title_ = std::move(title); }
    const std::string& price() const { return text(price_); }
    const Text& priceText() const { return price_; }
    void setPrice(Text price) { price_ = std::move(price); }
    // The price before reduction ("bc_reserve_price").
    const std::string& originalPrice() const { return text(originalPrice_); }
    void setOriginalPrice(Text price) { originalPrice_ = std::move(price); }
    const std::string& point() const { return text(point_); }
    const Text& pointText() const { return point_; }
    void setPoint(Text point) { point_ = std::move(point); }
    const std::string& img() const { return text(img_); }
    void setImg(Text img) { img_ = std::move(img); }
    const std::string& link() const { return text(link_); }
    void setLink(Text link) { link_ = std::move(link); }
    const std::string& info_link() const { return text(info_link_); }
    void setInfo_link(Text link) { info_link_ = std::move(link); }
    // The goods' purchase web page, for goods the mall's kit cannot show by open id.
    const std::string& ad_link() const { return text(ad_link_); }
    void setAd_link(Text link) { ad_link_ = std::move(link); }
    const std::string& open_iid() const { return text(open_iid_); }
    void setOpen_iid(Text id) { open_iid_ = std::move(id); }
    const std::string& bname() const { return text(bname_); }
    void setBname(Text name) { bname_ = std::move(name); }
    const std::string& tname() const { return text(tname_); }
    void setTname(Text name) { tname_ = std::move(name); }
    const std::string& share_url() const { return text(share_url_); }
    void setShare_url(Text url) { share_url_ = std::move(url); }
    const std::string& share_title() const { return text(share_title_); }
    void setShare_title(Text title) { share_title_ = std::move(title); }
    const std::string& share_img() const { return text(share_img_); }
    void setShare_img(Text img) { share_img_ = std::move(img); }
    const std::string& share_msg() const { return text(share_msg_); }
    void setShare_msg(Text msg) { share_msg_ = std::move(msg); }
    // How many users liked or collected the goods ("count").
    const std::string& favCount() const { return text(favCount_); }
    void setFavCount(Text count) { favCount_ = std::move(count); }
    // The users who liked it ("love_person"), in reply order; empty when the reply has none.
    const std::vector<std::shared_ptr<UserInfo>>& favUserArray() const { return favUserArray_; }
    void setFavUserArray(std::vector<std::shared_ptr<UserInfo>> users) {
        favUserArray_ = std::move(users);
    }
    std::int64_t soldType() const { return soldType_; }
    void setSoldType(std::int64_t type) { soldType_ = type; }
    // The picture shows whole, scaled to fit, instead of filling its frame.
    bool isSquare() const { return isSquare_; }
    void setIsSquare(bool square) { isSquare_ = square; }
    // 1: the goods list gives the goods a lower cell.
    std::int64_t showStyle() const { return showStyle_; }
    void setShowStyle(std::int64_t style) { showStyle_ = style; }
    // The selection mark of the picking screens and of cart copies.
    bool isSel() const { return isSel_; }
    void setIsSel(bool selected) { isSel_ = selected; }

protected:
    static const std::string& text(const Text& value);
    // A new, empty record of the dynamic class.
    virtual std::shared_ptr<GoodsItem> makeEmpty() const;
    // Copies what a copy keeps into `copy`, which makeEmpty() made; subclasses add theirs.
    virtual void fillCopy(GoodsItem& copy) const;

private:
    Text gid_;
    Text photo_;
    Text title_;
    Text price_;
    Text originalPrice_;
    Text point_;
    Text img_;
    Text link_;
    Text info_link_;
    Text ad_link_;
    Text open_iid_;
    Text bname_;
    Text tname_;
    Text share_url_;
    Text share_title_;
    Text share_img_;
    Text share_msg_;
    Text favCount_;
    std::vector<std::shared_ptr<UserInfo>> favUserArray_;
    std::int64_t soldType_ = kOnSale;
    bool isSquare_ = false;
    std::int64_t showStyle_ = 0;
    bool isSel_ = false;
};
