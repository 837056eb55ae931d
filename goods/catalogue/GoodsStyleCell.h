#pragma once

#include <memory>

#include "goods/catalogue/GoodsFilterCellDelegate.h"
#include "ui/TNCollectionViewCell.h"

namespace sys {
class Label;
}

// A rounded style chip of the goods filter: green with white text when chosen. A touch flips
// the style's mark, repaints and tells the panel.
class GoodsStyleCell : public TNCollectionViewCell {
public:
    explicit GoodsStyleCell(sys::Rect frame);

    // The pill-shaped label over the whole cell.
    std::shared_ptr<sys::Label> createContentLabel() const;
    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    void refreshSelectedStatusWithItem(const std::shared_ptr<TNModelItem>& item);
    void touchesEnded(const std::vector<sys::Touch>& touches) override;

    const std::shared_ptr<sys::Label>& label() const { return label_; }
    void setDelegate(std::weak_ptr<GoodsFilterCellDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

private:
    std::shared_ptr<sys::Label> label_;
    std::weak_ptr<GoodsFilterCellDelegate> delegate_;
};
