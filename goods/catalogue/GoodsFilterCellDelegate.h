#pragma once

#include <memory>

class SelModelItem;

// Told after a style chip or a brand tile flipped its item's mark.
class GoodsFilterCellDelegate {
public:
    virtual ~GoodsFilterCellDelegate() = default;
    // A StyleModelItem or a BrandModelItem, already flipped.
    virtual void GoodesFilterCellSelected(const std::shared_ptr<SelModelItem>& item) { (void)item; }
};
