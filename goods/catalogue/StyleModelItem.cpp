/*
 * Offers each key to its own table first and hands those the table does not take to
 * CommonModelItem.
 */
#include "goods/catalogue/StyleModelItem.h"

void StyleModelItem::setValueForKey(const sys::Value& value, std::string_view key) {
    using sys::KeyValueCoding;
    static const KeyValueCoding::Table<StyleModelItem> table{
        {"isSelected", KeyValueCoding::property(&StyleModelItem::isSelected_)},
    };
    if (!table.setValue(*this, key, value)) CommonModelItem::setValueForKey(value, key);
}
