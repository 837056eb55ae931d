#pragma once

#include <memory>
#include <string>
#include <vector>

#include "homes/RoleTabBar.h"

class GoddessCallManager;

// The goddess's fitting-room list reloads on it: fitting rooms have new goods.
inline constexpr const char* NOTI_DRESSROOM_UNREADER = "NOTI_DRESSROOM_UNREADER";

// The goddesses' tab bar, with the call button that opens the grab screen in its middle.
class GoddessManagerView : public RoleTabBar<GoddessManagerView> {
public:
    GoddessManagerView();

    std::vector<std::string> subViewControllerNames() const override;

    // The one call button's manager of the process; it lives as long as the bar.
    const std::shared_ptr<GoddessCallManager>& callManager() const { return callManager_; }

    static constexpr const char* kUnreadPath = "/api/user/unread_num";

protected:
    // Signed in: asks the service whether fitting rooms have new goods and marks that tab.
    void refreshDressroom() override;
    // Signed in: the unread count and the fitting-room check; signed out: no badge on the
    // app's icon.
    void refreshAllMessage() override;

private:
    // Makes the call button's manager and puts its button in the middle of the bar.
    void initializeView();

    std::shared_ptr<GoddessCallManager> callManager_;
};
