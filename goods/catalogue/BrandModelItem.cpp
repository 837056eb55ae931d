/*
 * Stores a brand's id, name or logo through one shared key table and hands each key the table does
 * not take to SelModelItem.
 */
#include "goods/catalogue/BrandModelItem.h"

void BrandModelItem::setValueForKey(const sys::Value& value, std::string_view key) {
    using sys::KeyValueCoding;
    static const KeyValueCoding::Table<BrandModelItem> table{
        {"id", KeyValueCoding::property(&BrandModelItem::id_)},
        {"name", KeyValueCoding::property(&BrandModelItem::name_)},
        {"logo", KeyValueCoding::property(&BrandModelItem::logo_)},
    };
    if (!table.setValue(*this, key, value)) SelModelItem::setValueForKey(value, key);
}
