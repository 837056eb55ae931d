#pragma once

#include <memory>

#include "goods/catalogue/GoodsFilterCellDelegate.h"
#include "ui/TNCollectionViewCell.h"

// A cell of the goods filter whose item carries a mark (a style chip, a brand tile): a touch
// that ends on it flips the mark, repaints the cell and then tells the panel.
class GoodsFilterItemCell : public TNCollectionViewCell {
public:
    using TNCollectionViewCell::TNCollectionViewCell;

    // Paints the cell from the item's mark.
    virtual void refreshSelectedStatusWithItem(const std::shared_ptr<TNModelItem>& item) = 0;
    void touchesEnded(const std::vector<sys::Touch>& touches) override;

    void setDelegate(std::weak_ptr<GoodsFilterCellDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

private:
    std::weak_ptr<GoodsFilterCellDelegate> delegate_;
};
