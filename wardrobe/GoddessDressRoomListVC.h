#pragma once

#include <string>

#include "homes/HomeTabRootVC.h"
#include "ui/TNBaseViewController.h"

// The goddesses' fitting-room tab.
class GoddessDressRoomListVC : public HomeTabRootVC<TNBaseViewController> {
public:
    static constexpr const char* kTitle = "试衣间";

    void viewDidLoad() override;
};
