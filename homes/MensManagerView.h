#pragma once

#include <string>
#include <vector>

#include "homes/RoleTabBar.h"

// The men's tab bar.
class MensManagerView : public RoleTabBar<MensManagerView> {
public:
    std::vector<std::string> subViewControllerNames() const override;

protected:
    // An item was added to the man's fitting room: the dot goes on that tab at once.
    void refreshDressroom() override;
};
