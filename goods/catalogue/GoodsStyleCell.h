#pragma once

#include <memory>

#include "goods/catalogue/GoodsFilterItemCell.h"

namespace sys {
class Label;
}

// A rounded style chip of the goods filter: green with white text when chosen. A touch flips
// the style's mark, repaints and tells the panel.
class GoodsStyleCell : public GoodsFilterItemCell {
public:
    explicit GoodsStyleCell(sys::Rect frame);

    // The pill-shaped label over the whole cell.
    std::shared_ptr<sys::Label> createContentLabel() const;
    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    void refreshSelectedStatusWithItem(const std::shared_ptr<TNModelItem>& item) override;

    const std::shared_ptr<sys::Label>& label() const { return label_; }

private:
    std::shared_ptr<sys::Label> label_;
};
