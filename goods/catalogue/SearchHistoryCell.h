#pragma once

#include <memory>

#include "ui/TNCollectionViewCell.h"

namespace sys {
class Label;
}

// A recent search word on the search panel: white text on a grey capsule.
class SearchHistoryCell : public TNCollectionViewCell {
public:
    explicit SearchHistoryCell(sys::Rect frame);
    // Shows the word over the whole cell.
    void setWord(const std::string& word);
    const std::shared_ptr<sys::Label>& label() const { return label_; }

protected:
    std::shared_ptr<sys::Label> label_;
};
