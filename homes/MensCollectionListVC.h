#pragma once

#include <string>

#include "homes/HomeTabRootVC.h"
#include "ui/TNBaseViewController.h"

// The men's fitting-room tab.
class MensCollectionListVC : public HomeTabRootVC<TNBaseViewController> {
public:
    static constexpr const char* kTitle = "试衣间";

    void viewDidLoad() override;
};
