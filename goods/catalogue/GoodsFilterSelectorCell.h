#pragma once

#include <memory>
#include <string>

#include "platform/uikit/CollectionViewCell.h"

namespace sys {
class Label;
class Switch;
}  // namespace sys
class GoodsFilterSelectorCell;

class GoodsFilterSelectorCellDelegate {
public:
    virtual ~GoodsFilterSelectorCellDelegate() = default;
    // The user flipped the cell's switch.
    virtual void GoodsFilterSelectorCellSwitchValueChanged(GoodsFilterSelectorCell& cell) {
        (void)cell;
    }
};

// One switch row of the goods filter: a caption, grey detail text and a switch at the right.
// The cell only reports the flip; the panel sets the switch's state.
class GoodsFilterSelectorCell : public sys::CollectionViewCell {
public:
    explicit GoodsFilterSelectorCell(sys::Rect frame);

    // Sets the caption and lays the row out again.
    void setTitle(const std::string& title);
    // Sets the detail text only.
    void setDetailContent(const std::string& detail);
    // The caption centred vertically; the detail fills the gap up to the switch.
    void refreshView();

    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<sys::Label>& detailLabel() const { return detailLabel_; }
    const std::shared_ptr<sys::Switch>& switchButton() const { return switchButton_; }
    void setDelegate(std::weak_ptr<GoodsFilterSelectorCellDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

protected:
    void afterInit() override;

private:
    void switchValueChanged();

    std::shared_ptr<sys::View> container_;
    std::shared_ptr<sys::Label> titleLabel_;
    std::shared_ptr<sys::Label> detailLabel_;
    std::shared_ptr<sys::Switch> switchButton_;
    std::weak_ptr<GoodsFilterSelectorCellDelegate> delegate_;
};
