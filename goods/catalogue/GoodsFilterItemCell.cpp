/*
 * Flips the mark first, so that both the repaint and the delegate see the new state; without a
 * markable item nothing happens.
 */
#include "goods/catalogue/GoodsFilterItemCell.h"

#include "ui/SelModelItem.h"

void GoodsFilterItemCell::touchesEnded(const std::vector<sys::Touch>& touches) {
    (void)touches;
    const auto item = std::dynamic_pointer_cast<SelModelItem>(modelItem());
    if (!item) return;
    item->setIsSel(!item->isSel());
    refreshSelectedStatusWithItem(item);
    if (const auto delegate = delegate_.lock()) delegate->GoodesFilterCellSelected(item);
}
