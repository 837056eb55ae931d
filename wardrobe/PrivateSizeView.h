#pragma once

#include "wardrobe/PrivateBaseView.h"

// The private-wardrobe form of his body size: year of birth, weight (kg), height (cm).
class PrivateSizeView : public PrivateBaseView {
public:
    using PrivateBaseView::PrivateBaseView;

private:
    std::string formTitle() const override { return "身材数据"; }
    std::vector<std::pair<std::string, std::string>> formFields() const override {
        return {{"age", "出生年份"}, {"weight", "体重（kg）"}, {"height", "身高（cm）"}};
    }
};
