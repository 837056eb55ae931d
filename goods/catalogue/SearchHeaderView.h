#pragma once

#include <memory>

#include "platform/uikit/CollectionReusableView.h"

namespace sys {
class Label;
}

// The title over a section of the search panel: black text along the header's bottom.
class SearchHeaderView : public sys::CollectionReusableView {
public:
    explicit SearchHeaderView(sys::Rect frame);
    const std::shared_ptr<sys::Label>& label() const { return label_; }

private:
    std::shared_ptr<sys::Label> label_;
};
