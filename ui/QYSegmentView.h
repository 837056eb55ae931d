#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "ui/BaseView.h"
#include "ui/QYSegmentModel.h"

// A bar of equal-width segments, each a title and a small icon; the selected one is drawn
// inverted (black, white title, highlighted icon). A tap selects the segment under the finger
// and tells the block; the owner may select one in code.
class QYSegmentView : public BaseView {
public:
    using Block = std::function<void(std::int64_t index)>;

    static constexpr std::int64_t kNoSelection = std::numeric_limits<std::int64_t>::max();
    static constexpr std::int64_t kTitleTag = 101;
    static constexpr std::int64_t kIconTag = 102;

    using BaseView::BaseView;

    // Stores the segments, removes every subview and builds the bar again, selecting 0.
    void setSegmentArray(std::vector<std::shared_ptr<QYSegmentModel>> segments);
    const std::vector<std::shared_ptr<QYSegmentModel>>& segmentArray() const { return segments_; }

    // Builds the items of the segments; with none the bar stays empty and nothing is selected.
    void initializeView() override;
    // Selects `index` (drawing the old and the new segment) and tells the block; the same index
    // again does nothing, an index outside the segments only tells the block.
    void refreshSelectIndex(std::int64_t index);
    // Draws one segment selected or not.
    void refreshViewAtIndex(std::int64_t index, bool selected);

    std::int64_t selectIndex() const { return selectIndex_; }
    // Stores the index without redrawing.
    void setSelectIndex(std::int64_t index) { selectIndex_ = index; }
    const std::vector<sys::ViewPtr>& itemArray() const { return items_; }
    void setItemArray(std::vector<sys::ViewPtr> items) { items_ = std::move(items); }
    const Block& block() const { return block_; }
    void setBlock(Block block) { block_ = std::move(block); }

    // Selects the segment under the touch.
    void touchesEnded(const std::vector<sys::Touch>& touches) override;

private:
    std::vector<std::shared_ptr<QYSegmentModel>> segments_;
    std::vector<sys::ViewPtr> items_;
    std::int64_t selectIndex_ = kNoSelection;
    Block block_;
};
