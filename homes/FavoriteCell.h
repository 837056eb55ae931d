#pragma once

#include <memory>

#include "ui/TNCollectionViewCell.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys

// A liked scene in the grid: its picture with the favourite mark in the corner, the comment
// below and a black line at the bottom.
class FavoriteCell : public TNCollectionViewCell {
public:
    static constexpr double kImageTop = 10;
    static constexpr double kImageHeight = 140;

    explicit FavoriteCell(sys::Rect frame);

    void layoutSubviews() override;
    // The picture at the FavoriteItem's address (the "-w290" size, no placeholder) and its
    // comment.
    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;

    const std::shared_ptr<sys::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<sys::ImageView>& favoriteIV() const { return favoriteIV_; }
    const std::shared_ptr<sys::Label>& commentLabel() const { return commentLabel_; }
    const std::shared_ptr<sys::View>& bottomLine() const { return bottomLine_; }

private:
    std::shared_ptr<sys::ImageView> imageView_;
    std::shared_ptr<sys::ImageView> favoriteIV_;
    std::shared_ptr<sys::Label> commentLabel_;
    std::shared_ptr<sys::View> bottomLine_;
};
