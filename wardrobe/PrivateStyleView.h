#pragma once

#include "wardrobe/PrivateBaseView.h"

// The private-wardrobe form of the style he likes: its id and name.
class PrivateStyleView : public PrivateBaseView {
public:
    using PrivateBaseView::PrivateBaseView;

private:
    std::string formTitle() const override { return "喜欢的风格"; }
    std::vector<std::pair<std::string, std::string>> formFields() const override {
        return {{"kid", "风格编号"}, {"name", "风格名称"}};
    }
};
