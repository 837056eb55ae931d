/*
 * Reads the goods record through the base class, then the recommendation fields from the same
 * wrapper, with the review text mapped to a constant. For copies, makeEmpty supplies the object
 * and fillCopy adds the user id.
 */
#include "goods/catalogue/TJGoodsItem.h"

#include <cctype>

#include "platform/foundation/TextNumbers.h"

namespace {

// "islike" as the service sends it: "2" not reviewed, "1" liked, "0" disliked. Anything else,
// a missing key included, is no review at all rather than a dislike.
std::int64_t reviewOf(const std::string& islike) {
    // Text that does not start with a digit is settled before the conversion, so it cannot turn
    // into 0 and count as a dislike; "+1" is therefore not reviewed.
    const auto digit = islike.find_first_not_of(" \t\n");
    if (digit == std::string::npos || !std::isdigit(static_cast<unsigned char>(islike[digit]))) {
        return TJGoodsItem::kNotReviewed;
    }
    // The service's numbers differ from the constants: "0" becomes kDisliked, which is 2, and "2"
    // becomes kNotReviewed, which is 0.
    switch (sys::TextNumbers::integerValue(islike)) {
        case 1:
            return TJGoodsItem::kLiked;
        case 0:
            return TJGoodsItem::kDisliked;
        default:
            return TJGoodsItem::kNotReviewed;
    }
}

}  // namespace

void TJGoodsItem::parseData(const TNDataWrapper& data) {
    GoodsItem::parseData(data);
    userID_ = data.getStringForKey("uid");
    nickname_ = data.getStringForKey("nickname");
    avatar_ = data.getStringForKey("avatar");
    size_ = data.getStringForKey("size");
    size_msg_ = data.getStringForKey("size_msg");
    source_ = data.getStringForKey("type");
    detailID_ = data.getStringForKey("detailid");
    type_ = reviewOf(data.getStringForKey("islike"));
    isFav_ = data.getStringForKey("fav") == "1";
}

std::shared_ptr<GoodsItem> TJGoodsItem::makeEmpty() const {
    return std::make_shared<TJGoodsItem>();
}

void TJGoodsItem::fillCopy(GoodsItem& copy) const {
    GoodsItem::fillCopy(copy);
    // The cast relies on the copy being a TJGoodsItem, as makeEmpty creates it.
    static_cast<TJGoodsItem&>(copy).userID_ = userID_;
}
