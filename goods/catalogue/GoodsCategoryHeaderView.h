#pragma once

#include <memory>

#include "platform/uikit/CollectionReusableView.h"

// The white band over the category tree of the all-categories picker, which carries its tab
// row. `displayView` is kept for whoever wants to hang a view on it; nothing does yet.
class GoodsCategoryHeaderView : public sys::CollectionReusableView {
public:
    explicit GoodsCategoryHeaderView(sys::Rect frame);

    const std::shared_ptr<sys::View>& displayView() const { return displayView_; }
    void setDisplayView(std::shared_ptr<sys::View> view) { displayView_ = std::move(view); }

private:
    std::shared_ptr<sys::View> displayView_;
};
