#include "account/Onboarding.h"

#include "account/UserCenter.h"
#include "shell/drapolixAppDelegate.h"

void endOnboarding() {
    const auto app = std::dynamic_pointer_cast<drapolixAppDelegate>(AppDelegate::current());
    if (!app) return;
    if (UserCenter::currentUserGender() == 1) {
        app->onUserGuideFinishedIsFirstStart(false);
    } else {
        app->onGoddessGuideFinishedIsFirstStart(false);
    }
}
