#pragma once

#include <string>

#include "ui/TNBaseViewController.h"

// The goddess rank list: the rank tab of both roles.
class RankListVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "排行榜";

    void viewDidLoad() override;
    // A tab's root screen shows the role's tab bar while it is on screen.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
};
