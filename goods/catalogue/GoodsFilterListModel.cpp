/*
 * Turns a category's reply into filter options and a chosen filter into request parameters. Reply
 * keys arrive one by one in setValueForKey, which fills the lists and the man's measurements.
 * setupSelectorData then derives the switch row from those measurements, so it has to run after
 * the reply is read and the height selector is turned on. filterForm reads the chosen state
 * without changing it, and deepCopy detaches a filter from the items a panel keeps editing.
 */
#include "goods/catalogue/GoodsFilterListModel.h"

#include "goods/catalogue/BrandModelItem.h"
#include "goods/catalogue/SelectorModelItem.h"
#include "goods/catalogue/StyleModelItem.h"
#include "shell/TNDataWrapper.h"
#include "ui/NSString_Extra.h"

namespace {

// Puts commas only between parts: "a" and "b" give "a,b", one part stays as it is, and an empty
// list gives an empty string.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += ",";
        text += parts[i];
    }
    return text;
}

template <class Item>
std::vector<std::shared_ptr<Item>> copies(const std::vector<std::shared_ptr<Item>>& items) {
    std::vector<std::shared_ptr<Item>> list;
    // A null entry stays null, so the copy has the same length and order.
    for (const auto& item : items) list.push_back(item ? std::make_shared<Item>(*item) : nullptr);
    return list;
}

}  // namespace

std::shared_ptr<GoodsFilterListModel> GoodsFilterListModel::options(const sys::Dictionary& data) {
    auto model = modelWithDictionary<GoodsFilterListModel>(data);
    // A reply never presets switch rows.
    model->selectorsArray_.clear();
    return model;
}

void GoodsFilterListModel::setValueForKey(const sys::Value& value, std::string_view key) {
    if (key == "brand_list") {
        brandList_ = converToModelArray<BrandModelItem>(GlobalConfig::convertToArray(value));
    } else if (key == "kind_list") {
        styleList_ = converToModelArray<StyleModelItem>(GlobalConfig::convertToArray(value));
    } else if (key == "attr_list") {
        const auto list = GlobalConfig::convertToArray(value);
        attributeList_.assign(list->begin(), list->end());
    } else if (key == "boy_info") {
        // Numbers read as their decimal text, as every other reply value does.
        const TNDataWrapper info = TNDataWrapper::dataWrapperWithObject(
            value.isDictionary() ? value : sys::Value::array());
        customerHeight_ = info.getStringForKey("height");
        customerWeight_ = info.getStringForKey("weight");
    } else {
        BaseModel::setValueForKey(value, key);
    }
}

// Each call inserts another row, so it should run once for a given set of rows.
void GoodsFilterListModel::setupSelectorData() {
    if (!showHeightSelector_) return;
    auto row = std::make_shared<SelectorModelItem>();
    row->setTitle(kHeightSelectorTitle);
    Text detail;
    if (customerHeight_ && !customerHeight_->empty()) detail = *customerHeight_ + "cm ";
    // Weight counts only together with a height: 180 alone gives "180cm ", while a weight without
    // a height is treated as no information and the row is off and fixed.
    if (detail && customerWeight_ && !customerWeight_->empty()) {
        detail = appendObject(*detail, *customerWeight_ + "kg");
    }
    if (detail && !detail->empty()) {
        row->setDetailContent(*detail);
        row->setIsON(true);
        row->setIsEnable(true);
    } else {
        row->setDetailContent(kNoCustomerInfo);
        row->setIsEnable(false);
        row->setIsON(false);
    }
    row->setKey(kCustomerInfoKey);
    selectorsArray_.insert(selectorsArray_.begin(), std::move(row));
}

sys::Dictionary GoodsFilterListModel::filterForm() const {
    sys::Dictionary form;
    // An unset value leaves the key out of the form, whereas an empty text sends the key with
    // nothing in it.
    const auto setOrRemove = [&form](const char* key, const Text& value) {
        if (value) {
            form.set(key, *value);
        } else {
            form.remove(key);
        }
    };
    for (const auto& row : selectorsArray_) {
        if (row->key() == kCustomerInfoKey) {
            // With the man's row off, height and weight are sent as empty texts; with it on, a
            // measurement that was never set is left out altogether.
            setOrRemove("height", row->isON() ? customerHeight_ : Text(""));
            setOrRemove("weight", row->isON() ? customerWeight_ : Text(""));
        } else {
            form.set(row->key(), row->isON() ? "1" : "0");
        }
    }
    std::vector<std::string> brandIds;
    for (const auto& brand : brandList_) brandIds.push_back(brand->id());
    form.set("bid", joined(brandIds));
    // Only one style can be sent, so the first counts; no style gives an empty "kid".
    form.set("kid", styleList_.empty() ? std::string() : styleList_.front()->id());
    // Prices that are not set still go out, as empty texts.
    form.set("minprice", lowerPrice_.value_or(""));
    form.set("maxprice", upperPrice_.value_or(""));
    std::vector<std::string> attributes;
    for (const sys::Value& value : attributeList_) {
        // The list must hold chosen values here, as texts or numbers, not the option groups it
        // holds in a reply.
        attributes.push_back(value.isString() ? value.asString() : value.numberText());
    }
    form.set("attr", joined(attributes));
    return form;
}

std::shared_ptr<GoodsFilterListModel> GoodsFilterListModel::deepCopy() const {
    // Copying the model copies the lists but still shares the items they point to, so the next
    // three lines replace those with items of their own. Without that, a later touch in the panel
    // would change a mark in the copy too.
    auto copy = std::make_shared<GoodsFilterListModel>(*this);
    copy->brandList_ = copies(brandList_);
    copy->styleList_ = copies(styleList_);
    copy->selectorsArray_ = copies(selectorsArray_);
    return copy;
}
