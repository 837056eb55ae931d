/*
 * Fills a goods record from a service reply and turns it into smaller forms: a partial copy, a
 * dictionary and a comma-separated id list. Text fields are optional, so a field that was never
 * set can be told from an empty one. Two records count as the same goods when their gid matches.
 */
#include "goods/catalogue/GoodsItem.h"

#include "account/UserInfo.h"
#include "platform/foundation/TextNumbers.h"

void GoodsItem::parseData(const TNDataWrapper& data) {
    gid_ = data.getStringForKey("gid");
    // Some replies name the id differently: one with only "id":"7" still gives a gid of 7.
    if (gid_->empty()) gid_ = data.getStringForKey("id");
    photo_ = data.getStringForKey("photo");
    title_ = data.getStringForKey("title");
    price_ = data.getStringForKey("price");
    point_ = data.getStringForKey("point");
    img_ = data.getStringForKey("img");
    link_ = data.getStringForKey("link");
    info_link_ = data.getStringForKey("info_link");
    ad_link_ = data.getStringForKey("ad_link");
    open_iid_ = data.getStringForKey("open_iid");
    bname_ = data.getStringForKey("bname");
    tname_ = data.getStringForKey("tname");
    share_url_ = data.getStringForKey("share_url");
    share_title_ = data.getStringForKey("share_title");
    share_img_ = data.getStringForKey("share_img");
    share_msg_ = data.getStringForKey("share_msg");
    favCount_ = data.getStringForKey("count");
    originalPrice_ = data.getStringForKey("bc_reserve_price");

    const std::int64_t status = sys::TextNumbers::integerValue(data.getStringForKey("status"));
    // Any other status leaves soldType_ as it was, so an unknown code never gets in.
    if (status == kOffShelf || status == kOnSale) soldType_ = status;
    if (data.getStringForKey("is_square") == "1") isSquare_ = true;
    if (data.getStringForKey("style") == "1") showStyle_ = 1;

    // Without this, parsing again would append to the people already listed.
    favUserArray_.clear();
    const TNDataWrapper people = data.getDataWrapperForKey("love_person");
    for (std::size_t i = 0; i < people.count(); ++i) {
        auto user = std::make_shared<UserInfo>();
        user->parseData(people.getDataWrapperForIndex(static_cast<std::int64_t>(i)));
        favUserArray_.push_back(std::move(user));
    }
}

std::shared_ptr<GoodsItem> GoodsItem::copy() const {
    auto copy = makeEmpty();
    fillCopy(*copy);
    return copy;
}

std::shared_ptr<GoodsItem> GoodsItem::makeEmpty() const {
    return std::make_shared<GoodsItem>();
}

// Copies the same seven fields that converToDictionary writes; the rest, such as the sale status
// and the people list, keep the new object's defaults.
void GoodsItem::fillCopy(GoodsItem& copy) const {
    copy.gid_ = gid_;
    copy.photo_ = photo_;
    copy.price_ = price_;
    copy.link_ = link_;
    copy.title_ = title_;
    copy.open_iid_ = open_iid_;
    copy.img_ = img_;
}

// Goods without a gid equal nothing, not even themselves, so two unidentified records are never
// taken for one.
bool GoodsItem::isEqual(const sys::Object& other) const {
    const auto* goods = dynamic_cast<const GoodsItem*>(&other);
    return goods && !gid().empty() && goods->gid() == gid();
}

sys::Dictionary GoodsItem::converToDictionary() const {
    sys::Dictionary dictionary;
    const std::pair<const char*, const Text*> fields[] = {
        {"gid", &gid_},   {"photo", &photo_},       {"price", &price_}, {"title", &title_},
        {"link", &link_}, {"open_iid", &open_iid_}, {"img", &img_},
    };
    for (const auto& [key, value] : fields) {
        // Unset fields are left out, while a field set to "" is still written.
        if (*value) dictionary.set(key, **value);
    }
    return dictionary;
}

std::string GoodsItem::gidListOfGoodsArray(const std::vector<std::shared_ptr<GoodsItem>>& goods) {
    std::string list;
    // A flag is used because the list can still be empty after an item with no gid: gids "" and
    // "5" give ",5". Null entries are skipped without a comma.
    bool first = true;
    for (const auto& item : goods) {
        if (!item) continue;
        if (!first) list += ",";
        list += item->gid();
        first = false;
    }
    return list;
}

const std::string& GoodsItem::text(const Text& value) {
    // Static, so the returned reference stays valid after the call.
    static const std::string empty;
    return value ? *value : empty;
}
