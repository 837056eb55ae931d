/*
 * Fills a first-level category key by key through a table built once; "sub_list" goes to
 * setSubList(), which builds and pads the children, and keys the table does not take go on to
 * TNModelItem.
 */
#include "goods/catalogue/GoodsCategory_first.h"

#include "platform/uikit/KeyValueCoding.h"
#include "ui/GlobalConfig.h"

void GoodsCategory_first::setValueForKey(const sys::Value& value, std::string_view key) {
    using KVC = sys::KeyValueCoding;
    static const KVC::Table<GoodsCategory_first> table{
        {"tid", KVC::property(&GoodsCategory_first::tid_)},
        {"name", KVC::property(&GoodsCategory_first::name_)},
        {"photo", KVC::property(&GoodsCategory_first::photo_)},
        {"photo_sec", KVC::property(&GoodsCategory_first::photo_sec_)},
        {"tag", KVC::property(&GoodsCategory_first::tag_)},
        {"sub_list", [](GoodsCategory_first& self, const sys::Value& v) { self.setSubList(v); }},
    };
    if (!table.setValue(*this, key, value)) TNModelItem::setValueForKey(value, key);
}

void GoodsCategory_first::setSubList(const sys::Value& value) {
    if (!GlobalConfig::isKindOfNSArrayClassAndCountGreaterThanZero(value)) return;
    categoryArray_ = converToModelArray<GoodsCategory_second>(value);
    // Three children get 13 blanks to make 16, while twenty stay twenty. The blanks are separate
    // objects, not one shared entry.
    while (categoryArray_.size() < kGridEntries) {
        categoryArray_.push_back(std::make_shared<GoodsCategory_second>());
    }
}
