/*
 * Fills a second-level category through a key table built on first use and passes keys it does not
 * take to TNModelItem; isSel_ has no entry, so the table cannot set it.
 */
#include "goods/catalogue/GoodsCategory_second.h"

#include "platform/uikit/KeyValueCoding.h"

void GoodsCategory_second::setValueForKey(const sys::Value& value, std::string_view key) {
    using KVC = sys::KeyValueCoding;
    static const KVC::Table<GoodsCategory_second> table{
        {"tid", KVC::property(&GoodsCategory_second::tid_)},
        {"name", KVC::property(&GoodsCategory_second::name_)},
        {"photo", KVC::property(&GoodsCategory_second::photo_)},
        {"tag", KVC::property(&GoodsCategory_second::tag_)},
    };
    if (!table.setValue(*this, key, value)) TNModelItem::setValueForKey(value, key);
}
