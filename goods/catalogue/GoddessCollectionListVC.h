#pragma once

#include "ui/TNBaseViewController.h"

// The goddess's own goods collection, made by class name with no further set-up. Least form:
// the titled screen; its edit grid comes with the collection lists work.
class GoddessCollectionListVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "我の收藏";

    void viewDidLoad() override;
};
