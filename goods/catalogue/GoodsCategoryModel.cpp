/*
 * Turns the "data" array of a reply into first-level models and hands other keys to BaseModel.
 */
#include "goods/catalogue/GoodsCategoryModel.h"

#include "goods/catalogue/GoodsCategory_first.h"

void GoodsCategoryModel::setValueForKey(const sys::Value& value, std::string_view key) {
    if (key != "data") return BaseModel::setValueForKey(value, key);
    if (GlobalConfig::isKindOfNSArrayClassAndCountGreaterThanZero(value)) {
        categoryArray_ = converToModelArray<GoodsCategory_first>(value);
    }
}
