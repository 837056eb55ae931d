#pragma once

#include <memory>
#include <string>
#include <vector>

#include "homes/RoleTabBar.h"

class CallManager;

// The men's tab bar, with the summon button in its middle.
class MensManagerView : public RoleTabBar<MensManagerView> {
public:
    MensManagerView();

    std::vector<std::string> subViewControllerNames() const override;
    // Signed out, the men's bar also clears the application icon's badge.
    void refreshMsgCount() override;

    // The one summon flow of the process; it lives as long as the bar.
    const std::shared_ptr<CallManager>& callManager() const { return callManager_; }

protected:
    // An item was added to the man's fitting room: the dot goes on that tab at once.
    void refreshDressroom() override;
    // The app became active: the unread count again.
    void refreshAllMessage() override;

private:
    // Makes the summon flow and puts its button in the middle of the bar.
    void initializeView();

    std::shared_ptr<CallManager> callManager_;
};
