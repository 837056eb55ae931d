#pragma once

#include <cstdint>
#include <memory>

#include "platform/uikit/CollectionReusableView.h"

namespace sys {
class Button;
class ImageView;
class Label;
}  // namespace sys

class GoodsFilterHeaderViewDelegate {
public:
    virtual ~GoodsFilterHeaderViewDelegate() = default;
    // The fold button of the section's header was pressed.
    virtual void goodesFilterFoldClickOfSection(std::int64_t section) { (void)section; }
};

// A section header of the goods filter: a grey gap with a rule, then a white strip with the
// section's title, a fold button at its right and a line along its bottom.
class GoodsFilterHeaderView : public sys::CollectionReusableView {
public:
    explicit GoodsFilterHeaderView(sys::Rect frame);

    // Tells the delegate which section folds.
    void onFoldClick();

    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<sys::Button>& foldButton() const { return foldButton_; }
    const std::shared_ptr<sys::ImageView>& lineIV() const { return lineIV_; }
    std::int64_t section() const { return section_; }
    void setSection(std::int64_t section) { section_ = section; }
    void setDelegate(std::weak_ptr<GoodsFilterHeaderViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

protected:
    void afterInit() override;

private:
    std::shared_ptr<sys::Label> titleLabel_;
    std::shared_ptr<sys::Button> foldButton_;
    std::shared_ptr<sys::ImageView> lineIV_;
    std::int64_t section_ = 0;
    std::weak_ptr<GoodsFilterHeaderViewDelegate> delegate_;
};
