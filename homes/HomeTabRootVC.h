#pragma once

#include "homes/HomeManagerView.h"

// A tab's root screen: it shows the role's tab bar while it is on screen and hides it again
// when another screen is pushed over it.
template <class Base>
class HomeTabRootVC : public Base {
public:
    void viewWillAppear(bool animated) override {
        Base::viewWillAppear(animated);
        setRoleBarHidden(false);
    }
    void viewWillDisappear(bool animated) override {
        Base::viewWillDisappear(animated);
        setRoleBarHidden(true);
    }

private:
    static void setRoleBarHidden(bool hidden) {
        if (const auto bar = HomeManagerView::forCurrentRole()) bar->setHidden(hidden);
    }
};
