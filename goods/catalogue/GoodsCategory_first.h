#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "goods/catalogue/GoodsCategory_second.h"
#include "ui/TNModelItem.h"

// A first-level goods category (a kind of clothing) with its second-level categories. Filled
// by key from one object of the service.
class GoodsCategory_first : public TNModelItem {
public:
    // The grids of the pickers show at least this many second-level entries.
    static constexpr std::size_t kGridEntries = 16;

    const std::string& tid() const { return tid_; }
    const std::string& name() const { return name_; }
    const std::string& photo() const { return photo_; }
    const std::string& photo_sec() const { return photo_sec_; }
    std::int64_t tag() const { return tag_; }
    // From "sub_list": its objects, then blank entries (no tid, no name) up to kGridEntries.
    // Empty when "sub_list" is missing, empty or no array.
    const std::vector<std::shared_ptr<GoodsCategory_second>>& categoryArray() const {
        return categoryArray_;
    }

    // "tid", "name", "photo", "photo_sec", "tag", "sub_list".
    void setValueForKey(const sys::Value& value, std::string_view key) override;

private:
    void setSubList(const sys::Value& value);

    std::string tid_;
    std::string name_;
    std::string photo_;
    std::string photo_sec_;
    std::int64_t tag_ = 0;
    std::vector<std::shared_ptr<GoodsCategory_second>> categoryArray_;
};
