#pragma once

#include <memory>

#include "ui/TNCollectionViewCell.h"

namespace sys {
class Button;
class Control;
class ImageView;
class Label;
}  // namespace sys
class GoodsItem;
class GoodsShoppingCart;

// Hears the two buttons of a similar-goods cell.
class GoodsBuyCellDelegate {
public:
    virtual ~GoodsBuyCellDelegate() = default;
    virtual void goodsCellSelectedItem(const std::shared_ptr<GoodsItem>& goods) = 0;
    virtual void goodsCellClickBuy(const std::shared_ptr<GoodsItem>& goods) = 0;
};

// The cell of the similar-goods list: picture, title, price, points, sold-out mark, a select
// button whose colour shows the goods' isSel, and a buy button. Laid out by the interface file
// "GoodsBuyCell".
class GoodsBuyCell : public TNCollectionViewCell {
public:
    static constexpr const char* kNibName = "GoodsBuyCell";

    GoodsBuyCell() = default;

    // 145 x 304 points.
    static sys::Size cellSize() { return {145, 304}; }
    static std::shared_ptr<GoodsBuyCell> create(sys::Rect frame);

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    void refreshSelectButton();
    void refreshSelectedStatusWithGoodsSHoppingcart(const GoodsShoppingCart& cart);
    void onClickSelectButton();
    void onClickBuy();

    std::shared_ptr<GoodsItem> goods() const;
    void setDelegate(std::weak_ptr<GoodsBuyCellDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    std::shared_ptr<sys::Label> title() const { return title_.lock(); }
    std::shared_ptr<sys::Label> priceLabel() const { return priceLabel_.lock(); }
    std::shared_ptr<sys::Label> choulaoLabel() const { return choulaoLabel_.lock(); }
    std::shared_ptr<sys::ImageView> photoView() const { return photoView_.lock(); }
    std::shared_ptr<sys::ImageView> soldOutIV() const { return soldOutIV_.lock(); }
    std::shared_ptr<sys::Button> selectButton() const { return selectButton_.lock(); }
    std::shared_ptr<sys::Button> buyButton() const { return buyButton_.lock(); }

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);

    std::weak_ptr<sys::Label> title_;
    std::weak_ptr<sys::Label> priceLabel_;
    std::weak_ptr<sys::Label> choulaoLabel_;
    std::weak_ptr<sys::ImageView> photoView_;
    std::weak_ptr<sys::ImageView> soldOutIV_;
    std::weak_ptr<sys::Button> selectButton_;
    std::weak_ptr<sys::Button> buyButton_;
    std::weak_ptr<GoodsBuyCellDelegate> delegate_;
};
