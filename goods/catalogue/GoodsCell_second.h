#pragma once

#include <memory>

#include "ui/TNCollectionViewCell.h"

namespace sys {
class ImageView;
class Label;
class View;
}  // namespace sys

// The goods cell of the omnibus grid: picture, title, price and, when the goods has one, its
// original price struck through. Laid out by the interface file "GoodsCell_second".
class GoodsCell_second : public TNCollectionViewCell {
public:
    static constexpr const char* kNibName = "GoodsCell_second";

    GoodsCell_second() = default;
    static sys::Size cellSize() { return {145, 278}; }
    static std::shared_ptr<GoodsCell_second> create(sys::Rect frame);

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;

    std::shared_ptr<sys::ImageView> photoIV() const { return photoIV_.lock(); }
    std::shared_ptr<sys::ImageView> soldoutIV() const { return soldoutIV_.lock(); }
    std::shared_ptr<sys::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<sys::Label> priceLabel() const { return priceLabel_.lock(); }
    std::shared_ptr<sys::Label> originalPriceLabel() const { return originalPriceLabel_.lock(); }
    std::shared_ptr<sys::View> originalPriceView() const { return originalPriceView_.lock(); }

private:
    static std::vector<std::shared_ptr<sys::View>> build(sys::Object* owner);

    std::weak_ptr<sys::ImageView> photoIV_;
    std::weak_ptr<sys::ImageView> soldoutIV_;
    std::weak_ptr<sys::Label> titleLabel_;
    std::weak_ptr<sys::Label> priceLabel_;
    std::weak_ptr<sys::Label> originalPriceLabel_;
    std::weak_ptr<sys::View> originalPriceView_;
};
