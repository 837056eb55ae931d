#pragma once

#include <string>

#include "ui/TNBaseViewController.h"

// The goddesses' message centre: their message tab.
class MessageManagerVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "消息中心";

    void viewDidLoad() override;
    // A tab's root screen shows the role's tab bar while it is on screen.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
};
