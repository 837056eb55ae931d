#pragma once

#include <string>

#include "homes/HomeTabRootVC.h"
#include "ui/TNBaseViewController.h"

// The goddess rank list: the rank tab of both roles.
class RankListVC : public HomeTabRootVC<TNBaseViewController> {
public:
    static constexpr const char* kTitle = "排行榜";

    void viewDidLoad() override;
};
