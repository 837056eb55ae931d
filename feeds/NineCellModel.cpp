/*
 * Fills a post from one JSON object: texts first, then the publisher, the goods and the sharers as
 * records of their own. Parsing replaces the user and both lists as a whole instead of changing
 * the old ones in place.
 */
#include "feeds/NineCellModel.h"

#include "account/UserInfo.h"
#include "goods/catalogue/GoodsItem.h"
#include "ui/NSString_ImageAdjust.h"

namespace {

// One record per element, in order: an element that is not an object still holds its place.
template <class Item>
std::vector<std::shared_ptr<Item>> recordsOf(const TNDataWrapper& array) {
    std::vector<std::shared_ptr<Item>> records;
    for (std::size_t i = 0; i < array.count(); ++i) {
        auto record = std::make_shared<Item>();
        record->parseData(array.getDataWrapperForIndex(static_cast<std::int64_t>(i)));
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace

// A user exists from construction on, so user() can be read before any reply is parsed.
NineCellModel::NineCellModel() : user_(std::make_shared<UserInfo>()) {}

void NineCellModel::parseData(const TNDataWrapper& data) {
    content_ = data.getStringForKey("title");
    point_ = data.getStringForKey("point");
    totalPoint_ = data.getStringForKey("total_point");
    fid_ = data.getStringForKey("fid");
    num_ = data.getStringForKey("num");
    bagNum_ = data.getStringForKey("bag_num");
    shareContent_ = data.getStringForKey("share_msg");
    shareTitle_ = data.getStringForKey("share_title");
    shareUrl_ = data.getStringForKey("share_url");
    user_ = std::make_shared<UserInfo>();
    // The publisher's fields lie in the post's own object, not in a nested one.
    user_->parseData(data);
    goodsArray_ = recordsOf<GoodsItem>(data.getDataWrapperForKey("goods"));
    avatarsArray_ = recordsOf<UserInfo>(data.getDataWrapperForKey("user_avatars"));
    for (const auto& sharer : avatarsArray_) {
        sharer->setAvatarUrl(imageUrlAdjustWithType(sharer->avatarUrl(), 2));
    }
}
