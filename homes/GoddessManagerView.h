#pragma once

#include <string>
#include <vector>

#include "homes/RoleTabBar.h"

// The goddesses' tab bar.
class GoddessManagerView : public RoleTabBar<GoddessManagerView> {
public:
    std::vector<std::string> subViewControllerNames() const override;
};
