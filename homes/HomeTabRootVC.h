#pragma once

#include <memory>

#include "homes/HomeManagerView.h"

// A tab's root screen: it shows the role's tab bar while it is on screen and hides it again
// when another screen is pushed over it.
template <class Base>
class HomeTabRootVC : public Base {
public:
    void viewWillAppear(bool animated) override {
        Base::viewWillAppear(animated);
        shownBar_ = HomeManagerView::forCurrentRole();
        if (const auto bar = shownBar_.lock()) bar->setHidden(false);
    }
    void viewWillDisappear(bool animated) override {
        Base::viewWillDisappear(animated);
        // The bar this screen showed: after a logout the signed-in role no longer names it.
        if (const auto bar = shownBar_.lock()) bar->setHidden(true);
    }

private:
    std::weak_ptr<HomeManagerView> shownBar_;
};
