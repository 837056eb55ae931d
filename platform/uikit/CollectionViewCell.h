#pragma once

#include "platform/uikit/CollectionReusableView.h"

namespace sys {

// One item of a collection view. Custom cells add their views to contentView().
class CollectionViewCell : public CollectionReusableView {
public:
    CollectionViewCell();
    explicit CollectionViewCell(Rect frame);

    const ViewPtr& contentView() const { return contentView_; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    // Overrides call the base, which clears selection and highlight.
    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    ViewPtr contentView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace sys
