#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/View.h"

namespace sys {
class Label;
}

// The row of titles over a paged container: the first title left of a centre line, the others
// right of it, and a pink bar under the selected one. A touch selects by the half of the row
// it ends in; every accepted selection is told to the block.
class TitleSegmentView : public sys::View {
public:
    using Block = std::function<void(std::int64_t index)>;

    explicit TitleSegmentView(std::vector<std::string> titleArray);

    // Moves the bar under the title (over 0.2 s when animated) and tells the block, also for
    // the title already selected. An index outside the titles changes nothing.
    void selectIndex(std::int64_t index, bool animation);

    const std::vector<std::string>& titleArray() const { return titleArray_; }
    void setTitleArray(std::vector<std::string> titles) { titleArray_ = std::move(titles); }
    const std::vector<std::shared_ptr<sys::Label>>& labelArray() const { return labelArray_; }
    void setLabelArray(std::vector<std::shared_ptr<sys::Label>> labels) {
        labelArray_ = std::move(labels);
    }
    // None when there is no title.
    const sys::ViewPtr& indicator() const { return indicator_; }
    void setIndicator(sys::ViewPtr indicator) { indicator_ = std::move(indicator); }
    const Block& block() const { return block_; }
    void setBlock(Block block) { block_ = std::move(block); }

    // The left half selects the first title, the right half the second.
    void touchesEnded(const std::vector<sys::Touch>& touches) override;

private:
    void setupView();

    std::vector<std::string> titleArray_;
    std::vector<std::shared_ptr<sys::Label>> labelArray_;
    sys::ViewPtr indicator_;
    Block block_;
};
