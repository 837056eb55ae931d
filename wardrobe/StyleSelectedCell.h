#pragma once

#include <memory>

#include "ui/TNCollectionViewCell.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys

// One style of the style panel: its picture, its name and a check mark when it is chosen.
class StyleSelectedCell : public TNCollectionViewCell {
public:
    static constexpr const char* kCheckedImage = "PairCheckMark";
    static constexpr const char* kUncheckedImage = "PairUnCheckMark";

    explicit StyleSelectedCell(sys::Rect frame);

    static sys::Size cellSize() { return {93, 120}; }

    // Picture from the style's "photo", its name, and the mark of its selected flag.
    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;

    const std::shared_ptr<sys::ImageView>& photoIV() const { return photoIV_; }
    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<sys::ImageView>& selIV() const { return selIV_; }

private:
    std::shared_ptr<sys::ImageView> photoIV_;
    std::shared_ptr<sys::Label> titleLabel_;
    std::shared_ptr<sys::ImageView> selIV_;
};
