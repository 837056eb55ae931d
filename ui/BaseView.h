#pragma once

#include <memory>

#include "platform/uikit/View.h"

class LoadingView;

// Base of the panels, pop-ups and overlays: a hidden spinner that covers the view and an
// optional dimming view behind its content.
class BaseView : public sys::View {
public:
    // As an interface file builds it: no spinner.
    BaseView() = default;
    // With the hidden spinner.
    explicit BaseView(sys::Rect frame);

    // A new hidden spinner over the whole view; an earlier one stays, hidden.
    void createRefreshIndicator();
    // The dimming view (black, alpha 0.5, hidden) below every other subview.
    void createTranslucentView();

    // Hooks a subclass calls from its own initialiser, view first, then data.
    virtual void initializeView() {}
    virtual void initializeData() {}

    const std::shared_ptr<LoadingView>& refreshIndicator() const { return refreshIndicator_; }
    const sys::ViewPtr& translucentView() const { return translucentView_; }

private:
    std::shared_ptr<LoadingView> refreshIndicator_;
    sys::ViewPtr translucentView_;
};
