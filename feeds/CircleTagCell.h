#pragma once

#include <memory>
#include <string_view>

#include "ui/TNCollectionViewCell.h"

namespace sys {
class Label;
}

// A plain tag of the tag cloud: a white bubble with a grey border and grey text.
class CircleTagCell : public TNCollectionViewCell {
public:
    CircleTagCell() : CircleTagCell(sys::Rect{}) {}
    explicit CircleTagCell(sys::Rect frame);

    // The word in the tags' font, on one line, and 8 points on each side, 4 above and below.
    static sys::Size cellSizeOfWord(std::string_view word);

    const std::shared_ptr<sys::Label>& label() const { return label_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<sys::Label> label_;
};
