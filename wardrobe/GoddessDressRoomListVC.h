#pragma once

#include <string>

#include "ui/TNBaseViewController.h"

// The goddesses' fitting-room tab.
class GoddessDressRoomListVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "试衣间";

    void viewDidLoad() override;
    // A tab's root screen shows the role's tab bar while it is on screen.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
};
