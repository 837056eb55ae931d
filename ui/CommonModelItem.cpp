/*
 * Fills an item from a reply or one key at a time, and compares items by id, then by name.
 */
#include "ui/CommonModelItem.h"

// serialNum_ and content_ keep their values here; they change through their setters or
// setValueForKey.
void CommonModelItem::parseData(const TNDataWrapper& data) {
    id_ = data.getStringForKey("id");
    name_ = data.getStringForKey("name");
    photo_ = data.getStringForKey("photo");
}

void CommonModelItem::setValueForKey(const sys::Value& value, std::string_view key) {
    using sys::KeyValueCoding;
    static const KeyValueCoding::Table<CommonModelItem> table{
        {"id", KeyValueCoding::property(&CommonModelItem::id_)},
        {"name", KeyValueCoding::property(&CommonModelItem::name_)},
        {"photo", KeyValueCoding::property(&CommonModelItem::photo_)},
        {"serialNum", KeyValueCoding::property(&CommonModelItem::serialNum_)},
        {"content", KeyValueCoding::property(&CommonModelItem::content_)},
    };
    if (!table.setValue(*this, key, value)) SelModelItem::setValueForKey(value, key);
}

bool CommonModelItem::isEqual(const sys::Object& other) const {
    const auto* item = dynamic_cast<const CommonModelItem*>(&other);
    if (!item) return false;
    // Different ids do not end the comparison: ids "1" and "2" both named "a" are still equal
    // through the name below.
    if (!id_.empty() && id_ == item->id_) return true;
    return !name_.empty() && name_ == item->name_;
}
