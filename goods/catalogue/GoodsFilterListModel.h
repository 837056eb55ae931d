#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/BaseModel.h"

class BrandModelItem;
class SelectorModelItem;
class StyleModelItem;

// The goods filter of one category in its two roles: the options the service sends for the
// category (brands, styles, attribute groups, the man's height and weight), and the filter a
// user chose in the panel, which becomes request parameters (the filter form).
class GoodsFilterListModel : public BaseModel {
public:
    using Text = std::optional<std::string>;

    static constexpr const char* kCustomerInfoKey = "customerinfo";
    static constexpr const char* kHeightSelectorTitle = "按身高体重筛选： ";
    static constexpr const char* kNoCustomerInfo = "未关联男生信息";

    // Options: brands and styles from their lists (objects only), the attribute groups as
    // sent, the man's height and weight from "boy_info"; never switch rows.
    static std::shared_ptr<GoodsFilterListModel> options(const sys::Dictionary& data);

    // The height-and-weight switch row, first, when showHeightSelector is on: on and
    // switchable with the man's height (and weight), else "未关联男生信息", off and fixed.
    void setupSelectorData();

    // The filter form: "bid", "kid", "minprice", "maxprice", "attr", and what the switch rows
    // set ("height"/"weight" for the man's row, "1"/"0" for others). The switch rows go in
    // first, so the other keys win over a row of the same key.
    sys::Dictionary filterForm() const;

    // A copy that shares nothing that the panel goes on changing (lists, switch rows, brands
    // and styles), so a filter handed over stays as it was confirmed.
    std::shared_ptr<GoodsFilterListModel> deepCopy() const;

    // "brand_list", "kind_list", "attr_list", "boy_info".
    void setValueForKey(const sys::Value& value, std::string_view key) override;

    const std::vector<std::shared_ptr<BrandModelItem>>& brandList() const { return brandList_; }
    void setBrandList(std::vector<std::shared_ptr<BrandModelItem>> list) {
        brandList_ = std::move(list);
    }
    // As options, every style; as a chosen filter, none or the chosen one.
    const std::vector<std::shared_ptr<StyleModelItem>>& styleList() const { return styleList_; }
    void setStyleList(std::vector<std::shared_ptr<StyleModelItem>> list) {
        styleList_ = std::move(list);
    }
    // As options, the attribute groups ({"title", "list"}); as a chosen filter, the chosen
    // attribute values (texts).
    const std::vector<sys::Value>& AttributeList() const { return attributeList_; }
    void setAttributeList(std::vector<sys::Value> list) { attributeList_ = std::move(list); }
    const std::vector<std::shared_ptr<SelectorModelItem>>& selectorsArray() const {
        return selectorsArray_;
    }
    void setSelectorsArray(std::vector<std::shared_ptr<SelectorModelItem>> rows) {
        selectorsArray_ = std::move(rows);
    }
    const Text& lowerPrice() const { return lowerPrice_; }
    void setLowerPrice(Text price) { lowerPrice_ = std::move(price); }
    const Text& upperPrice() const { return upperPrice_; }
    void setUpperPrice(Text price) { upperPrice_ = std::move(price); }
    // Unset when the reply had no "boy_info".
    const Text& customerHeight() const { return customerHeight_; }
    void setCustomerHeight(Text height) { customerHeight_ = std::move(height); }
    const Text& customerWeight() const { return customerWeight_; }
    void setCustomerWeight(Text weight) { customerWeight_ = std::move(weight); }
    bool showHeightSelector() const { return showHeightSelector_; }
    void setShowHeightSelector(bool show) { showHeightSelector_ = show; }

private:
    std::vector<std::shared_ptr<BrandModelItem>> brandList_;
    std::vector<std::shared_ptr<StyleModelItem>> styleList_;
    std::vector<sys::Value> attributeList_;
    std::vector<std::shared_ptr<SelectorModelItem>> selectorsArray_;
    Text lowerPrice_;
    Text upperPrice_;
    Text customerHeight_;
    Text customerWeight_;
    bool showHeightSelector_ = false;
};
