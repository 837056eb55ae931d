/*
 * Keeps one content view filling the cell's bounds, and clears the cell's state before reuse.
 */
#include "platform/uikit/CollectionViewCell.h"

namespace sys {

CollectionViewCell::CollectionViewCell() : CollectionViewCell(Rect{}) {}

CollectionViewCell::CollectionViewCell(Rect frame)
    : CollectionReusableView(frame), contentView_(std::make_shared<View>(bounds())) {
    contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(contentView_);
}

void CollectionViewCell::prepareForReuse() {
    // Virtual setters rather than the fields, so a subclass's overrides run too.
    setSelected(false);
    setHighlighted(false);
}

void CollectionViewCell::layoutSubviews() {
    contentView_->setFrame(bounds());
}

}  // namespace sys
