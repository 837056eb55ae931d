#pragma once

#include <memory>

#include "ui/TNCollectionViewCell.h"

namespace sys {
class Button;
class Control;
class GestureRecognizer;
class ImageView;
class Label;
}  // namespace sys
class GoodsItem;
class GoodsShoppingCart;

// Hears the taps of a selectable goods cell.
class GoodsSelectCellDelegate {
public:
    virtual ~GoodsSelectCellDelegate() = default;
    // The select button was tapped.
    virtual void goodsCellSelectedItem(const std::shared_ptr<GoodsItem>& goods) = 0;
    virtual bool implementsLongPressed() const { return false; }
    // A long press on the cell ended.
    virtual void goodsCellLongPressed(const std::shared_ptr<GoodsItem>& goods) { (void)goods; }
};

// The cell of every goods grid in which goods can be picked: picture, title, price, points, a
// sold-out mark and a select button whose colour shows the goods' isSel. It decides nothing:
// the select button and a long press are reported to the screen, which changes its cart and
// the flag. Laid out by the interface file "GoodsSelectCell"; the class registry makes it from
// that file, so grids that make cells by class name get the laid-out cell.
class GoodsSelectCell : public TNCollectionViewCell {
public:
    static constexpr const char* kNibName = "GoodsSelectCell";
    static constexpr const char* kSoldOutImage = "goods_sold_out";

    // As the interface file builds it (no subviews yet).
    GoodsSelectCell() = default;

    // 145 x 304 points.
    static sys::Size cellSize() { return {145, 304}; }
    // A new cell from the interface file, with the frame.
    static std::shared_ptr<GoodsSelectCell> create(sys::Rect frame);

    // Title, "￥" price, "积分：" points, picture, selection colour, sold-out look.
    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    // Green when the goods is selected, grey otherwise.
    void refreshSelectButton();
    // Marks the goods from the cart (same gid) and repaints the mark.
    void refreshSelectedStatusWithGoodsSHoppingcart(const GoodsShoppingCart& cart);
    void onClickSelectButton(sys::Control& sender);
    void longPressed(sys::GestureRecognizer& recognizer);

    std::shared_ptr<GoodsItem> goods() const;
    void setDelegate(std::weak_ptr<GoodsSelectCellDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    std::shared_ptr<sys::ImageView> photoView() const { return photoView_.lock(); }
    std::shared_ptr<sys::Label> title() const { return title_.lock(); }
    std::shared_ptr<sys::Label> priceLabel() const { return priceLabel_.lock(); }
    std::shared_ptr<sys::Label> choulaoLabel() const { return choulaoLabel_.lock(); }
    std::shared_ptr<sys::ImageView> soldOutIV() const { return soldOutIV_.lock(); }
    std::shared_ptr<sys::Button> selectButton() const { return selectButton_.lock(); }

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);
    // Adds the long-press recogniser.
    void awakeFromNib();

    std::weak_ptr<sys::ImageView> photoView_;
    std::weak_ptr<sys::Label> title_;
    std::weak_ptr<sys::Label> priceLabel_;
    std::weak_ptr<sys::Label> choulaoLabel_;
    std::weak_ptr<sys::ImageView> soldOutIV_;
    std::weak_ptr<sys::Button> selectButton_;
    std::weak_ptr<GoodsSelectCellDelegate> delegate_;
};
