/*
 * Decides where onboarding goes after a goddess has saved her choice: to the end, or on to the
 * profile completion screen.
 */
#include "account/GoddessStyleVC.h"

#include "account/Onboarding.h"
#include "account/UserCenter.h"
#include "platform/kits/Analytics.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/NavigationController.h"
#include "ui/GlobalConfig.h"

SYS_REGISTER_CLASS(GoddessStyleVC, UserGuideStyleVC);

void GoddessStyleVC::moveOnboardingOn() {
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    // A missing user counts as one without the switch, so onboarding still ends.
    if (!user || !user->show_switch()) {
        sys::Analytics::shared().event("zc_5");
        endOnboarding();
        return;
    }
    const auto completion = std::dynamic_pointer_cast<sys::ViewController>(
        GlobalConfig::viewController("UserGuideInfoModificationVC"));
    // The cast gives null when the lookup returns no view controller; the current screen then
    // simply stays.
    if (completion && navigationController())
        navigationController()->pushViewController(completion, true);
}
