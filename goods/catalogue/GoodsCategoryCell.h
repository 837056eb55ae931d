#pragma once

#include <memory>

#include "ui/TNCollectionViewCell.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys

// The cell of the category grids: a white square with 0.5-point grey lines at its right and
// bottom, the category's picture and name, and a check mark when it is the chosen one. Its
// item is a GoodsCategory_second; a blank filler entry shows an empty cell.
class GoodsCategoryCell : public TNCollectionViewCell {
public:
    explicit GoodsCategoryCell(sys::Rect frame);

    // A quarter of the screen's width, 96 points high.
    static sys::Size cellSize();

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    // The check mark shows only when isShowSelStatus and `selected` are both on.
    void cellIsSelected(bool selected);
    bool isShowSelStatus() const { return isShowSelStatus_; }
    void setIsShowSelStatus(bool show) { isShowSelStatus_ = show; }

    const std::shared_ptr<sys::ImageView>& photoIV() const { return photoIV_; }
    const std::shared_ptr<sys::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<sys::ImageView>& selIV() const { return selIV_; }

private:
    std::shared_ptr<sys::View> bgView_;
    std::shared_ptr<sys::ImageView> photoIV_;
    std::shared_ptr<sys::Label> nameLabel_;
    std::shared_ptr<sys::ImageView> selIV_;
    bool isShowSelStatus_ = false;
};
