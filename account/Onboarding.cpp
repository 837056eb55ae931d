/*
 * Passes the finished onboarding to the application delegate, with a first-start flag of false for
 * both roles; without a drapolixAppDelegate nothing happens.
 */
#include "account/Onboarding.h"

#include "account/UserCenter.h"
#include "shell/drapolixAppDelegate.h"

void endOnboarding() {
    endOnboarding(UserCenter::currentUserGender());
}

void endOnboarding(std::int64_t gender) {
    const auto app = std::dynamic_pointer_cast<drapolixAppDelegate>(AppDelegate::current());
    if (!app) return;
    if (gender == 1) {
        app->onUserGuideFinishedIsFirstStart(false);
    } else {
        app->onGoddessGuideFinishedIsFirstStart(false);
    }
}
