/*
 * Lays out two fixed tiles once per cell and, on each reload, hands them the row's records by
 * index, hiding a tile that has none.
 */
#include "homes/GoddessProfileCell.h"

#include "homes/GoddessProfileItem.h"
#include "homes/GoddessProfileItemView.h"

TN_REGISTER_TABLE_CELL(GoddessProfileCell, TNTableViewCell);

void GoddessProfileCell::afterInit() {
    TNTableViewCell::afterInit();
    setSelectionStyle(sys::TableViewCellSelectionStyle::None);
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        // With 145-wide tiles the left edges fall at 10 and 165, which leaves a gap of 10 between
        // them.
        tiles_[i] = sys::View::make<GoddessProfileItemView>(
            sys::Rect{10 + 155 * static_cast<double>(i), 0, kTileWidth, kRowHeight});
        contentView()->addSubview(tiles_[i]);
    }
}

std::optional<double> GoddessProfileCell::cellHeight(const std::shared_ptr<TNModelItem>&,
                                                     std::int64_t) {
    return kRowHeight;
}

void GoddessProfileCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto row = std::dynamic_pointer_cast<GoddessProfileItem>(item);
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        // An item of another type casts to null here and hides both tiles.
        const bool shown = row && i < row->items.size();
        tiles_[i]->setHidden(!shown);
        if (shown) tiles_[i]->setProductItem(row->items[i]);
    }
}
