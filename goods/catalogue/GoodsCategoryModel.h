#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "ui/BaseModel.h"

class GoodsCategory_first;

// The goods category tree of one reply: its "data" array of first-level categories.
class GoodsCategoryModel : public BaseModel {
public:
    const std::vector<std::shared_ptr<GoodsCategory_first>>& categoryArray() const {
        return categoryArray_;
    }

    // Takes only "data": a non-empty array of first-level objects; anything else leaves the
    // tree empty.
    void setValueForKey(const sys::Value& value, std::string_view key) override;

private:
    std::vector<std::shared_ptr<GoodsCategory_first>> categoryArray_;
};
