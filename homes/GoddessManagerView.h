#pragma once

#include <memory>
#include <string>
#include <vector>

#include "homes/RoleTabBar.h"

class GoddessCallManager;

// The goddesses' tab bar, with the call button that opens the grab screen in its middle.
class GoddessManagerView : public RoleTabBar<GoddessManagerView> {
public:
    GoddessManagerView();

    std::vector<std::string> subViewControllerNames() const override;

    // The one call button's manager of the process; it lives as long as the bar.
    const std::shared_ptr<GoddessCallManager>& callManager() const { return callManager_; }

private:
    // Makes the call button's manager and puts its button in the middle of the bar.
    void initializeView();

    std::shared_ptr<GoddessCallManager> callManager_;
};
