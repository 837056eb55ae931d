#pragma once

#include <memory>

#include "platform/uikit/CollectionReusableView.h"

namespace sys {
class Label;
}

// The header of the goods list: the list reply's message in small pink letters.
class GoodsListHeaderView : public sys::CollectionReusableView {
public:
    explicit GoodsListHeaderView(sys::Rect frame);

    const std::shared_ptr<sys::Label>& label() const { return label_; }

private:
    std::shared_ptr<sys::Label> label_;
};
