#pragma once

#include "wardrobe/PrivateBaseView.h"

// The private-wardrobe form of the clothing he wants to buy: its category id and name.
class PrivateClothingView : public PrivateBaseView {
public:
    using PrivateBaseView::PrivateBaseView;

private:
    std::string formTitle() const override { return "想买的衣服"; }
    std::vector<std::pair<std::string, std::string>> formFields() const override {
        return {{"tid", "品类编号"}, {"name", "品类名称"}};
    }
};
