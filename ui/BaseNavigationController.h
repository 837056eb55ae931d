#pragma once

#include "platform/uikit/NavigationController.h"

// The navigation controller of the whole application: the role homes and the login screen
// sit at the root of one, and every screen is pushed onto it. The system edge swipe is off:
// screens go back on their own right swipe.
class BaseNavigationController : public sys::NavigationController {
public:
    BaseNavigationController() = default;
    explicit BaseNavigationController(Ptr rootViewController);

    // Sets the look of every navigation bar and bar button of the application.
    void viewDidLoad() override;
};
