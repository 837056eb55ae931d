#pragma once

#include <memory>

#include "ui/TNCollectionViewCell.h"

namespace sys {
class Button;
class Control;
class ImageView;
class Label;
}  // namespace sys
class GoodsCell;

// Hears the delete button of a goods cell.
class GoodsCellDelegate {
public:
    virtual ~GoodsCellDelegate() = default;
    virtual void goodsCellDelete(GoodsCell& cell) = 0;
};

// The goods cell of the goods grids: picture, title, price, points, a sold-out mark and a
// delete button that the edit grids show. Laid out by the interface file "GoodsCell"; the
// class registry makes it from that file.
class GoodsCell : public TNCollectionViewCell {
public:
    static constexpr const char* kNibName = "GoodsCell";
    static constexpr const char* kPlaceholder = "placeHolder_image_01";

    GoodsCell() = default;
    static sys::Size cellSize() { return {145, 278}; }
    static std::shared_ptr<GoodsCell> create(sys::Rect frame);

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    void setDelButtonHidden(bool hidden);
    void onClickDel(sys::Control& sender);
    void setDelegate(std::weak_ptr<GoodsCellDelegate> delegate) { delegate_ = std::move(delegate); }

    std::shared_ptr<sys::Label> title() const { return title_.lock(); }
    std::shared_ptr<sys::ImageView> photoView() const { return photoView_.lock(); }
    std::shared_ptr<sys::Label> priceLabel() const { return priceLabel_.lock(); }
    std::shared_ptr<sys::Label> choulaoLabel() const { return choulaoLabel_.lock(); }
    std::shared_ptr<sys::Label> numberLabel() const { return numberLabel_.lock(); }
    std::shared_ptr<sys::Button> delButton() const { return delButton_.lock(); }
    std::shared_ptr<sys::ImageView> soldOutIV() const { return soldOutIV_.lock(); }

protected:
    // Lays the goods views out in `cell`, a cell of `size`: photo, sold-out mark, number,
    // title, price, points and the delete button.
    static void layOut(GoodsCell& cell, sys::Size size);

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);

    std::weak_ptr<sys::Label> title_;
    std::weak_ptr<sys::ImageView> photoView_;
    std::weak_ptr<sys::Label> priceLabel_;
    std::weak_ptr<sys::Label> choulaoLabel_;
    std::weak_ptr<sys::Label> numberLabel_;
    std::weak_ptr<sys::Button> delButton_;
    std::weak_ptr<sys::ImageView> soldOutIV_;
    std::weak_ptr<GoodsCellDelegate> delegate_;
};
