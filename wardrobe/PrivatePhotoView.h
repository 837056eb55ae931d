#pragma once

#include "wardrobe/PrivateBaseView.h"

// The private-wardrobe form of his personal photos: how many he added in this visit.
class PrivatePhotoView : public PrivateBaseView {
public:
    using PrivateBaseView::PrivateBaseView;

protected:
    // No photo added: the form reports a cancel.
    bool reportsSave(const sys::Value& result) const override;

private:
    std::string formTitle() const override { return "个人照片"; }
    std::vector<std::pair<std::string, std::string>> formFields() const override {
        return {{"count", "新增照片张数"}};
    }
};
