#pragma once

#include <string>

#include "ui/TNBaseViewController.h"

// The conversation list: the base of the men's message tab.
class MsgListVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "消息";

    void viewDidLoad() override;
    // A tab's root screen shows the role's tab bar while it is on screen.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
};
