#pragma once

#include <memory>
#include <string_view>

#include "ui/TNCollectionViewCell.h"

namespace sys {
class Label;
}

// A removable tag of the tag cloud: a grey bubble with white text and a small delete mark at
// its right end.
class CircleTagDelCell : public TNCollectionViewCell {
public:
    static constexpr double kMarkSide = 10;
    static constexpr double kMarkMargin = 5;

    CircleTagDelCell() : CircleTagDelCell(sys::Rect{}) {}
    explicit CircleTagDelCell(sys::Rect frame);

    // The label's size: as a plain tag's bubble.
    static sys::Size labelSizeOfWord(std::string_view word);
    // The label and room for the mark (a margin and the mark itself).
    static sys::Size cellSizeOfWord(std::string_view word);

    const std::shared_ptr<sys::Label>& label() const { return label_; }

private:
    std::shared_ptr<sys::Label> label_;
};
