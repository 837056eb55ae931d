#pragma once

#include <memory>

#include "platform/uikit/CollectionReusableView.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys

// The "更多" band under the hot categories of the all-categories picker; a tap on it scrolls
// to the category tree (the picker attaches the recogniser).
class GoodsCategoryFooterView : public sys::CollectionReusableView {
public:
    static constexpr const char* kMoreText = "更多";

    explicit GoodsCategoryFooterView(sys::Rect frame);

    void layoutSubviews() override;

    const std::shared_ptr<sys::Label>& moreLabel() const { return moreLabel_; }

private:
    std::shared_ptr<sys::Label> moreLabel_;
    std::shared_ptr<sys::ImageView> arrow_;
};
