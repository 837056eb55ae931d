#pragma once

#include <memory>

#include "ui/TNBaseViewController.h"

class HomeManagerView;

// The home tab of both roles, the root of the role's navigation stack. While it is on screen
// the role's tab bar is visible; when another screen covers it, or the stack leaves the window,
// the bar is hidden.
class HomeVC : public TNBaseViewController {
public:
    // Puts the side-panel button on the left of the navigation bar.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The side panel's hook; the role homes fill it.
    virtual void showLeftView() {}

protected:
    // The tab bar this home shows and hides: the men's for gender 1, the goddesses' for 0.
    virtual std::shared_ptr<HomeManagerView> roleManagerView() const;
};
