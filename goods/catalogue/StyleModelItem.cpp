#include "goods/catalogue/StyleModelItem.h"

void StyleModelItem::setValueForKey(const sys::Value& value, std::string_view key) {
    using sys::KeyValueCoding;
    static const KeyValueCoding::Table<StyleModelItem> table{
        {"id", KeyValueCoding::property(&StyleModelItem::id_)},
        {"name", KeyValueCoding::property(&StyleModelItem::name_)},
        {"photo", KeyValueCoding::property(&StyleModelItem::photo_)},
        {"serialNum", KeyValueCoding::property(&StyleModelItem::serialNum_)},
        {"isSelected", KeyValueCoding::property(&StyleModelItem::isSelected_)},
    };
    if (!table.setValue(*this, key, value)) SelModelItem::setValueForKey(value, key);
}
