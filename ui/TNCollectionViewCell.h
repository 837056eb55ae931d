#pragma once

#include <memory>

#include "platform/uikit/CollectionViewCell.h"

class TNModelItem;

// Base of the grid cells the paged collection screens create by class name.
class TNCollectionViewCell : public sys::CollectionViewCell {
public:
    using sys::CollectionViewCell::CollectionViewCell;

    // Stores the item (none too) and shows it (onReloadData).
    void setModelItem(std::shared_ptr<TNModelItem> item);
    const std::shared_ptr<TNModelItem>& modelItem() const { return modelItem_; }
    // Fills the cell's views from the item; the base does nothing.
    virtual void onReloadData(const std::shared_ptr<TNModelItem>& item) { (void)item; }

    // The item size of the cell class; zero in the base. Grid cell classes hide it with their
    // fixed size, which their screens hand to the layout.
    static sys::Size cellSize() { return {0, 0}; }

private:
    std::shared_ptr<TNModelItem> modelItem_;
};
